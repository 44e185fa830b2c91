#pragma once
// The names by which the cue table refers to the show's aliases and devices
// (MIDI, DMX and OSC aliases, Videohubs, decks, cameras, GALAXY processors,
// HELOs, Eos consoles, GPIO boxes). Triggers and actions hold names, never
// addresses; these walk every such name of every cue entry, enabled or not,
// in its trigger, its actions and its exit actions, through
// Trigger/Action::aliasName and retargeted.
//
// Without a kind, all kinds of alias share one name space: a field is matched
// by its name alone. With a kind, only the fields that name that kind of
// alias are matched, so a DMX alias and an OSC destination of one name are
// renamed apart. Names are whole texts, compared case-sensitively and
// untrimmed, two names being the same when they are canonically equivalent
// Unicode ("é" precomposed or as "e" + accent).
#include "model/CueEntry.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace AliasReferences {

// What a name field names: which list of the show defines it.
enum class NameKind : int {
    midiAlias,       // MSC and MIDI triggers and steps
    dmxAlias,        // DMX level triggers and set steps (and camera links' slot)
    oscDestination,  // OSC send steps
    // A device kind's names follow, one value a `DeviceKind` in its order:
    // the kind's `DeviceKindInfo` gives its value (model/DeviceKinds.h), so a
    // kind needs no entry here. These are the ones the code names, each
    // checked against its kind where the kinds are described.
    videohub,
    hyperDeck,
    ptzCamera,
    helo,
    gpioBox,
    eosConsole,
    camera,  // named by camera links only, never by a cue
    galaxy,
};

// The kind of alias a trigger's or a step's name field names; none for
// those without one (OSC address, manual, wait, log).
std::optional<NameKind> kindNamed(const Trigger& trigger);
std::optional<NameKind> kindNamed(const Action& action);

// Renames `from` to `to` in every name field that holds `from`; returns how
// many fields changed. Nothing changes when either name is empty or the two
// are the same. Entries keep their ids and every other field; settings,
// camera links, remote triggers and the recall grid are the caller's.
int rename(std::vector<CueEntry>& entries, std::string_view from, std::string_view to);
// The same, only in the fields that name an alias of `kind`.
int rename(std::vector<CueEntry>& entries, std::string_view from, std::string_view to, NameKind kind);

// Every name a field holds that is not empty and not in `known`, with the
// number of fields naming it. Equivalent spellings count as one name, keyed
// by the first spelling met in table order.
std::map<std::string, int> dangling(const std::vector<CueEntry>& entries, const std::set<std::string>& known);

} // namespace AliasReferences
