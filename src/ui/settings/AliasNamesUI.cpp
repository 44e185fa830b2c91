#include "ui/settings/AliasNamesUI.h"

#include "model/DeviceKinds.h"
#include "model/WhiteSpace.h"
#include "platform/Text.h"
#include "ui/kinds/DeviceKindsUI.h"

#include <algorithm>
#include <array>

namespace AliasNamesUI {

using platform::text::canonicallyEqual;

namespace {

// The device kinds by their place among the defined names.
constexpr std::array<DeviceKind, deviceKindCount> aliasNamesOrder =
    deviceKindsByPlace([](const DeviceKindUI& ui) { return ui.namesPlace; });
static_assert(isKindOrder(aliasNamesOrder));

}  // namespace

std::vector<DefinedName> definedNames(const Settings& s) {
    std::vector<DefinedName> out;
    auto add = [&out](const auto& list, Kind kind) {
        for (const auto& item : list) out.push_back({item.name, kind});
    };
    add(s.oscDestinations, Kind::oscDestination);
    add(s.midiAliases, Kind::midiAlias);
    add(s.dmxAliases, Kind::dmxAlias);
    // The devices after the aliases, in the order a refusal has always
    // looked in; Videohubs as the show runs them (an older show's single
    // hub too).
    for (const DeviceKind kind : aliasNamesOrder)
        forEachDeviceDef(s, kind, [&out, kind](const auto& def) {
            out.push_back({def.name, deviceKindInfo(kind).nameKind});
        });
    return out;
}

std::set<std::string> knownNames(const Settings& settings) {
    std::set<std::string> names;
    for (auto& defined : definedNames(settings)) names.insert(std::move(defined.name));
    return names;
}

std::string_view kindNoun(Kind kind) {
    if (kind == Kind::midiAlias) return "a MIDI alias";
    if (kind == Kind::dmxAlias) return "a DMX alias";
    if (kind == Kind::oscDestination) return "an OSC destination";
    // Every other name kind is a device kind's.
    for (const DeviceKindUI& ui : deviceKindUIs)
        if (deviceKindInfo(ui.kind).nameKind == kind) return ui.definedNoun;
    return "an alias";
}

bool kindIsPinned(Kind kind) { return kind == Kind::dmxAlias || kind == Kind::oscDestination; }

std::string freshName(std::string_view base, const std::set<std::string>& known) {
    auto taken = [&known](std::string_view name) {
        return std::any_of(known.begin(), known.end(),
                           [name](const std::string& k) { return canonicallyEqual(k, name); });
    };
    std::string name(base);
    for (int n = 2; taken(name); ++n) name = std::string(base) + " " + std::to_string(n);
    return name;
}

std::string trimmedName(std::string_view typed) { return std::string(WhiteSpace::trimmedBlanks(typed)); }

NameEdit nameEdit(std::string_view typed, std::string_view stored, const Settings& settings) {
    NameEdit edit;
    edit.name = trimmedName(typed);
    if (edit.name.empty() || edit.name == stored) return edit;
    // The entry's own name in another spelling is still its own; any other
    // entry's name is taken, whatever its kind: a pin, a binding or a cue
    // would no longer know which of the two it means.
    if (!canonicallyEqual(edit.name, stored)) {
        for (const auto& defined : definedNames(settings)) {
            if (!canonicallyEqual(defined.name, edit.name)) continue;
            edit.outcome = NameEdit::Outcome::refuse;
            edit.fault = "\u201C" + edit.name + "\u201D is already the name of " + std::string(kindNoun(defined.kind)) +
                         " — give this one a name no other alias or device of the show has";
            return edit;
        }
    }
    edit.outcome = NameEdit::Outcome::take;
    return edit;
}

std::optional<std::string> renamedMessage(std::string_view oldName, std::string_view newName, int cueFields,
                                          int linkFields) {
    std::vector<std::string> parts;
    if (cueFields != 0) parts.push_back(std::to_string(cueFields) + " cue message(s)");
    if (linkFields != 0) parts.push_back(std::to_string(linkFields) + " camera link field(s)");
    if (parts.empty()) return std::nullopt;
    std::string text = "renamed alias '" + std::string(oldName) + "' to '" + std::string(newName) + "' — ";
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? " and " : "") + parts[i];
    return text + " followed";
}

std::string stillNamedMessage(std::string_view name, int count) {
    return "no alias named '" + std::string(name) + "' — " + std::to_string(count) +
           " cue message(s) target it (Settings → define it, or rename an existing alias to match)";
}

}  // namespace AliasNamesUI
