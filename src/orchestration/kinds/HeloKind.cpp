// HELO recorders: what the device clients' part does for them. A HELO has
// its password, read from the store at each sign-in.
#include "devices/show/HELOState.h"
#include "devices/show/HeloPasswords.h"
#include "orchestration/DeviceKindClients.h"
#include "orchestration/DeviceFeed.h"
#include "orchestration/ReconcileSteps.h"

#include <utility>

// Runs the HELO clients that the settings ask for and turns their snapshots into status words and
// a colour. A reconcile hands the shared steps the rules for replacing, ending and making a
// client; making one adds the timing, a password lookup and the callbacks. State changes come back
// through the feed as a status refresh, which is separate from the event rows. Words and colour
// are worked out by two functions that weigh faults and failing engines differently.
void KindClients<DeviceKind::helo>::live(Makers& f) {
    f.helo = [](const HeloDef& def, const HeloClient::Timing& timing, HeloClient::Password password,
                HeloClient::Callbacks cb) {
        return HeloClient::start(def.name, def.host, timing, std::move(password), std::move(cb));
    };
}

void KindClients<DeviceKind::helo>::reconcile(DeviceOrchestration& part) { part.reconcileHELO(); }

void DeviceOrchestration::reconcileHELO() {
    ReconcileSteps::Kind<HeloDef, HeloClient> kind;
    // Only the host is compared. A changed password needs no new client, because the lookup made
    // below fetches it afresh.
    kind.replaced = [](const HeloClient& helo, const HeloDef& def) { return helo.host != def.host; };
    kind.tearDown = [](const std::string&, HeloClient& helo) { helo.shutdown(); };
    kind.create = [this](const HeloDef& def) {
        HeloClient::Timing timing;
        timing.pollInterval = 2;
        timing.requestTimeout = 5;
        timing.retryFloor = 3;
        // Read at each sign-in, so a password saved later is used without
        // a new client.
        HeloClient::Password password = [name = def.name] { return HeloPasswords::store()->password(name); };
        return deviceFactories.helo(def, timing, std::move(password), heloCallbacks(def.name));
    };
    ReconcileSteps::run(helos, ReconcileSteps::notSuspended(doc.settings.helos), kind);
}

HeloClient::Callbacks DeviceOrchestration::heloCallbacks(const std::string& name) {
    const std::string family = deviceRowFamily("helo", name);
    const auto feed = deviceFeed(family, "helo", name);
    HeloClient::Callbacks cb;
    cb.onEvent = deviceEvent(feed, family, "helo", "HELO");
    cb.onState = [this, feed] { feed->postState([this] { refreshDeviceStatus(); }); };
    return cb;
}

DeviceStatus::StateText DeviceStatus::heloText(const HeloClient::Snapshot& s) {
    using State = HeloClient::Snapshot::State;
    switch (s.state) {
        case State::connected: {
            const std::string engines = HELO::stateText(s.record, s.stream);
            // Faults clear the ok flag but do not change the words: with no engine text and one
            // fault the result is "connected", not ok.
            return {engines.empty() ? "connected" : oneLine(engines), s.faults.empty()};
        }
        case State::connecting:
            // The client's own detail, when it has one, replaces the plain word, here and in the
            // final return.
            return {s.detail ? oneLine(*s.detail) : "connecting", false};
        case State::failed:
            break;
    }
    return {s.detail ? oneLine(*s.detail) : "not connected", false};
}

// A lost connection or a fault outranks the engines. A failing record or stream engine on a
// connected, fault-free unit gives ink, while heloText still reports that same snapshot as ok.
DeviceStatus::Colour DeviceStatus::heloColour(const HeloClient::Snapshot& s) {
    if (s.state != HeloClient::Snapshot::State::connected || !s.faults.empty()) return Colour::alarm;
    const bool failing = (s.record && s.record->isFailing()) || (s.stream && s.stream->isFailing());
    return failing ? Colour::ink : Colour::ok;
}

DeviceStatus::StateText DeviceOrchestration::heloStateText(const HeloClient& client) {
    return DeviceStatus::heloText(client.snapshot());
}

DeviceStatus::Colour DeviceOrchestration::heloStateColour(const HeloClient& client) {
    return DeviceStatus::heloColour(client.snapshot());
}

DeviceStatus::StateText KindClients<DeviceKind::helo>::stateText(const DeviceClient& client) {
    return DeviceStatus::heloText(static_cast<const HeloClient&>(client).snapshot());
}
