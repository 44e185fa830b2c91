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
    if (logHandle >= 0) ::close(logHandle);
}
