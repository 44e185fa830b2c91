// PTZ cameras: what the device clients' part does for them. Pan and tilt
// speeds are the steps' business: editing them keeps the connection.
#include "orchestration/DeviceKindClients.h"
#include "orchestration/DeviceFeed.h"
#include "orchestration/ReconcileSteps.h"

#include <utility>

// Keeps a client for each PTZ camera that is not suspended and reports its state in words. The
// shared steps decide from the rules given here which clients stay, end or are made, with the host
// as the only field that forces a new one. A client's events become rows and its state changes a
// status refresh, both through one feed. The words come from a snapshot, whichever state-text
// entry point asks.
void KindClients<DeviceKind::ptz>::live(Makers& f) {
    f.ptz = [](const PTZDef& def, DeviceCallbacks cb) {
        auto ptz = std::make_shared<PTZClient>(def.name, def.host);
        // Both callbacks are set before start(), so the first report already has somewhere to go.
        ptz->onEvent = std::move(cb.onEvent);
        ptz->onState = std::move(cb.onState);
        ptz->start();
        return ptz;
    };
}

void KindClients<DeviceKind::ptz>::reconcile(DeviceOrchestration& part) { part.reconcilePTZ(); }

void DeviceOrchestration::reconcilePTZ() {
    ReconcileSteps::Kind<PTZDef, PTZClient> kind;
    kind.replaced = [](const PTZClient& ptz, const PTZDef& def) { return ptz.host != def.host; };
    kind.tearDown = [](const std::string&, PTZClient& ptz) { ptz.shutdown(); };
    kind.create = [this](const PTZDef& def) { return deviceFactories.ptz(def, ptzCallbacks(def.name)); };
    ReconcileSteps::run(ptzCameras, ReconcileSteps::notSuspended(doc.settings.ptzCameras), kind);
}

DeviceFactories::Callbacks DeviceOrchestration::ptzCallbacks(const std::string& name) {
    const std::string family = deviceRowFamily("ptz", name);
    const auto feed = deviceFeed(family, "ptz", name);
    DeviceFactories::Callbacks cb;
    cb.onEvent = deviceEvent(feed, family, "ptz", "PTZ");
    cb.onState = [this, feed] { feed->postState([this] { refreshDeviceStatus(); }); };
    return cb;
}

DeviceStatus::StateText DeviceStatus::ptzText(const PTZClient::Snapshot& s) {
    switch (s.state) {
        case PTZClient::State::standby:
            // A sleeping camera has its own words but is still flagged as not ok.
            return {"standby \u2014 the camera is asleep", false};
        case PTZClient::State::connected:
            // Both values must be present, and a position of 0 counts as present; with only one
            // known, the text falls back to "connected".
            if (s.pan && s.tilt)
                return {"pan " + std::to_string(*s.pan) + " \u00b7 tilt " + std::to_string(*s.tilt), true};
            return {"connected", true};
        case PTZClient::State::connecting:
            // While it is still trying, the last refusal is shown in place of the plain word, so
            // the reason stays visible.
            return {s.lastRefusal ? oneLine(*s.lastRefusal) : "connecting", false};
        case PTZClient::State::failed:
            break;
    }
    return {s.lastRefusal ? oneLine(*s.lastRefusal) : "failed", false};
}

DeviceStatus::StateText DeviceOrchestration::ptzStateText(const PTZClient& client) {
    return DeviceStatus::ptzText(client.snapshot());
}

DeviceStatus::StateText KindClients<DeviceKind::ptz>::stateText(const DeviceClient& client) {
    return DeviceStatus::ptzText(static_cast<const PTZClient&>(client).snapshot());
}
