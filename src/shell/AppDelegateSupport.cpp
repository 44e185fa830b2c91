// The support report: what the running program is doing, written to a file
// the operator can send, and shown to them in the file manager.
#include "shell/AppDelegate.h"

#include "devices/video/CameraClient.h"
#include "platform/Reveal.h"
#include "platform/UserDefaults.h"
#include "shell/BuildInfo.h"
#include "shell/SupportReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

namespace fs = std::filesystem;

// Gathers what the report needs from the delegate, so the text can be built without reaching back
// into its members. The closures for frame, level and levelExcuse are the exception: they capture
// this and look values up when called, so a snapshot must not outlive the delegate.
// supportReport() uses it up within one expression.
SupportReport::Snapshot AppDelegate::supportSnapshot(platform::WallTime now) const {
    SupportReport::Snapshot s;
    s.now = now;
    // Both clocks are recorded, here and for the launch below, because a time span taken from the
    // monotonic one is not upset when the wall clock is set during the run.
    s.nowMono = platform::monoNow();
    s.version = BuildInfo::shortVersion();
    s.build = BuildInfo::buildNumber();
    // applicationFilePath() needs an application object; without one the path keeps its initial
    // value.
    if (QCoreApplication::instance()) s.programPath = QCoreApplication::applicationFilePath().toStdString();
    s.system = (QSysInfo::prettyProductName() + ", kernel " + QSysInfo::kernelVersion()).toStdString();
    s.host = QSysInfo::machineHostName().toStdString();
    s.launchedAtWall = launchedAtWall;
    s.launchedAtMono = launchedAt;
    s.enabled = enabled;
    s.document = docURL;
    s.cues = doc.entries.size();
    s.saveFailure = saveFailure;
    s.missingIfaces = lastMissingIfaces;
    s.silenced = lastSilenced;
    s.silentSlots = dmxSilentSlots;
    s.ifaces = knownIfaces;
    s.rules = machine.effectiveRules();
    s.presence = dmxRx.presence();  // one copy for the whole report
    s.dmxAliases = doc.settings.dmxAliases;
    s.slotInterfaces = machine.slotInterfaces;
    // Frames are fetched one by one on request, so a frame can be newer than the presence copy
    // taken above.
    s.frame = [this](const std::string& net, int universe, const std::string& iface) {
        return dmxRx.frame(net, universe, iface);
    };
    // A show with no camera or link list is reported as having empty ones.
    s.cameras = doc.settings.cameras.value_or(std::vector<CameraDef>{});
    s.cameraLinks = doc.settings.cameraLinks.value_or(std::vector<CameraLink>{});
    for (const auto& [name, client] : cameras) {
        // A name can be present with no client behind it; it gets no entry here.
        if (!client) continue;
        s.cameraClients[name] = {CameraClient::rawValue(client->state()), client->detail()};
    }
    // Only the ids of the overridden links are kept, not the levels they are held at.
    for (const auto& [id, level] : manualOverrides) s.manualLinks.insert(id);
    s.level = [this](const std::string& slot, std::int64_t channel) { return currentDMXLevel(slot, channel); };
    s.levelExcuse = [this](const std::string& slot) { return dmxLevelExcuse(slot); };
    s.logFile = currentLogURL;
    s.logOpenError = logOpenError;
    s.crashFolder = crashReportFolder;
    return s;
}

std::string AppDelegate::supportReport(platform::WallTime now) const {
    return SupportReport::text(supportSnapshot(now));
}

fs::path AppDelegate::supportReportFolder() {
    // Qt names the desktop folder (user-dirs.dirs, else ~/Desktop) whether
    // or not it is there.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    std::error_code ec;
    // With an error code passed in, is_directory() answers false instead of throwing, so a missing
    // or unreadable desktop falls through to the home folder.
    if (!desktop.isEmpty() && fs::is_directory(desktop.toStdString(), ec)) return desktop.toStdString();
    return QDir::homePath().toStdString();
}

void AppDelegate::collectSupportReport() {
    // The report's tail of the session log ends with the newest line.
    flushLog();
    const fs::path file = supportReportFolder() / SupportReport::fileName(platform::wallNow());
    // An empty string means the write succeeded; anything else is the reason it failed, which goes
    // into the row as it stands.
    const std::string failed = platform::writeFileAtomically(file, supportReport(platform::wallNow()));
    if (!failed.empty()) {
        addRow("\u2014", "FAULT", "could not write the support report to " + file.string() + " \u2014 " + failed);
        return;
    }
    addRow("\u2014", "system", "support report written to " + file.string());
    platform::revealFile(file, [this, alive = lifetime()](std::optional<platform::RevealFailure> failure) {
        // The answer may come after the delegate is gone, so alive is tested before any member is
        // touched. A failure here concerns only showing the file: the report is already written,
        // and the row above gives its path.
        if (alive.expired() || !failure) return;
        addRow("\u2014", "FAULT", "could not open " + failure->what + " \u2014 " + failure->reason);
    });
}
