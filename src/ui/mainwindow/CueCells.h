#pragma once
// What each cell of the cue table shows: its columns, and for one display row
// and column the kind of cell, its text, ink, indent, state, opacity, tooltip
// and tag. Plain decisions over the show and what the running parts report;
// the cue table's delegate and its cell widgets draw them.
#include "ui/mainwindow/CellInk.h"
#include "model/CameraLink.h"
#include "model/CueEntry.h"
#include "model/GPIOBoxDef.h"
#include "model/Trigger.h"
#include "model/Uuid.h"
#include "ui/mainwindow/CueDisplayRows.h"

#include <QColor>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace CueCells {

struct Column {
    const char* id;
    const char* title;
    double width;     // before the text-scale rule
    double minWidth;  // likewise; the switches and test buttons keep theirs
    bool flexible;    // grows and shrinks with the table
};
inline constexpr Column columns[] = {
    {"on", "On", 48, 48, false},
    {"test", "", 60, 60, false},
    {"name", "Name", 192, 96, true},
    {"trigger", "Trigger", 216, 96, true},
    {"level", "Level", 92, 40, false},
    {"override", "Manual", 150, 40, false},
    {"actions", "Actions", 300, 96, true},
};

inline constexpr const char* headerTip =
    "the cues: what triggers each and what it sends. Double-click a row to edit it";
inline constexpr const char* entrySwitchTip = "this cue's own switch \u2014 its group's switch can still hold it off";
// The platform's word for the key that switches a group's cues on with it.
inline constexpr const char* groupSwitchTip =
    "group switch \u2014 off: no cue in this group fires, and each keeps its own switch. Ctrl-click On to switch "
    "every cue in it on as well";
inline constexpr const char* cameraSwitchTip = "every link to this camera at once";
inline constexpr const char* linkSwitchTip = "off: this channel stops reaching the camera";

// The palette colours a cell is drawn in, by their role.
using Ink = CellInk;
inline QColor color(Ink ink) { return cellInkColor(ink); }

enum class Kind {
    none,          // no cell at all (spacers, rows past the end)
    empty,         // an empty view
    text,          // one line of mono text
    entrySwitch,   // "oncell": the cue's own switch
    groupSwitch,   // "groupon"
    cameraSwitch,  // "camgon"
    linkSwitch,    // "camlinkon"
    header,        // "ghead": a group's or a camera's title and rule
    rule,          // "grule": the rule across a header row
    level,         // "levelcell": a level chip
    test,          // "testcell": the two test buttons
    override_,     // "overridecell": a camera link's manual override
};

struct Cell {
    Kind kind = Kind::none;
    std::string text;  // the text, the title, the chip's label or its level
    Ink ink = Ink::ink;
    double indent = 0;
    bool on = false;  // a switch's state, a header's or rule's look, a level chip filled
    bool enabled = true;
    double alpha = 1.0;
    std::string tip;
    int tag = -1;  // the display row (a link switch: the link's index)
    bool operator==(const Cell&) const = default;
};

// What the cells read of the show and of the running parts.
struct Context {
    const std::vector<CueEntry>& entries;
    const std::vector<CameraLink>& links;
    const std::vector<GPIOBoxDef>& gpioBoxes;
    const std::vector<std::string>& dmxAliasNames;
    const std::set<std::string>& collapsed;
    bool testMode = false;
    std::function<bool(const std::string& group)> groupEnabled;
    std::function<std::optional<int>(const std::string& slot, std::int64_t channel)> level;
    std::function<std::string(const std::string& slot)> levelExcuse;
    const std::map<Uuid, int>& manualOverrides;
    // A camera's state suffix: "  — no camera by that name" without a
    // client, "" when connected.
    std::function<std::string(const std::string& camera)> cameraSuffix;
    // The number of cues of each group, counted once for all the cells of
    // one rebuild; a group it does not hold is counted here.
    const std::map<std::string, std::size_t, std::less<>>* groupSizes = nullptr;
    // Whether an alias's DMX is arriving now; unset counts as arriving.
    std::function<bool(const std::string& slot)> levelLive;
};

// The number of cues of each group (by trimmed name).
std::map<std::string, std::size_t, std::less<>> groupSizes(const std::vector<CueEntry>& entries);

// The cell of one column of one display row; an unknown column is served as
// the last, default column.
Cell cell(const Context& context, const std::vector<CueDisplayRow>& rows, int row, std::string_view column);

// The trigger column's text: a named GPIO input with its name, otherwise the
// trigger's own summary.
std::string triggerListText(const Trigger& trigger, const std::vector<GPIOBoxDef>& boxes);

// A level chip: "50%  128" filled in ok (live) or mute; "—" unfilled in the
// faint ink when nothing is heard. The last level of a universe that has
// fallen silent is kept, unfilled in the faint ink, with a tip saying so.
Cell levelCell(std::optional<int> level, bool on, bool arriving = true);

// Whether a cell puts anything of its own in its column: a text, a title,
// a switch, a chip or a control. A column none of whose cells shows anything
// gives its width to the others.
bool shows(const Cell& cell);

// The cue whose row it is, when the row is a cue row with a valid index.
std::optional<std::size_t> entryIndex(const std::vector<CueDisplayRow>& rows, int row, std::size_t entryCount);

}  // namespace CueCells
