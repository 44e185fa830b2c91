#pragma once
// The names the show gives its aliases and devices, as the Settings tab
// decides about them without widgets: which names the show defines and of
// what kind, the default name of a new entry, what a typed new name does
// (kept, refused as another's, or taken), and the monitor texts of a rename
// and of a removed name that cues still use. Cues, interface pins and MIDI
// wiring find what they target by name alone, so two entries must not share
// one.
#include "model/AliasReferences.h"
#include "model/Settings.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace AliasNamesUI {

using Kind = AliasReferences::NameKind;

struct DefinedName {
    std::string name;
    Kind kind;
    bool operator==(const DefinedName&) const = default;
};

// Every name the show defines, list by list: OSC destinations, MIDI
// aliases, DMX aliases, Videohubs (the single hub of older shows counts
// under the name it runs by), HyperDecks, cameras, PTZ cameras, Eos
// consoles, GPIO boxes, HELOs, GALAXY processors. An absent list adds
// nothing.
std::vector<DefinedName> definedNames(const Settings& settings);
std::set<std::string> knownNames(const Settings& settings);

// "a DMX alias", "an OSC destination", ...
std::string_view kindNoun(Kind kind);

// Kinds whose entries this machine pins to an interface (by name, one pin
// shared by a DMX alias and a destination of one name).
bool kindIsPinned(Kind kind);

// The name of a new entry: `base` while no defined name is it, else the
// first of "base 2", "base 3", ... that none is. Names that differ only in
// how an accent is spelled count as one.
std::string freshName(std::string_view base, const std::set<std::string>& known);

// A typed new name for an entry whose stored name is `stored`.
struct NameEdit {
    enum class Outcome {
        keep,    // empty, or the stored name: nothing changes
        refuse,  // another alias or device has it: nothing changes, `fault` says so
        take,    // `name` becomes the entry's name
    };
    Outcome outcome = Outcome::keep;
    std::string name;   // the typed text, its blanks at both ends trimmed
    std::string fault;  // the refusal's message
};
NameEdit nameEdit(std::string_view typed, std::string_view stored, const Settings& settings);

// The blanks and tabs at both ends of a typed name go; line ends stay.
std::string trimmedName(std::string_view typed);

// The row of a rename that cues or camera links followed; none when
// nothing followed.
std::optional<std::string> renamedMessage(std::string_view oldName, std::string_view newName, int cueFields,
                                          int linkFields);

// The fault row of a removed name that `count` cue messages still target.
std::string stillNamedMessage(std::string_view name, int count);

}  // namespace AliasNamesUI
