/*
 * Builds one fixed table of categories, makers and sections, and answers from it what the alias
 * pages show. A page is asked for by its category's index in that table, and the maker remembered
 * for that index picks the sections. Tips, trouble marks and found products are matched by the
 * category's name instead, so the same spelling has to be used in every table here.
 */
#include "ui/settings/AliasPagesUI.h"

#include "ui/kinds/DeviceKindsUI.h"

#include <algorithm>
#include <array>
#include <utility>

namespace AliasPagesUI {

namespace {

// The categories in the order of their buttons.
constexpr std::array<std::string_view, 6> aliasPagesCategories = {"OSC",   "MIDI \u00b7 MSC", "Lighting",
                                                                  "Audio", "Video",           "GPIO"};

// Every kind's section sits in one of them.
constexpr bool aliasPagesPlaceEveryKind() {
    for (const DeviceKindUI& ui : deviceKindUIs)
        if (std::find(aliasPagesCategories.begin(), aliasPagesCategories.end(), ui.category) ==
            aliasPagesCategories.end())
            return false;
    return true;
}
// Checked while compiling, so a new device kind with a misspelled category stops the build instead
// of losing its section.
static_assert(aliasPagesPlaceEveryKind(), "a device kind's category is one of the alias pages'");

// The categories, each with its makers and their sections: first the
// sections that are no device kind's, then each kind's under its category
// and maker, in the kinds' order (a maker's first section places it after
// the makers already there).
std::vector<Category> aliasPagesTable() {
    std::vector<Category> table;
    // All categories are entered first, which fixes their order whatever order the sections arrive
    // in, and keeps one without sections on show.
    for (const std::string_view name : aliasPagesCategories) table.push_back({std::string(name), {}});
    const auto place = [&table](std::string_view categoryName, std::string_view makerName, Section section) {
        const auto category = std::find_if(table.begin(), table.end(),
                                           [categoryName](const Category& c) { return c.name == categoryName; });
        // The assertion above keeps device kinds from ending here; the four fixed sections depend
        // on their literals matching the category array exactly.
        if (category == table.end()) return;
        auto maker = std::find_if(category->makers.begin(), category->makers.end(),
                                  [makerName](const Maker& m) { return m.name == makerName; });
        // The insertion can move the makers in memory, so the iterator it returns replaces the old
        // one before the section is added.
        if (maker == category->makers.end()) maker = category->makers.insert(maker, Maker{std::string(makerName), {}});
        maker->sections.push_back(section);
    };
    place("OSC", "", Section::oscDestinations);
    place("MIDI \u00b7 MSC", "", Section::mscOut);
    place("MIDI \u00b7 MSC", "", Section::midiAliases);
    // Placed ahead of the device kinds, so this is the first maker in Lighting and the one shown
    // when none is remembered.
    place("Lighting", "DMX universes", Section::dmxAliases);
    for (const DeviceKindUI& ui : deviceKindUIs) place(ui.category, ui.maker, deviceSection(ui.kind));
    return table;
}

}  // namespace

const std::vector<Category>& pages() {
    // Built on the first call and kept for the program's life, so the returned reference and the
    // indexes into it stay valid.
    static const std::vector<Category> table = aliasPagesTable();
    return table;
}

std::optional<std::string> categoryTip(std::string_view category) {
    // The transparent comparison lets find() take the string_view without building a string.
    static const std::map<std::string, std::string, std::less<>> tips{
        {"OSC", "OSC destinations: where OSC cues are sent \u2014 name, address and port"},
        {"MIDI \u00b7 MSC", "MIDI aliases: which MIDI port each alias uses, what MSC it hears, and the show's MSC out"},
        {"Lighting", "DMX universes (Art-Net and sACN), and ETC Eos consoles for lighting cue numbers"},
        {"Audio", "Meyer Sound GALAXY processors"},
        {"Video", "Blackmagic Videohubs, HyperDecks and cameras, PTZOptics cameras, and AJA HELO Plus and HELO"},
        {"GPIO", "GPIO boxes on Modbus TCP: inputs that fire cues, and relays cues switch"},
    };
    const auto it = tips.find(category);
    if (it == tips.end()) return std::nullopt;
    return it->second;
}

std::string makerTip(std::string_view maker, std::string_view category) {
    return "show only " + std::string(maker) + " in " + std::string(category);
}

bool madeWhenShown(Section section) { return section == Section::dmxAliases || section == Section::midiAliases; }

std::optional<Page> page(int index, const std::map<int, int>& rememberedMakers,
                         const std::vector<DeviceCatalog::Product>& products) {
    const auto& all = pages();
    if (index < 0 || index >= int(all.size())) return std::nullopt;
    const Category& category = all[std::size_t(index)];
    Page shown;
    shown.category = index;
    const int makers = int(category.makers.size());
    // Maker buttons appear only when there is a choice. A single maker is named by a caption, or
    // not at all when its name is empty, as with the OSC destinations.
    if (makers > 1) {
        const auto remembered = rememberedMakers.find(index);
        // The remembered place is held to the makers there are: of three, a remembered 5 gives 2,
        // and -1 or nothing remembered gives 0.
        const int wanted = remembered == rememberedMakers.end() ? 0 : std::max(0, remembered->second);
        shown.maker = std::min(makers - 1, wanted);
        for (const Maker& m : category.makers) shown.makerButtons.push_back(m.name);
    } else if (makers == 1 && !category.makers.front().name.empty()) {
        shown.makerCaption = category.makers.front().name;
    }
    // With a single maker the index is still its default, so this relies on Page starting at maker
    // 0.
    if (makers > 0) shown.sections = category.makers[std::size_t(shown.maker)].sections;
    // True as soon as one product belongs to this category; an empty product list gives false.
    shown.foundPopup = std::any_of(products.begin(), products.end(),
                                   [&](const DeviceCatalog::Product& p) { return p.category == category.name; });
    return shown;
}

std::map<std::string, bool> trouble(const DeviceStates& states) {
    // An empty list has nothing down, so a show without such devices raises no trouble.
    const auto anyDown = [](const std::vector<bool>& connected) {
        return std::any_of(connected.begin(), connected.end(), [](bool up) { return !up; });
    };
    // Lighting is also in trouble when DMX is silent, even with every console connected. GPIO has
    // no entry, which marked() reads as no trouble.
    return {
        {"OSC", false},
        {"MIDI \u00b7 MSC", false},
        {"Lighting", anyDown(states.lighting) || states.dmxSilent},
        {"Audio", anyDown(states.audio)},
        {"Video", anyDown(states.video)},
    };
}

bool marked(const std::map<std::string, bool>& troubleByCategory, std::string_view category) {
    // This map has the default comparison, so the lookup needs a real string.
    const auto it = troubleByCategory.find(std::string(category));
    return it != troubleByCategory.end() && it->second;
}

std::string deviceCaption(Section section) {
    const auto kind = sectionKind(section);
    // Sections that belong to no device kind get an empty caption.
    if (!kind) return {};
    return std::string(deviceKindUI(*kind).caption);
}

}  // namespace AliasPagesUI
