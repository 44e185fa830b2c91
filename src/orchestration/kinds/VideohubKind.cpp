// Videohub routers: what the device clients' part does for them. A hub is
// configured in place rather than replaced: its client is made once per
// name and given its host on every reconcile. A route change takes its
// time on the client's thread before the hop to the main queue, so a busy
// main thread does not move the time the matcher judges it at; a later
// change of the same output before the hop replaces it.
#include "orchestration/DeviceFeed.h"
#include "orchestration/DeviceKindClients.h"
#include "orchestration/ReconcileSteps.h"
#include "platform/Clock.h"

#include <utility>
#include <vector>

void KindClients<DeviceKind::videohub>::live(Makers& f) {
    f.videohub = [](const std::string& name, Makers::HubCallbacks cb) {
        auto hub = std::make_shared<VideohubClient>(name);
        hub->onLog = std::move(cb.onLog);
        hub->onEvent = std::move(cb.onEvent);
        hub->onRouteChange = std::move(cb.onRouteChange);
        hub->onState = std::move(cb.onState);
        return hub;
    };
    f.configureHub = [](VideohubClient& hub, const std::string& host, bool enabled) { hub.configure(host, enabled); };
}

void KindClients<DeviceKind::videohub>::reconcile(DeviceOrchestration& part) { part.reconcileVideohubs(); }

void DeviceOrchestration::reconcileVideohubs() {
    // The show's hubs, or the one hub of an older show.
    const std::vector<VideohubDef> defined = doc.settings.effVideohubs();
    std::vector<const VideohubDef*> admitted;
    for (const auto& def : defined)
        if (!def.suspended.value_or(false)) admitted.push_back(&def);

    ReconcileSteps::Kind<VideohubDef, VideohubClient> kind;
    // A hub follows its definition's host in place: the client moves, so
    // it is never replaced, only let go when its name goes.
    kind.tearDown = [this](const std::string&, VideohubClient& hub) { deviceFactories.configureHub(hub, "", false); };
    kind.create = [this](const VideohubDef& def) { return deviceFactories.videohub(def.name, hubCallbacks(def.name)); };
    // Given its host on every reconcile: an unchanged host of a live hub
    // changes nothing, and a hub that failed is tried again.
    kind.created = [this](VideohubClient& hub, const VideohubDef& def) {
        deviceFactories.configureHub(hub, def.host, true);
    };
    kind.kept = kind.created;
    ReconcileSteps::run(videohubs, admitted, kind);
    refreshDeviceStatus();
}

DeviceFactories::HubCallbacks DeviceOrchestration::hubCallbacks(const std::string& name) {
    const std::string family = deviceRowFamily("vh", name);
    const auto feed = deviceFeed(family, name, name,
                                 "route changes came faster than Parlane could take them in: each output's latest "
                                 "route was matched, the changes before it on that output were not");
    DeviceFactories::HubCallbacks cb;
    cb.onLog = [this, feed, family](const std::string& line) { postDeviceLogLine(feed, family, line); };
    cb.onEvent = [this, feed, family, name](const std::string& kind, const std::string& text) {
        feed->postEvent(kind, text, [this, family, name, kind, text](int lines) {
            deviceRow(family, kind, name, kind == "fault" ? "FAULT" : kind == "vh" ? "VH" : "system", text, lines);
        });
    };
    // The routing is a table: what waits for the main thread is each
    // output's latest change, not every change the hub said.
    cb.onRouteChange = [this, feed, name](std::int64_t output, std::int64_t input, bool external,
                                          std::optional<double> late) {
        const auto at = platform::monoNow();
        feed->postLatest(output, [this, name, output, input, external, late, at] {
            handling(at, [&] { handleVideohubRoute(name, output, input, external, late); });
        });
    };
    cb.onState = [this, feed] { feed->postState([this] { refreshDeviceStatus(); }); };
    return cb;
}

DeviceStatus::StateText DeviceStatus::hubText(const VideohubClient::Snapshot& s) {
    if (s.state == VideohubClient::State::connected)
        return {oneLine(s.deviceName) + " (" + std::to_string(s.inputs) + "\u00d7" + std::to_string(s.outputs) + ")",
                true};
    return {VideohubClient::rawValue(s.state), false};
}

DeviceStatus::StateText DeviceOrchestration::hubStateText(const VideohubClient& client) {
    return DeviceStatus::hubText(client.snapshot());
}

DeviceStatus::StateText KindClients<DeviceKind::videohub>::stateText(const DeviceClient& client) {
    return DeviceStatus::hubText(static_cast<const VideohubClient&>(client).snapshot());
}
