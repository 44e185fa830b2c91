#pragma once
// What leaving the cue editor sheet with Save (or Add) does to the show, as
// plain values: the sheet reads its fields, hands them here, and either shows
// the message in the "Can't save entry" alert or carries out the plan.
#include "model/ActionDSL.h"
#include "model/CueEntry.h"
#include "model/Trigger.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace EntrySave {

// The title of the alert that shows a refusal.
inline const std::string refusalTitle = "Can't save entry";
// The user-defaults key of the collapsed cue groups.
inline const std::string collapsedGroupsKey = "Parlane.collapsedGroups";
// The most a debounce can hold, in milliseconds.
inline constexpr std::int64_t maxDebounceMs = 10000;

// The debounce field's placeholder: "global 100", or "global off" for 0
// and below.
std::string debounceGhost(std::int64_t ms);
// The tooltip of the debounce field, its caption and "ms", for the show's
// effective debounce.
std::string debounceTooltip(std::int64_t effectiveMs);

// The group field's items: every entry's group, empty ones and repeats
// dropped, in plain byte order ("B" before "a").
std::vector<std::string> groupItems(const std::vector<CueEntry>& entries);

// The compiled view: the actions' text, then "— exit —" and the exit
// actions' text when there are any; "(no actions yet)" when both are empty.
std::string compiledText(const std::vector<Action>& actions, const std::vector<Action>& exitActions);

// What the sheet hands over when Save (or Add) is pressed.
struct SaveInput {
    CueEntry working;  // the entry as the sheet was opened with it (id, enabled, notes kept)
    bool isNew = false;
    std::variant<Trigger, std::string> trigger;  // readTriggerKeeping's answer
    std::variant<std::vector<Action>, DSLError> actions;      // ACTIONS list's buildAll
    std::variant<std::vector<Action>, DSLError> exitActions;  // WHEN UNMET list's buildAll
    std::string name;      // the name field as typed
    std::string group;     // the group field as typed
    std::string debounce;  // the debounce field as typed
};

// What a successful save does.
struct SavePlan {
    std::vector<CueEntry> entries;  // the whole cue table to store (then persist and reload the table)
    CueEntry saved;                 // the entry as stored
    bool triggerChanged = false;    // reset the router's edge state for saved.id
    std::set<std::string> collapsedGroups;  // the collapsed groups after the save
    // Set when the saved entry's group was collapsed and is now open: write
    // these (sorted) under collapsedGroupsKey; absent: leave the defaults alone.
    std::optional<std::vector<std::string>> writeCollapsed;
};

// The save, in order: trigger, actions ("actions: action 2: …"), exit
// actions ("exit actions: …"), name (empty: the trigger's summary), group
// (trimmed; empty: none), debounce (trimmed; empty: none; a whole number
// held to 0–10000; anything else refused), then into the table: a new entry
// at the end, an edited one in its place; an edited entry no longer in the
// table is refused, nothing stored.
std::variant<SavePlan, std::string> saveEntry(const std::vector<CueEntry>& entries,
                                              const std::set<std::string>& collapsedGroups, const SaveInput& input);

}  // namespace EntrySave
