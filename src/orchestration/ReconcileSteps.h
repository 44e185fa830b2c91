#pragma once
// The steps every device kind's reconcile shares: index the admitted
// definitions by name (the first of a name counts), tear down what is no
// longer admitted or no longer matches, then make what is missing. Main
// thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ReconcileSteps {

template <class Def, class Client>
struct Kind {
    // Whether a kept client no longer matches its definition; empty: never.
    std::function<bool(const Client&, const Def&)> replaced;
    std::function<void(const std::string& name, Client&)> tearDown;
    // Makes the client with its callbacks in place; inserted by the caller.
    std::function<std::shared_ptr<Client>(const Def&)> create;
    // After a new client went into the map (a hub is configured there).
    std::function<void(Client&, const Def&)> created;
    // For a client that stays; empty: nothing.
    std::function<void(Client&, const Def&)> kept;
};

// Brings the map in line with the admitted definitions, in document order.
// A name defined twice is made and steered from its first definition only:
// steering one client from each in turn would move it back and forth on
// every reconcile.
template <class Def, class Client>
void run(std::map<std::string, std::shared_ptr<Client>>& map, const std::vector<const Def*>& admitted,
         const Kind<Def, Client>& kind) {
    std::map<std::string_view, const Def*> index;
    for (const Def* def : admitted) index.emplace(def->name, def);

    for (auto it = map.begin(); it != map.end();) {
        const auto found = index.find(it->first);
        const bool gone = found == index.end();
        if (gone || (kind.replaced && it->second && kind.replaced(*it->second, *found->second))) {
            if (it->second) kind.tearDown(it->first, *it->second);
            it = map.erase(it);
        } else {
            ++it;
        }
    }

    for (const Def* def : admitted) {
        if (index.at(def->name) != def) continue;
        const auto it = map.find(def->name);
        if (it != map.end()) {
            if (kind.kept && it->second) kind.kept(*it->second, *def);
            continue;
        }
        auto client = kind.create(*def);
        if (!client) continue;
        Client& made = *client;
        map.emplace(def->name, std::move(client));
        if (kind.created) kind.created(made, *def);
    }
}

// The definitions not suspended, in document order; an absent list is empty.
template <class Def>
std::vector<const Def*> notSuspended(const std::optional<std::vector<Def>>& list) {
    std::vector<const Def*> out;
    if (!list) return out;
    out.reserve(list->size());
    for (const Def& def : *list)
        if (!def.suspended.value_or(false)) out.push_back(&def);
    return out;
}

}  // namespace ReconcileSteps
