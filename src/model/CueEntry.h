#pragma once
// One row of the cue table: what fires it, what it sends, what it sends when
// its trigger's condition ends, and how it is named, grouped and debounced.
// A plain value, compared field by field (id included).
//
//   CueEntry e;                                         // a new entry, fresh id
//   CueEntry f{.name = "House to half", .trigger = trigger::MidiNote{.note = 60}};
//
// JSON: one object with the field names as keys, read leniently: a missing
// or null key keeps the default of a new entry (so an entry without "id"
// gets a fresh UUID at each load); a present key of the wrong type, a bad
// UUID, or a trigger or action that its reader refuses fails the whole read.
#include "model/Action.h"
#include "model/JsonFields.h"
#include "model/Trigger.h"
#include "model/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CueEntry {
    Uuid id = Uuid::random();  // the router keys edge state and repeats by it
    bool enabled = true;       // false: takes no part in matching
    std::string name;
    Trigger trigger = trigger::Manual{};
    std::vector<Action> actions;       // run when the entry fires or its condition starts
    std::vector<Action> exitActions;   // run when the trigger's condition ends
    std::optional<std::string> group;  // absent: in no group
    std::string notes;
    std::optional<std::int64_t> debounceMs;  // absent: the show's window applies

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("id", &CueEntry::id), field("enabled", &CueEntry::enabled),
                               field("name", &CueEntry::name), field("trigger", &CueEntry::trigger),
                               field("actions", &CueEntry::actions), field("exitActions", &CueEntry::exitActions),
                               field("group", &CueEntry::group), field("notes", &CueEntry::notes),
                               field("debounceMs", &CueEntry::debounceMs));
    }

    // The group the entry belongs to: `group` without the blanks at either
    // end (tabs and Unicode spaces, not line breaks); empty for none. The
    // router's group switch and the cue table both go by it, so a group
    // shown as off is the group the router holds off.
    std::string_view groupName() const;

    bool operator==(const CueEntry&) const = default;
};
