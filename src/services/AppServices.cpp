/*
 * Sets up and takes down the shared state around one preferences store. Construction registers the
 * store with MachineConfig, then loads the machine record; destruction withdraws it. The queries
 * read live state on each call.
 */
#include "services/AppServices.h"

#include "net/NetIfaces.h"
#include "net/SettlingHold.h"
#include "platform/UserDefaults.h"

namespace {
// The machine record lives in the same store as the other preferences.
MachineConfig loadMachine(platform::UserDefaults& defaults) {
    MachineConfig::setStore(&defaults);
    return MachineConfig::load();
}
} // namespace

AppServices::AppServices() = default;

AppServices::AppServices(platform::UserDefaults& defaults)
    : machine(loadMachine(defaults)), knownIfaces(NetIfaces::all()), defaults_(&defaults) {}

AppServices::~AppServices() {
    // Another object may have registered its own store since; that one stays.
    if (defaults_ && &MachineConfig::store() == defaults_) MachineConfig::setStore(nullptr);
}

std::shared_ptr<VideohubClient> AppServices::primaryHub() const {
    const auto defined = doc.settings.effVideohubs();
    if (!defined.empty()) {
        // With A and B defined and only B live, this gives null, not B.
        auto it = videohubs.find(defined.front().name);
        return it != videohubs.end() ? it->second : nullptr;
    }
    return videohubs.empty() ? nullptr : videohubs.begin()->second;
}

bool AppServices::settling() const { return SettlingHold::settling(launchedAt, platform::monoNow()); }
