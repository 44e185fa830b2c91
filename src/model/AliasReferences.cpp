#include "model/AliasReferences.h"

#include "platform/Text.h"

#include <unordered_map>

namespace AliasReferences {

using platform::text::canonicalKey;
using platform::text::canonicallyEqual;

namespace {

template <class Step>
bool renamed(Step& step, std::string_view from, const std::string& to) {
    auto name = step.aliasName();
    if (!name || !canonicallyEqual(*name, from)) return false;
    step = step.retargeted(to);
    return true;
}

} // namespace

int rename(std::vector<CueEntry>& entries, std::string_view from, std::string_view to) {
    if (from.empty() || to.empty() || canonicallyEqual(from, to)) return 0;
    const std::string target(to);
    int count = 0;
    for (auto& e : entries) {
        if (renamed(e.trigger, from, target)) ++count;
        for (auto& a : e.actions)
            if (renamed(a, from, target)) ++count;
        for (auto& a : e.exitActions)
            if (renamed(a, from, target)) ++count;
    }
    return count;
}

std::map<std::string, int> dangling(const std::vector<CueEntry>& entries, const std::set<std::string>& known) {
    std::set<std::string> knownKeys;
    for (const auto& k : known) knownKeys.insert(canonicalKey(k));

    std::map<std::string, int> out;
    std::unordered_map<std::string, std::string> spelling;  // canonical key -> first spelling met
    auto note = [&](const std::optional<std::string>& name) {
        if (!name || name->empty()) return;
        std::string key = canonicalKey(*name);
        if (knownKeys.contains(key)) return;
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
