// The reconcile of the video kinds: one live client for each definition in
// force, and nothing else. A client that no longer matches its definition
// is torn down before its successor is made, so the two never talk to one
// device at once. Hosts compare as the operator wrote them.
#include "orchestration/DeviceOrchestration.h"

#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "orchestration/DeviceKindClients.h"
#include "orchestration/ReconcileSteps.h"

#include <optional>
#include <set>
#include <vector>

void DeviceOrchestration::reconcileEveryKind() {
    for (const DeviceKind kind : applyOrder) (this->*kindEntry(deviceKindClients, kind).reconcile)();
}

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

void DeviceOrchestration::reconcileHyperDecks() {
    ReconcileSteps::Kind<HyperDeckDef, HyperDeckClient> kind;
    kind.replaced = [](const HyperDeckClient& deck, const HyperDeckDef& def) { return deck.host != def.host; };
    kind.tearDown = [](const std::string&, HyperDeckClient& deck) { deck.shutdown(); };
    kind.create = [this](const HyperDeckDef& def) { return deviceFactories.hyperdeck(def, deckCallbacks(def.name)); };
    ReconcileSteps::run(hyperdecks, ReconcileSteps::notSuspended(doc.settings.hyperdecks), kind);
    refreshDeviceStatus();
}

void DeviceOrchestration::reconcilePTZ() {
    ReconcileSteps::Kind<PTZDef, PTZClient> kind;
    // Pan and tilt speeds are the steps' business: editing them keeps the
    // connection.
    kind.replaced = [](const PTZClient& ptz, const PTZDef& def) { return ptz.host != def.host; };
    kind.tearDown = [](const std::string&, PTZClient& ptz) { ptz.shutdown(); };
    kind.create = [this](const PTZDef& def) { return deviceFactories.ptz(def, ptzCallbacks()); };
    ReconcileSteps::run(ptzCameras, ReconcileSteps::notSuspended(doc.settings.ptzCameras), kind);
}

namespace {

bool cameraHostBlank(const std::string& host) { return host.find_first_not_of(" \t\n\r\f\v") == std::string::npos; }

}  // namespace

void DeviceOrchestration::reconcileCameras() {
    std::vector<const CameraDef*> admitted;
    for (const CameraDef* def : ReconcileSteps::notSuspended(doc.settings.cameras))
        if (!cameraHostBlank(def->host)) admitted.push_back(def);

    ReconcileSteps::Kind<CameraDef, CameraClient> kind;
    kind.replaced = [](const CameraClient& camera, const CameraDef& def) { return camera.host != def.host; };
    kind.tearDown = [this](const std::string& name, CameraClient& camera) {
        camera.shutdown();
        camerasSeenConnected.erase(name);
    };
    kind.create = [this](const CameraDef& def) { return deviceFactories.camera(def, cameraCallbacks(def.name)); };
    ReconcileSteps::run(cameras, admitted, kind);

    // Every camera, new or kept, hears which setting groups the show drives
    // on it now (none is a set too: links may have gone).
    for (const auto& [name, camera] : cameras) {
        if (!camera) continue;
        std::set<std::string> endpoints;
        if (doc.settings.cameraLinks) {
            for (const auto& link : *doc.settings.cameraLinks) {
                if (!link.effEnabled() || link.camera != name || !link.valid()) continue;
                if (const CameraParam* param = link.parameter()) endpoints.insert(param->endpoint);
            }
        }
        deviceFactories.declare(*camera, std::move(endpoints));
    }
}
