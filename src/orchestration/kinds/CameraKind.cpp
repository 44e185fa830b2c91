// Cameras: what the device clients' part does for them. A camera has its
// links: every camera, new or kept, hears which setting groups the show
// drives on it, and one that has just connected gets its links sent once.
// Its state is said in its own cells and rows, not in a status line.
#include "orchestration/DeviceKindClients.h"
#include "orchestration/DeviceFeed.h"
#include "orchestration/ReconcileSteps.h"

#include <set>
#include <utility>
#include <vector>

void KindClients<DeviceKind::camera>::live(Makers& f) {
    f.camera = [](const CameraDef& def, DeviceCallbacks cb) {
        auto camera = std::make_shared<CameraClient>(def);
        camera->onEvent = std::move(cb.onEvent);
        camera->onState = std::move(cb.onState);
        camera->start();
        return camera;
    };
    f.declare = [](CameraClient& camera, std::set<std::string> endpoints) { camera.declare(std::move(endpoints)); };
}

void KindClients<DeviceKind::camera>::reconcile(DeviceOrchestration& part) { part.reconcileCameras(); }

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

DeviceFactories::Callbacks DeviceOrchestration::cameraCallbacks(const std::string& name) {
    const std::string family = deviceRowFamily("camera", name);
    const auto feed = deviceFeed(family, "camera", name);
    DeviceFactories::Callbacks cb;
    cb.onEvent = deviceEvent(feed, family, "camera", "system");
    cb.onState = [this, feed, name] {
        feed->postState([this, name] {
            reloadCues();
            cameraCameBack(name);
            refreshDeviceStatus();
        });
    };
    return cb;
}
