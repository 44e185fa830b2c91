// What a click in the cue table does, and the cue and group switches.
#include "ui/mainwindow/CueRows.h"

#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>

std::optional<std::size_t> CueRows::entryIndex(int cueRow) const {
    return CueCells::entryIndex(cueDisplayRows, cueRow, doc.entries.size());
}

std::string CueRows::triggerListText(const Trigger& trigger) const {
    static const std::vector<GPIOBoxDef> none;
    return CueCells::triggerListText(trigger, doc.settings.gpioBoxes ? *doc.settings.gpioBoxes : none);
}

// The order matters: a pending pick gets the row first, and only a click it declines can fold a
// section.
void CueRows::cuesTableClicked(int row, const std::string& column) {
    if (row < 0 || std::size_t(row) >= cueDisplayRows.size()) return;
    // A pending recall pick takes the cue rows before anything else.
    if (pendingRecallPick && finishRecallPick(row)) return;
    // Groups and cameras share one set of folded keys, so from here on both kinds of header are
    // handled alike.
    std::string key;
    if (const auto* h = std::get_if<cuerow::Header>(&cueDisplayRows[std::size_t(row)])) key = h->group;
    else if (const auto* c = std::get_if<cuerow::CameraHeader>(&cueDisplayRows[std::size_t(row)]))
        key = cameraGroupKey(c->camera);
    else return;
    // A click on a switch never folds its section.
    if (column == "on") return;
    // erase returns 0 for a key that was not there, so an open section's key is inserted and it
    // folds; on the next click erase returns 1 and it opens.
    if (!collapsedGroups.erase(key)) collapsedGroups.insert(key);
    // Sorted, as the set keeps them.
    defaults().setValue("Parlane.collapsedGroups", nlohmann::json(collapsedGroups));
    reloadCues();
}

void CueRows::toggleEntryEnabled(int row, bool on) {
    const auto index = entryIndex(row);
    if (!index) return;
    auto& entry = doc.entries[*index];
    entry.enabled = on;
    // The router's state for this cue is dropped on switching either way, so nothing remembered
    // from before the switch carries over.
    router.resetEdgeState(entry.id);
    persist();
    reloadCues();
}

void CueRows::toggleGroupEnabled(int row, bool on, bool withCtrl) {
    if (row < 0 || std::size_t(row) >= cueDisplayRows.size()) return;
    const auto* header = std::get_if<cuerow::Header>(&cueDisplayRows[std::size_t(row)]);
    if (!header) return;
    // A copy, because setGroup reloads the rows, which destroys the header, and still uses the
    // name afterwards for its log row.
    const std::string group = header->group;
    // The cues are switched on before setGroup, whose persist, router reset and reload then cover
    // them too. Ctrl has no effect when switching off.
    if (on && withCtrl) {
        int count = 0;
        for (auto& e : doc.entries)
            if (e.groupName() == group && !e.enabled) {
                e.enabled = true;
                ++count;
            }
        if (count > 0)
            addRow("\u2014", "system",
                   "Ctrl: " + std::to_string(count) + " individually-off cue(s) in '" + group + "' switched on");
    }
    setGroup(group, on);
}
