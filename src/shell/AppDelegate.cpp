#include "shell/AppDelegate.h"

#include "dmx/NetIfaces.h"
#include "platform/SingleInstance.h"

#include <QMainWindow>

#include <unistd.h>

namespace {
// The machine record lives in the same store as the other preferences.
MachineConfig loadMachine(platform::UserDefaults& defaults) {
    MachineConfig::setStore(&defaults);
    return MachineConfig::load();
}
} // namespace

AppDelegate::AppDelegate(platform::UserDefaults& defaults)
    : machine(loadMachine(defaults)),
      knownIfaces(NetIfaces::all()),
      launchedAt(platform::monoNow()),
      launchedAtWall(platform::wallNow()),
      instanceSocketPath(platform::SingleInstance::defaultSocketPath()),
      mainWatch(MainThreadWatch::create(0.05, 0.1)),
      actionQueue(platform::DispatchQueue::create("parlane.actions")),
      defaults_(defaults) {
    newestOnTop = defaults_.boolValue("Parlane.newestOnTop").value_or(false);
    if (auto groups = defaults_.stringArray("Parlane.collapsedGroups")) {
        collapsedGroups.insert(groups->begin(), groups->end());
    }
}

AppDelegate::~AppDelegate() {
    // Queued work checks lifetime() before it touches the object; a step
    // already running on the action queue is waited for, so nothing it uses
    // (senders, beacon, clients) is freed under it.
    lifetime_.reset();
    if (actionQueue) actionQueue->sync([] {});
    ifaceCheckTimer.reset();
    activityTimer.reset();
    delete window.data();
    if (instanceLockFD >= 0) ::close(instanceLockFD);
    if (logHandle >= 0) ::close(logHandle);
    if (&MachineConfig::store() == &defaults_) MachineConfig::setStore(nullptr);
}
