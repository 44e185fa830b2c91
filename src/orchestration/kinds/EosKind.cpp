// Eos consoles: what the device clients' part does for them. A console is
// connected once per address, or every cue would fire twice; a cue event
// takes its time on the client's thread before the hop to the main queue,
// so a busy main thread does not move the time the matcher judges it at.
#include "orchestration/DeviceKindClients.h"
#include "orchestration/EosAddressKey.h"
#include "orchestration/DeviceFeed.h"
#include "orchestration/ReconcileSteps.h"
#include "platform/Clock.h"

#include <map>
#include <utility>
#include <vector>

// Turns the show's console list into running clients and carries what they report back to the
// orchestration. A reconcile first cuts the definitions down to one per address, then gives the
// shared steps three rules: when a client is out of date, how it ends and how its successor is
// made. The callbacks of a new client post through a feed, so cue handling and status refreshes
// run in the posted closures and not inside the callback. Status words are made from a snapshot by
// one function, which both state-text entry points use.
void KindClients<DeviceKind::eos>::live(Makers& f) {
    f.eos = [](const EosDef& def, EosClient::Callbacks cb) {
        return EosClient::start(def.name, def.host, EosClient::Timing{}, std::move(cb));
    };
}

void KindClients<DeviceKind::eos>::reconcile(DeviceOrchestration& part) { part.reconcileEos(); }

// The pointers aim into the settings' own list, so they hold only while that list is left
// unchanged; the reconcile uses them at once.
std::vector<const EosDef*> DeviceOrchestration::admittedEos() {
    std::vector<const EosDef*> admitted;
    if (!doc.settings.eosConsoles) return admitted;
    std::map<std::string, std::string> holders;  // address key → the console holding it
    for (const EosDef& def : *doc.settings.eosConsoles) {
        // Skipped before the address is claimed, so a suspended console does not keep an active
        // one at the same address out.
        if (def.suspended.value_or(false) || def.host.empty()) continue;
        // emplace leaves an existing entry alone, so list order decides: with A and then B at one
        // key, A is admitted and held->second reads "A" for B's row.
        const auto [held, fresh] = holders.emplace(EosAddressKey::of(def.host), def.name);
        if (fresh) {
            admitted.push_back(&def);
            continue;
        }
        // The insert succeeds once per name, so later reconciles with the same clash add no
        // further row.
        if (eosDuplicateAddressNoted.insert(def.name).second)
            addRow(def.name, "FAULT",
                   "Eos console '" + def.name + "' has the same address as '" + held->second +
                       "' \u2014 Parlane connects once, or every cue would fire twice");
    }
    return admitted;
}

void DeviceOrchestration::reconcileEos() {
    ReconcileSteps::Kind<EosDef, EosClient> kind;
    kind.replaced = [](const EosClient& eos, const EosDef& def) { return eos.host != def.host; };
    kind.tearDown = [](const std::string&, EosClient& eos) { eos.shutdown(); };
    kind.create = [this](const EosDef& def) { return deviceFactories.eos(def, eosCallbacks(def.name)); };
    ReconcileSteps::run(eosConsoles, admittedEos(), kind);
}

EosClient::Callbacks DeviceOrchestration::eosCallbacks(const std::string& name) {
    const std::string family = deviceRowFamily("eos", name);
    const auto feed = deviceFeed(family, "eos", name);
    EosClient::Callbacks cb;
    cb.onEvent = deviceEvent(feed, family, "eos", "EOS");
    cb.onState = [this, feed] { feed->postState([this] { refreshDeviceStatus(); }); };
    cb.onCue = [this, feed, name](const EosCue::Event& event) {
        const auto at = platform::monoNow();
        feed->post([this, name, event, at] { handling(at, [&] { handleEosCue(event, name, {}); }); });
    };
    return cb;
}

DeviceStatus::StateText DeviceStatus::eosText(const EosClient::Snapshot& s) {
    switch (s.state) {
        case EosClient::State::connecting:
            return {"waiting for the console to answer", false};
        case EosClient::State::connected:
            // An active cue wins over the version, and an empty one counts as none.
            if (s.activeCue && !s.activeCue->empty()) return {"active cue " + oneLine(*s.activeCue), true};
            if (s.version) return {"connected \u00b7 Eos " + oneLine(*s.version), true};
            return {"connected", true};
        case EosClient::State::failed:
            break;
    }
    return {"not connected", false};
}

DeviceStatus::StateText DeviceOrchestration::eosStateText(const EosClient& client) {
    return DeviceStatus::eosText(client.snapshot());
}

DeviceStatus::StateText KindClients<DeviceKind::eos>::stateText(const DeviceClient& client) {
    return DeviceStatus::eosText(static_cast<const EosClient&>(client).snapshot());
}
