#pragma once
// The camera-link sheet's decisions, without widgets: which links its rows
// show and in what order, its title line, its texts, and what each of its
// buttons and pop-ups and the cue table's camera switches store in the show
// and say in the Monitor. The sheet and the cue table only bind these.
//
// Every edit names a link by its index in the show's links (a sheet row
// goes through the row list first) and checks it against the list as it is
// now: a stale row or tag changes nothing.
#include "model/Settings.h"
#include "model/Uuid.h"

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace CameraLinkSheet {

// ---- The sheet's texts.
inline constexpr double width = 1120, height = 480;  // points
inline constexpr double tableHeight = 300;
std::string windowTitle(const std::string& camera);
inline const std::array<std::string, 4> legend{
    "The level IS the setting, tracked continuously \u2014 no cue fires",
    "Blank ends mean the setting's own full range \u00b7 reverse them to invert the fader",
    "If DMX lost: blank holds the last value \u00b7 a value is sent once when the source goes quiet",
    "Manual: M takes the link by hand at whatever it is doing now \u00b7 the desk is ignored until you give it back",
};
struct Column {
    const char* id;
    const char* title;
    double width;  // points at text scale 1
};
// The pop-ups and the mid value wide enough for a name marked missing and
// a value marked without its centre; the sheet has the width.
inline constexpr std::array<Column, 8> columns{{
    {"cl-param", "Setting", 150},
    {"cl-slot", "Universe", 184},
    {"cl-channel", "Ch", 44},
    {"cl-lo", "At 0 %", 76},
    {"cl-hi", "At 100 %", 76},
    {"cl-lost", "If DMX lost", 100},
    {"cl-mid", "At 50 %", 172},
    {"cl-manual", "Manual", 150},
}};
struct Button {
    const char* title;
    const char* name;  // the widget's object name
    const char* tip;
};
inline constexpr Button addButton{"+ Add Link", "linkAdd", "link one camera setting to one DMX channel"};
inline constexpr Button fullButton{
    "+ Whole colour corrector", "linkAddFull",
    "add a link for each of the 23 colour-corrector settings, one channel each from a start address"};
inline constexpr Button removeButton{"- Remove", "linkRemove", "remove the selected link (asks first)"};
inline constexpr Button doneButton{"Done", "linkDone",
                                   "close this sheet \u2014 every change is already saved"};

// ---- Rows and title.
// The show's links of the camera (every link when none is named), by alias
// name in the order of its characters after canonical normalisation ("Z"
// before "a"), then by channel; links alike keep the show's order.
std::vector<std::size_t> sheetLinkIndices(const Settings& s, const std::optional<std::string>& camera);
// "Cam A — 3 links, 2 on", "Cam A — nothing linked yet"; "" with no camera.
std::string linkSheetSummary(const Settings& s, const std::optional<std::string>& camera,
                             const std::vector<std::size_t>& rows);

// ---- Adding.
// A camera or DMX alias made in the show for a link to name, "camera 3" or
// "universe 2" after the ones there are, numbered past every name the show
// already uses (`known`); an alias is sACN universe 1. Nothing is saved.
std::string createCameraInline(Settings& s, const std::set<std::string>& known);
std::string createDMXAliasInline(Settings& s, const std::set<std::string>& known);
struct Defaults {
    std::string camera, slot;
};
// The show's first camera and first DMX alias, each made first when the show
// has none.
Defaults linkDefaults(Settings& s, const std::set<std::string>& known);
// The lowest channel no link on the alias uses, whatever its camera; 1 when
// all 512 are taken.
std::int64_t nextFreeChannel(const Settings& s, const std::string& slot);
// The first setting, in the table's order, no link of the camera drives;
// "gain" when it drives them all.
std::string freeSetting(const Settings& s, const std::string& camera);

// A row for the Monitor (source "—").
struct Row {
    std::string proto;  // "system" or "FAULT"
    std::string message;
};
// "+ Add Link": the camera and alias made first when the show has none, then
// a link of the sheet's camera (else the first) to its first free setting on
// the first alias's next free channel. False when nothing could be added.
bool addLink(Settings& s, const std::optional<std::string>& sheetCamera, const std::set<std::string>& known);
// "+ Whole colour corrector": a link per setting on consecutive channels
// from the alias's next free one, or nothing when the block would pass 512.
// Only the block's end is looked at. None when there is no camera or alias.
std::optional<Row> addFullPersonality(Settings& s, const std::optional<std::string>& sheetCamera,
                                      const std::set<std::string>& known);

// ---- Picking in a row's pop-up ("cl-slot" or "cl-param").
enum class Picked { nothing, reloadOnly, stored };
// A new setting clears the link's ends and lost value (they were the old
// setting's); the same one keeps them. `makeNew` (the pop-up's "new"
// item) makes a DMX alias first and points the link at it.
Picked pick(Settings& s, std::optional<std::size_t> link, const std::string& column, const std::string& value,
            bool makeNew, const std::set<std::string>& known);

// ---- Removing.
struct RemoveQuestion {
    Uuid link;
    std::string caption, message, note, confirmTitle;
    std::string removedRow;  // the row at confirmation, words as asked
};
std::optional<RemoveQuestion> removeQuestion(const Settings& s, std::optional<std::size_t> link);
// At confirmation: the link with that id, wherever it now is; the list goes
// when it is left empty. False when the link is gone.
bool removeLink(Settings& s, const Uuid& link);

// ---- The cue table's switches.
// One link on or off (absent means on): the row to write, none for a tag
// the list has no link at.
std::optional<Row> setLinkEnabled(Settings& s, int link, bool on);
// Every link of the camera on or off; none when the show has no links.
std::optional<Row> setCameraEnabled(Settings& s, const std::string& camera, bool on);

}  // namespace CameraLinkSheet
