#include "shell/AppDelegate.h"

#include <unistd.h>

AppDelegate::AppDelegate(platform::UserDefaults& defaults)
    : launchedAt(platform::monoNow()),
      launchedAtWall(platform::wallNow()),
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
    if (logHandle >= 0) ::close(logHandle);
}
