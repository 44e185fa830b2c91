// GALAXY processors: what the device clients' part does for them. A
// processor whose host or port changes gets a new client.
#include "orchestration/DeviceKindClients.h"
#include "orchestration/DeviceFeed.h"
#include "orchestration/ReconcileSteps.h"

#include <utility>

// Keeps one client per GALAXY definition that is not suspended and brings its reports back to the
// orchestration. The reconcile supplies the rules for replacing, ending and making a client, and
// the shared steps apply them to the map. Each client's callbacks share one feed: log lines,
// events and state changes are posted through it, and a state change ends in a status refresh. The
// status words depend on the connection state alone.
void KindClients<DeviceKind::galaxy>::live(Makers& f) {
    f.galaxy = [](const GalaxyDevice& def, Makers::GalaxyCallbacks cb) {
        // The callbacks are in place before start(), so nothing the client reports from its first
        // moment on finds them unset.
        auto galaxy = std::make_shared<GalaxyClient>(def);
        galaxy->onLog = std::move(cb.onLog);
        galaxy->onEvent = std::move(cb.onEvent);
        galaxy->onState = std::move(cb.onState);
        galaxy->start();
        return galaxy;
    };
}

void KindClients<DeviceKind::galaxy>::reconcile(DeviceOrchestration& part) { part.reconcileGalaxies(); }

void DeviceOrchestration::reconcileGalaxies() {
    ReconcileSteps::Kind<GalaxyDevice, GalaxyClient> kind;
    kind.replaced = [](const GalaxyClient& galaxy, const GalaxyDevice& def) {
        return galaxy.host != def.host || galaxy.port != def.port;
    };
    kind.tearDown = [](const std::string&, GalaxyClient& galaxy) { galaxy.shutdown(); };
    kind.create = [this](const GalaxyDevice& def) { return deviceFactories.galaxy(def, galaxyCallbacks(def.name)); };
    ReconcileSteps::run(galaxies, ReconcileSteps::notSuspended(doc.settings.galaxies), kind);
}

DeviceFactories::GalaxyCallbacks DeviceOrchestration::galaxyCallbacks(const std::string& name) {
    const std::string family = deviceRowFamily("galaxy", name);
    const auto feed = deviceFeed(family, "galaxy", name);
    DeviceFactories::GalaxyCallbacks cb;
    // Log lines take their own path and do not pass through the event handler below.
    cb.onLog = [this, feed, family](const std::string& line) { postDeviceLogLine(feed, family, line); };
    cb.onEvent = deviceEvent(feed, family, "galaxy", "system", {{"gal", "GAL"}});
    cb.onState = [this, feed] { feed->postState([this] { refreshDeviceStatus(); }); };
    return cb;
}

DeviceStatus::StateText DeviceStatus::galaxyText(GalaxyClient::State state) {
    switch (state) {
        case GalaxyClient::State::connected:
            return {"connected", true};
        case GalaxyClient::State::failed:
            return {"failed", false};
        case GalaxyClient::State::connecting:
            // Leaves the switch for the final return, so a value outside the enum also reads as
            // "connecting" and not ok.
            break;
    }
    return {"connecting", false};
}

DeviceStatus::StateText DeviceOrchestration::galaxyStateText(const GalaxyClient& client) {
    return DeviceStatus::galaxyText(client.state());
}

// The cast is unchecked: the caller must pass a client of this kind.
DeviceStatus::StateText KindClients<DeviceKind::galaxy>::stateText(const DeviceClient& client) {
    return DeviceStatus::galaxyText(static_cast<const GalaxyClient&>(client).state());
}
