#pragma once
// The names by which the cue table refers to the show's aliases and devices
// (MIDI, DMX and OSC aliases, Videohubs, decks, cameras, GALAXY processors,
// HELOs, Eos consoles, GPIO boxes). Triggers and actions hold names, never
// addresses; these walk every such name of every cue entry, enabled or not,
// in its trigger, its actions and its exit actions, through
// Trigger/Action::aliasName and retargeted.
//
// All kinds of alias share one name space here: a field is matched by its
// name alone, never by the kind it names. Names are whole texts, compared
// case-sensitively and untrimmed, two names being the same when they are
// canonically equivalent Unicode ("é" precomposed or as "e" + accent).
#include "model/CueEntry.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace AliasReferences {

// Renames `from` to `to` in every name field that holds `from`; returns how
// many fields changed. Nothing changes when either name is empty or the two
// are the same. Entries keep their ids and every other field; settings,
// camera links, remote triggers and the recall grid are the caller's.
int rename(std::vector<CueEntry>& entries, std::string_view from, std::string_view to);

// Every name a field holds that is not empty and not in `known`, with the
// number of fields naming it. Equivalent spellings count as one name, keyed
// by the first spelling met in table order.
std::map<std::string, int> dangling(const std::vector<CueEntry>& entries, const std::set<std::string>& known);

} // namespace AliasReferences
