/*
 * Works on the names that the triggers and actions of cue entries point to: changes them, tells
 * their kind and counts those that are not known. Both rename() forms end in renameWhere(), which
 * walks each entry's trigger, actions and exit actions and lets renamed() decide step by step,
 * with kindNamed() behind the optional filter. dangling() makes the same walk without changing
 * anything. Names are compared by canonical form, not byte by byte.
 */
#include "model/AliasReferences.h"

#include "model/Overload.h"
#include "platform/Text.h"

#include <variant>

#include <unordered_map>

namespace AliasReferences {

using platform::text::canonicalKey;
using platform::text::canonicallyEqual;

namespace {

// Serves Trigger and Action alike, since both offer aliasName(), retargeted() and a kindNamed()
// overload. Returns whether the step was replaced.
template <class Step>
bool renamed(Step& step, std::string_view from, const std::string& to, std::optional<NameKind> onlyKind) {
    // A step of a kindless case gives nullopt, which never equals a set onlyKind, so a filtered
    // rename passes it by.
    if (onlyKind && kindNamed(step) != onlyKind) return false;
    auto name = step.aliasName();
    // A step with no name must stop here: retargeted() would fill in the absent device and give
    // the step a target it did not have.
    if (!name || !canonicallyEqual(*name, from)) return false;
    step = step.retargeted(to);
    return true;
}

int renameWhere(std::vector<CueEntry>& entries, std::string_view from, std::string_view to,
                std::optional<NameKind> onlyKind) {
    // An empty from would match steps whose name is "". Two spellings of the same canonical name
    // also end here, so the entries keep the old spelling and the result is 0.
    if (from.empty() || to.empty() || canonicallyEqual(from, to)) return 0;
    const std::string target(to);
    int count = 0;
    // Steps are counted, not entries: an entry whose trigger and two actions carry the name adds
    // 3.
    for (auto& e : entries) {
        if (renamed(e.trigger, from, target, onlyKind)) ++count;
        for (auto& a : e.actions)
            if (renamed(a, from, target, onlyKind)) ++count;
        for (auto& a : e.exitActions)
            if (renamed(a, from, target, onlyKind)) ++count;
    }
    return count;
}

} // namespace

std::optional<NameKind> kindNamed(const Trigger& trigger) {
    using K = std::optional<NameKind>;
    return std::visit(Overload{
                          [](const trigger::MscExact&) -> K { return NameKind::midiAlias; },
                          [](const trigger::MscRange&) -> K { return NameKind::midiAlias; },
                          [](const trigger::MidiNote&) -> K { return NameKind::midiAlias; },
                          [](const trigger::MidiProgram&) -> K { return NameKind::midiAlias; },
                          [](const trigger::MidiCC&) -> K { return NameKind::midiAlias; },
                          [](const trigger::VideohubRoute&) -> K { return NameKind::videohub; },
                          [](const trigger::DmxLevel&) -> K { return NameKind::dmxAlias; },
                          [](const trigger::EosCue&) -> K { return NameKind::eosConsole; },
                          [](const trigger::GpioInput&) -> K { return NameKind::gpioBox; },
                          [](const trigger::OscAddress&) -> K { return std::nullopt; },
                          [](const trigger::Manual&) -> K { return std::nullopt; },
                      },
                      static_cast<const Trigger::JsonCases&>(trigger));
}

// The kind follows from the case alone: an MscGo without a device still gives midiAlias, so use
// aliasName() to learn whether a name is present. The alias K gives the lambdas one return type,
// which std::visit demands.
std::optional<NameKind> kindNamed(const Action& action) {
    using K = std::optional<NameKind>;
    return std::visit(Overload{
                          [](const action::OscSend&) -> K { return NameKind::oscDestination; },
                          [](const action::MscGo&) -> K { return NameKind::midiAlias; },
                          [](const action::MscGoList&) -> K { return NameKind::midiAlias; },
                          [](const action::MscCommand&) -> K { return NameKind::midiAlias; },
                          [](const action::MscFire&) -> K { return NameKind::midiAlias; },
                          [](const action::MidiNoteOut&) -> K { return NameKind::midiAlias; },
                          [](const action::MidiNoteOn&) -> K { return NameKind::midiAlias; },
                          [](const action::MidiNoteOff&) -> K { return NameKind::midiAlias; },
                          [](const action::MidiCCOut&) -> K { return NameKind::midiAlias; },
                          [](const action::MidiPCOut&) -> K { return NameKind::midiAlias; },
                          [](const action::MidiATOut&) -> K { return NameKind::midiAlias; },
                          [](const action::DmxSet&) -> K { return NameKind::dmxAlias; },
                          [](const action::VideohubRoute&) -> K { return NameKind::videohub; },
                          [](const action::HyperDeck&) -> K { return NameKind::hyperDeck; },
                          [](const action::Ptz&) -> K { return NameKind::ptzCamera; },
                          [](const action::Wait&) -> K { return std::nullopt; },
                          [](const action::LogMessage&) -> K { return std::nullopt; },
                          [](const action::GalaxyControl&) -> K { return NameKind::galaxy; },
                          [](const action::GalaxyRecall&) -> K { return NameKind::galaxy; },
                          [](const action::GpioRelay&) -> K { return NameKind::gpioBox; },
                          [](const action::Helo&) -> K { return NameKind::helo; },
                      },
                      static_cast<const Action::JsonCases&>(action));
}

// With no filter, a MIDI alias and a DMX alias of the same name are both renamed.
int rename(std::vector<CueEntry>& entries, std::string_view from, std::string_view to) {
    return renameWhere(entries, from, to, std::nullopt);
}

int rename(std::vector<CueEntry>& entries, std::string_view from, std::string_view to, NameKind kind) {
    return renameWhere(entries, from, to, kind);
}

// The known names carry no kinds, so one of them covers steps of every kind.
std::map<std::string, int> dangling(const std::vector<CueEntry>& entries, const std::set<std::string>& known) {
    std::set<std::string> knownKeys;
    for (const auto& k : known) knownKeys.insert(canonicalKey(k));

    std::map<std::string, int> out;
    std::unordered_map<std::string, std::string> spelling;  // canonical key -> first spelling met
    // An absent or empty name refers to nothing and is not reported.
    auto note = [&](const std::optional<std::string>& name) {
        if (!name || name->empty()) return;
        std::string key = canonicalKey(*name);
        if (knownKeys.contains(key)) return;
        // emplace leaves an existing entry alone, so it->second is the first spelling met and
        // later ones add to its count: two spellings of one key give a single row with 2.
        auto [it, fresh] = spelling.emplace(key, *name);
        (void)fresh;
        ++out[it->second];
    };
    for (const auto& e : entries) {
        note(e.trigger.aliasName());
        for (const auto& a : e.actions) note(a.aliasName());
        for (const auto& a : e.exitActions) note(a.aliasName());
    }
    return out;
}

} // namespace AliasReferences
