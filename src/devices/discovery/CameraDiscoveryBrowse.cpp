// Bonjour browsing of the device discovery. Until it is built, browsing
// finds nothing.
#include "devices/discovery/CameraDiscovery.h"

class BonjourResolver {};
namespace platform {
class AvahiBrowser {};
}  // namespace platform
struct CameraDiscovery::BrowseSetup {};

CameraDiscovery::CameraDiscovery() : CameraDiscovery(Timing{}) {}

CameraDiscovery::CameraDiscovery(Timing timing) : timing_(timing) {}

CameraDiscovery::~CameraDiscovery() = default;

void CameraDiscovery::startBrowsing() {}

void CameraDiscovery::stopBrowsing() {}

void CameraDiscovery::setBrowseSetup(std::shared_ptr<BrowseSetup> setup) { browseSetup_ = std::move(setup); }

void CameraDiscovery::resolve(const std::string&, const std::string&, const std::string&) {}

void CameraDiscovery::resolveCatalogService(const std::string&, const std::string&, const std::string&) {}
