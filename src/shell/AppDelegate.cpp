#include "shell/AppDelegate.h"

#include "platform/SingleInstance.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QString>
#include <QSystemTrayIcon>

#include <unistd.h>

AppDelegate::AppDelegate(platform::UserDefaults& defaults)
    : AppServices(defaults),
      launchedAtWall(platform::wallNow()),
      instanceSocketPath(platform::SingleInstance::defaultSocketPath()),
      mainWatch(MainThreadWatch::create(0.05, 0.1)) {
    tickIfaces = knownIfaces;
    // The Monitor's row menu makes its cue through the cue table.
    makeCueFromRow = [this] { createCueFromRow(menuRow); };
}

AppDelegate::~AppDelegate() {
    // No edit is lost with the object: the saves on their way are written
    // and reported while everything they report to is still here, and so
    // are the preferences' writes.
    flushSaves();
    defaults().flush();
    // Queued work checks lifetime() before it touches the object; a step
    // already running on the action queue is waited for, so nothing it uses
    // (senders, beacon, clients) is freed under it. The parts are taken
    // apart after this, the cue engine and the shared state last.
    endLifetime();
    if (actionQueue) actionQueue->sync([] {});
    ifaceCheckTimer.reset();
    activityTimer.reset();
    dropStagedBuild();  // a window being made behind this one
    delete window.data();
    // And what a rebuild had still to finish: the window it replaced, the
    // Settings tab it was making.
    for (const auto& replaced : replacedWindows) delete replaced.data();
    replacedWindows.clear();
    dropSettingsViewParts();
    if (instanceLockFD >= 0) ::close(instanceLockFD);
    // The last turn's lines are written before the file closes.
    flushLog();
    if (logHandle >= 0) ::close(logHandle);
}

void AppDelegate::showBannerInputs(BannerChoice::Inputs& in) const {
    in.hasFile = docURL.has_value();
    in.showIsEmpty = doc.entries.empty() && knownAliasNames().empty();
    in.saveFailure = saveFailure;
    in.saveFailureFile = saveFailureFile;
}
