#pragma once
// The aliases sub-tab's pages as plain decisions: which categories there
// are, which makers each covers and which sections each maker's page shows,
// the buttons' tooltips, the page a category button or a remembered maker
// leads to, whether the found-on-the-network pop-up belongs on it, and
// which category buttons are tinted because something of theirs is not
// working. The widgets (SettingsAliasPages.cpp) show what this decides.
#include "model/DeviceCatalog.h"
#include "model/DeviceKinds.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace AliasPagesUI {

// The sections the pages show. Each is made once per build of the tab and
// moved onto the page that shows it. A device kind's section follows the
// others at the kind's place (`deviceSection`); the first kinds' have
// names of their own.
enum class Section {
    oscDestinations,
    mscOut,
    midiAliases,
    dmxAliases,
    firstDevice,
    videohubs = firstDevice + int(DeviceKind::videohub),
    hyperdecks = firstDevice + int(DeviceKind::hyperdeck),
    ptzCameras = firstDevice + int(DeviceKind::ptz),
    helos = firstDevice + int(DeviceKind::helo),
    gpioBoxes = firstDevice + int(DeviceKind::gpio),
    eosConsoles = firstDevice + int(DeviceKind::eos),
    cameras = firstDevice + int(DeviceKind::camera),
    galaxies = firstDevice + int(DeviceKind::galaxy),
};

constexpr Section deviceSection(DeviceKind kind) { return Section(int(Section::firstDevice) + int(kind)); }
// The kind whose section it is; none for a section that is no device
// kind's.
constexpr std::optional<DeviceKind> sectionKind(Section section) {
    const int k = int(section) - int(Section::firstDevice);
    if (k < 0 || k >= int(deviceKindCount)) return std::nullopt;
    return DeviceKind(k);
}

// A maker with an empty name is a page without maker buttons or caption.
struct Maker {
    std::string name;
    std::vector<Section> sections;  // top to bottom
};
struct Category {
    std::string name;
    std::vector<Maker> makers;
};

// The pages in the order of their buttons; a button's tag is its index.
const std::vector<Category>& pages();

// A section with a row of controls for every alias grows with the show:
// it is made when its page first shows, not with every build of the window.
bool madeWhenShown(Section section);

inline const std::string sectionTitle = "aliases \u2014 what the cues target";
inline const std::string intro =
    "A cue names an ALIAS, not an address \u2014 repoint or rename one here and the cues follow";
inline const std::string introTip =
    "A cue names an ALIAS, never an address or a port. Repoint an alias here and every message that uses it "
    "follows. Rename one and the cues follow too.";

// A category button's tooltip; nothing for a name that has none.
std::optional<std::string> categoryTip(std::string_view category);
// A maker button's tooltip.
std::string makerTip(std::string_view maker, std::string_view category);

// What a page shows.
struct Page {
    int category = 0;
    int maker = 0;                            // the maker shown
    std::vector<std::string> makerButtons;    // empty on a page of one maker
    std::optional<std::string> makerCaption;  // the single maker's name, when it has one
    std::vector<Section> sections;
    bool foundPopup = false;  // the found-on-the-network pop-up shows
};
// The page at an index with the makers remembered per category; nothing
// for an index outside the pages. A remembered maker past the last shows
// the last; none remembered shows the first. The found pop-up shows where
// some product of the catalogue is of the page's category.
std::optional<Page> page(int index, const std::map<int, int>& rememberedMakers,
                         const std::vector<DeviceCatalog::Product>& products);

// The connection of each live client of a kind: true for connected. A
// suspended device, or one not yet made, has no client and no entry.
struct DeviceStates {
    std::vector<bool> video;     // Videohubs, HyperDecks, cameras, PTZ cameras, HELOs
    std::vector<bool> audio;     // GALAXY processors
    std::vector<bool> lighting;  // Eos consoles
    bool dmxSilent = false;      // some DMX alias the show depends on is silent
};
// Category name → in trouble. "GPIO" is not in it: a box's inputs are
// watched on their own window, not by a tint here.
std::map<std::string, bool> trouble(const DeviceStates& states);
// Whether the category button of that name is tinted.
bool marked(const std::map<std::string, bool>& troubleByCategory, std::string_view category);

// A device section still without its table: its caption, by which the
// operator knows where the devices of that kind will be; empty for a
// section that is no device kind's.
std::string deviceCaption(Section section);

}  // namespace AliasPagesUI
