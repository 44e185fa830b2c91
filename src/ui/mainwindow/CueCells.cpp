/*
 * Turns one display row and one column into a Cell value that says what to draw. Control starts in
 * cell(), which checks the row number, visits the row's variant and passes on to the builder for a
 * cue, a group header, a camera header or a camera link; spacers get a default Cell. The builders
 * keep no state and read the show and live levels through the Context they are given. Its
 * callbacks groupEnabled, level, levelExcuse and cameraSuffix are called without a test and must
 * be set; only levelLive and the groupSizes map may be left out.
 */
#include "ui/mainwindow/CueCells.h"

#include "model/DMXLevel.h"
#include "ui/plate/Plate.h"

#include <QString>

#include <algorithm>
#include <type_traits>

namespace CueCells {

namespace {

std::string upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

// The separator goes in only once there is text before it, so no actions give an empty string and
// a single action stands bare.
std::string joined(const std::vector<Action>& actions) {
    std::string out;
    for (const auto& a : actions) {
        if (!out.empty()) out += " \u00B7 ";
        out += a.summary();
    }
    return out;
}

Cell text(std::string t, Ink ink, double indent = 0) {
    return Cell{.kind = Kind::text, .text = std::move(t), .ink = ink, .indent = indent};
}

bool arriving(const Context& c, const std::string& slot) { return !c.levelLive || c.levelLive(slot); }

Cell chip(Kind kind, bool on, const char* tip, int tag) {
    return Cell{.kind = kind, .text = on ? "On" : "Off", .on = on, .tip = tip, .tag = tag};
}

// Indexes the entries without a check, so cell() has to pass an index that entryIndex() has
// accepted.
Cell entryCell(const Context& c, std::size_t index, int row, std::string_view column) {
    const auto& e = c.entries[index];
    const std::string group(e.groupName());
    const bool grouped = !group.empty();
    // Asked even for a cue without a group, with an empty name, so the callback must answer true
    // there or an ungrouped cue never counts as live.
    const bool groupOn = c.groupEnabled(group);
    const bool live = e.enabled && groupOn;
    const double indent = grouped ? 16 : 0;
    if (column == "level") {
        // Only a DMX level trigger has a level to show; other cues leave the column empty, which
        // shows() reports as nothing to display.
        if (const auto* dmx = std::get_if<trigger::DmxLevel>(&e.trigger))
            return levelCell(c.level(dmx->slot, dmx->channel), live, arriving(c, dmx->slot));
        return Cell{.kind = Kind::empty};
    }
    if (column == "override") return Cell{.kind = Kind::empty};
    if (column == "test") {
        if (!c.testMode) return Cell{.kind = Kind::empty};
        // The test buttons dress themselves from the row: live and whether
        // there are exit actions.
        return Cell{.kind = Kind::test, .on = live, .enabled = !e.exitActions.empty(), .tag = row};
    }
    if (column == "on") {
        // The indent is the name's alone: the chip keeps to its column.
        auto cell = chip(Kind::entrySwitch, e.enabled, entrySwitchTip, row);
        // CueControls::acts() reads this flag, so clearing it keeps the switch from answering
        // clicks during Test Mode.
        cell.enabled = !c.testMode;
        // Test Mode is decided first, so its 0.4 applies whether or not the group is on. Outside
        // it, a cue held off by its group fades to 0.35 while the chip still reads On or Off from
        // the cue's own switch.
        cell.alpha = c.testMode ? 0.4 : groupOn ? 1.0 : 0.35;
        return cell;
    }
    const Ink ink = live ? Ink::inkContext : Ink::mute;
    if (column == "name") return text(e.name, live ? Ink::ink : Ink::mute, indent);
    if (column == "trigger") return text(triggerListText(e.trigger, c.gpioBoxes), ink);
    std::string actions = joined(e.actions);
    // Exit actions follow the entry actions behind a dashed arrow: actions A and B with exit
    // action C read "A · B  ⇠ C" in layout, with the arrow given by the escape below.
    if (!e.exitActions.empty()) actions += "  \u21E0 " + joined(e.exitActions);
    return text(std::move(actions), ink);
}

// The group name is used unchanged for every lookup and put in upper case for the title alone. An
// unfolded group "Intro" with three cues, switched off, gives "▾  INTRO  (3)  — OFF".
Cell headerCell(const Context& c, const std::string& group, int row, std::string_view column) {
    const bool on = c.groupEnabled(group);
    if (column == "on") return chip(Kind::groupSwitch, on, groupSwitchTip, row);
    if (column == "name") {
        // Without a map this is an empty placeholder iterator. The next statement tests the
        // pointer before it compares the iterator, and that order must stay, since the placeholder
        // belongs to no map.
        const auto counted = c.groupSizes ? c.groupSizes->find(group) : decltype(c.groupSizes->end()){};
        const auto count = c.groupSizes && counted != c.groupSizes->end()
                               ? std::ptrdiff_t(counted->second)
                               : std::count_if(c.entries.begin(), c.entries.end(),
                                               [&](const CueEntry& e) { return e.groupName() == group; });
        std::string title = c.collapsed.contains(group) ? "\u25B8" : "\u25BE";
        title += "  " + upper(group) + "  (" + std::to_string(count) + ")";
        if (!on) title += "  \u2014 OFF";
        return Cell{.kind = Kind::header, .text = std::move(title), .on = on, .tag = row};
    }
    return Cell{.kind = Kind::rule, .on = on, .tag = row};
}

// One pass over all links gives both the count and the switch state. The chip reads On as soon as
// a single link to the camera is enabled, so On does not mean that all of them are.
Cell cameraHeaderCell(const Context& c, const std::string& camera, int row, std::string_view column) {
    std::size_t count = 0;
    bool anyOn = false;
    for (const auto& l : c.links)
        if (l.camera == camera) {
            ++count;
            anyOn = anyOn || l.effEnabled();
        }
    if (column == "on") return chip(Kind::cameraSwitch, anyOn, cameraSwitchTip, row);
    if (column == "name") {
        const auto suffix = c.cameraSuffix(camera);
        // Camera folds are stored under cameraGroupKey(), not the bare name, so a group and a
        // camera with the same name fold separately.
        std::string title = c.collapsed.contains(CueDisplayRows::cameraGroupKey(camera)) ? "\u25B8" : "\u25BE";
        title += "  " + upper(camera) + "  (" + std::to_string(count) + ")";
        if (!anyOn) title += "  \u2014 OFF";
        title += suffix;
        // The title has the on look only when a link is enabled and the camera has no state
        // suffix. With a suffix the title looks off although the chip in the "on" column can still
        // read On.
        return Cell{.kind = Kind::header, .text = std::move(title), .on = anyOn && suffix.empty(), .tag = row};
    }
    return Cell{.kind = Kind::rule, .on = anyOn, .tag = row};
}

// Indexes the links without a check; cell() compares the index with the list's size first.
Cell linkCell(const Context& c, std::size_t index, int row, std::string_view column) {
    const auto& link = c.links[index];
    const bool linkOn = link.effEnabled();
    const auto manual = c.manualOverrides.find(link.id);
    const bool isManual = manual != c.manualOverrides.end();
    if (column == "on") return chip(Kind::linkSwitch, linkOn, linkSwitchTip, int(index));
    if (column == "test") return Cell{.kind = Kind::empty};
    // Null when the link's parameter is not known. The name then falls back to the stored
    // parameter text, and the level, manual and trigger columns still work because they don't use
    // this pointer.
    const auto* param = link.parameter();
    if (column == "name")
        return text("    " + (param ? param->label : link.param + "  (unknown)"), linkOn ? Ink::ink : Ink::mute);
    const auto heard = c.level(link.slot, link.channel);
    if (column == "level") {
        // A manual value hides the heard one, and is shown in the warning ink even if the link is
        // off or its universe is silent.
        if (isManual) {
            const int l = manual->second;
            return Cell{.kind = Kind::level,
                        .text = std::to_string(DMXLevel::percent(l)) + "%  " + std::to_string(l),
                        .ink = Ink::warn,
                        .on = true};
        }
        return levelCell(heard, linkOn, arriving(c, link.slot));
    }
    if (column == "override") return Cell{.kind = Kind::override_, .on = isManual, .tag = row};
    const std::string source = link.slot + " ch " + std::to_string(link.channel);
    if (column == "trigger") {
        // With a level heard, the source alone is enough. Otherwise the reason is added, or a dash
        // if there is none, in the warning ink for a slot among the alias names and the alarm ink
        // for one that is not.
        if (heard) return text(source, linkOn ? Ink::inkContext : Ink::mute);
        const bool known =
            std::find(c.dmxAliasNames.begin(), c.dmxAliasNames.end(), link.slot) != c.dmxAliasNames.end();
        auto why = c.levelExcuse(link.slot);
        return text(source + " \u00B7 " + (why.empty() ? "\u2014" : why), known ? Ink::warn : Ink::alarm);
    }
    // Everything below dereferences the parameter, so this return must stay ahead of it.
    if (!param) return text("\u2014", Ink::alarm);
    std::string d = isManual ? "MANUAL \u00B7 " : "";
    d += link.camera + " ";
    // The manual value takes the place of the heard level, so the arrow shows what the override
    // yields. With neither, the arrow part is left out and the text goes straight on to the range.
    const auto now = isManual ? std::optional<int>(manual->second) : heard;
    if (now)
        if (const auto v = link.value(*now)) d += "\u2192 " + param->text(*v) + "   \u00B7 ";
    d += param->text(link.effLo()) + " \u2026 " + param->text(link.effHi());
    if (const auto m = link.midValue()) d += "  \u00B7 50 % = " + param->text(*m);
    if (link.onLost) d += "  \u00B7 lost \u2192 " + param->text(*link.onLost);
    // Manual is tested before the switch, so an overridden link keeps the warning ink even when it
    // is off.
    return text(std::move(d), isManual ? Ink::warn : linkOn ? Ink::ok : Ink::mute);
}

}  // namespace

// A missing level is decided before arriving is looked at, so the "not live" tip appears only
// where there is a last level to explain. The parameter on picks just the ink of a live chip; the
// chip stays filled when it is false.
Cell levelCell(std::optional<int> level, bool on, bool arriving) {
    if (!level) return Cell{.kind = Kind::level, .text = "\u2014", .ink = Ink::inkFaint, .on = false};
    const std::string text = std::to_string(DMXLevel::percent(*level)) + "%  " + std::to_string(*level);
    if (!arriving)
        return Cell{.kind = Kind::level,
                    .text = text,
                    .ink = Ink::inkFaint,
                    .on = false,
                    .tip = "not live: nothing is arriving on this universe \u2014 the last level heard"};
    return Cell{.kind = Kind::level, .text = text, .ink = on ? Ink::ok : Ink::mute, .on = true};
}

// Cues without a group are left out. The lookup comes before the insert, so a key is built only
// for the first cue of a group.
std::map<std::string, std::size_t, std::less<>> groupSizes(const std::vector<CueEntry>& entries) {
    std::map<std::string, std::size_t, std::less<>> out;
    for (const auto& e : entries) {
        const auto name = e.groupName();
        if (name.empty()) continue;
        auto it = out.find(name);
        if (it == out.end()) it = out.emplace(std::string(name), 0).first;
        ++it->second;
    }
    return out;
}

// Gives nothing for a row out of range, for a row that is no cue, and for a cue row whose index
// lies past entryCount, as can happen when the rows were built from a longer list.
std::optional<std::size_t> entryIndex(const std::vector<CueDisplayRow>& rows, int row, std::size_t entryCount) {
    if (row < 0 || std::size_t(row) >= rows.size()) return std::nullopt;
    const auto* e = std::get_if<cuerow::Entry>(&rows[std::size_t(row)]);
    if (!e || e->index >= entryCount) return std::nullopt;
    return e->index;
}

// The named form needs a device on the trigger, a box of that name and a name for the input; if
// one of them is lacking, the summary is used. An unset closed reads as "closed", so input 3 named
// Door on box A gives "GPIO A in 3 · Door closed".
std::string triggerListText(const Trigger& trigger, const std::vector<GPIOBoxDef>& boxes) {
    if (const auto* g = std::get_if<trigger::GpioInput>(&trigger); g && g->device) {
        const auto box =
            std::find_if(boxes.begin(), boxes.end(), [&](const GPIOBoxDef& b) { return b.name == *g->device; });
        if (box != boxes.end())
            if (const auto name = box->inputName(g->input))
                return "GPIO " + *g->device + " in " + std::to_string(g->input) + " \u00B7 " + *name + " " +
                       (g->closed.value_or(true) ? "closed" : "open");
    }
    return trigger.summary();
}

Cell cell(const Context& context, const std::vector<CueDisplayRow>& rows, int row, std::string_view column) {
    if (row < 0 || std::size_t(row) >= rows.size()) return {};
    // The branch is picked at compile time for each row type, and the last one serves the types
    // not listed. Cue and link indices are checked here because their builders are not.
    return std::visit(
        [&](const auto& r) -> Cell {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, cuerow::Entry>) {
                const auto index = entryIndex(rows, row, context.entries.size());
                return index ? entryCell(context, *index, row, column) : Cell{};
            } else if constexpr (std::is_same_v<R, cuerow::Header>) {
                return headerCell(context, r.group, row, column);
            } else if constexpr (std::is_same_v<R, cuerow::CameraHeader>) {
                return cameraHeaderCell(context, r.camera, row, column);
            } else if constexpr (std::is_same_v<R, cuerow::CameraLinkRow>) {
                return r.index < context.links.size() ? linkCell(context, r.index, row, column) : Cell{};
            } else {
                return Cell{};
            }
        },
        rows[std::size_t(row)]);
}

// A header row's rule counts as nothing, so it can't keep an otherwise empty column open. A level
// chip counts even when it holds only a dash, and so does a new Kind until it is listed here.
bool shows(const Cell& cell) {
    switch (cell.kind) {
        case Kind::none:
        case Kind::empty:
        case Kind::rule:
            return false;
        case Kind::text:
            return !cell.text.empty();
        default:
            return true;
    }
}

}  // namespace CueCells
