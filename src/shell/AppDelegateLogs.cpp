// The session log: every monitor row and a few other lines, one file per
// launch, so a show can be reconstructed afterwards.
#include "shell/AppDelegate.h"
#include "shell/SessionLogs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace fs = std::filesystem;

namespace {
// Each line's time prefix: "[", 23 characters of time, "] ". The line feed
// is not counted.
constexpr long long kPrefixBytes = 26;
// The newest session log files the folder keeps at launch.
constexpr int kLogsKept = 40;

// Prunes the folder to `keep` of this program's log files, the launches
// holding the most parts giving up their oldest first. Files of other
// programs in the folder are never recognised, so never touched. A folder
// that cannot be listed, or a file that cannot be deleted, is left as it
// is; the answer holds only what went.
SessionLogs::Pruning pruneLogFolder(const fs::path& dir, int keep) {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".log") names.push_back(it->path().filename().string());
    }
    if (ec) return {};
    auto pruned = SessionLogs::prune(names, keep);
    std::vector<std::string> went;
    for (const auto& n : pruned.doomed) {
        if (fs::remove(dir / n, ec)) {
            went.push_back(n);
            continue;
        }
        const auto stamp = SessionLogs::key(n)->stamp;
        for (auto& l : pruned.launches) {
            if (l.stamp != stamp) continue;
            if (l.gone-- == l.held) ++pruned.launchesKept;
        }
    }
    pruned.doomed = std::move(went);
    std::erase_if(pruned.launches, [](const auto& l) { return l.gone == 0; });
    return pruned;
}

} // namespace

fs::path AppDelegate::logDirURL() const {
    if (logDirOverride) return *logDirOverride;
    fs::path base;
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = fs::path(h) / ".local" / "state";
    else base = fs::temp_directory_path();
    return base / "Parlane" / "logs";
}

fs::path AppDelegate::newLogURL(int part) const {
    std::string name = "parlane " + platform::formatLocal(launchedAtWall, "%Y-%m-%d %H%M%S");
    if (part > 0) name += " part" + std::to_string(part + 1);
    return logDirURL() / (name + ".log");
}

void AppDelegate::setupLog() {
    std::error_code ec;
    fs::create_directories(logDirURL(), ec);  // a failure shows when the file won't open
    // Said by reportLogState() with the launch's other findings, in this
    // launch's own file, where whoever misses an older log looks first.
    logPrunedRow = pruneLogs().row();
    logParts = SessionLogs::LaunchParts(kLaunchPartsKept);
    logParts.began(0, platform::wallNow());
    beginLogFile(newLogURL(0));
}

// Older launches' files go only here, before this launch's first file: a
// launch that logs a flood never takes the logs of the shows before it, and
// at the next launch its many parts give way before any other launch's.
SessionLogs::Pruning AppDelegate::pruneLogs() { return pruneLogFolder(logDirURL(), kLogsKept); }

void AppDelegate::dropOldLaunchParts() {
    const auto beyond = logParts.began(logRollIndex, platform::wallNow());
    if (beyond.empty()) return;
    // Only this launch's own files, by name: no folder listed. Deleting is
    // disk work, done away from the main thread; what went is said back on
    // the main queue, once the deletions asked so far are all done, so a
    // burst of rolls makes one row.
    std::vector<fs::path> files;
    for (const auto& part : beyond) files.push_back(newLogURL(part.index));
    ++logPartsDeleting;
    backgroundQueue().async([this, alive = lifetime(), beyond, files = std::move(files)] {
        std::vector<SessionLogs::LaunchParts::Part> went;
        for (std::size_t i = 0; i < files.size(); ++i) {
            std::error_code ec;
            if (fs::remove(files[i], ec)) went.push_back(beyond[i]);
        }
        platform::DispatchQueue::main()->async([this, alive, went = std::move(went)] {
            if (alive.expired()) return;
            for (const auto& part : went) logParts.deleted(part);
            if (--logPartsDeleting > 0 || went.empty()) return;
            // Its own line never starts another part.
            logRolling = true;
            addRow("—", "system", logParts.goneRow());
            logRolling = false;
        });
    });
}

void AppDelegate::reportLogState() {
    if (!logPrunedRow.empty()) addRow("—", "system", std::exchange(logPrunedRow, {}));
    if (!logOpenError) return;
    addRow("—", "FAULT", "the session log file could not be opened, so nothing is being written to disk — " + *logOpenError);
    logFaultSaid = true;
}

void AppDelegate::noteLogState(const std::optional<std::string>& failure) {
    if (failure.has_value() == logFaultSaid) return;
    logFaultSaid = failure.has_value();
    const std::string folder = logDirURL().string();
    std::string proto = failure ? "FAULT" : "system";
    std::string text = failure ? "the session log could not be written, so lines are not being kept on disk — " +
                                     folder + ": " + *failure
                               : "resolved: the session log is being written to " + folder + " again";
    // The row comes after the line being written, in the Monitor as in the
    // file, and its own line is written as any other.
    platform::DispatchQueue::main()->async([this, alive = lifetime(), proto, text] {
        if (!alive.expired()) addRow("—", proto, text);
    });
}

void AppDelegate::beginLogFile(const fs::path& url) {
    int fd = ::open(url.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (logHandle >= 0) ::close(logHandle);
        logHandle = fd;
        logOpenError.reset();
        logLineCut = false;
    } else {
        int e = errno;
        if (logHandle >= 0) ::close(logHandle);
        logHandle = -1;
        logOpenError = url.filename().string() + ": " + std::strerror(e);
    }
    currentLogURL = url;
}

void AppDelegate::log(const std::string& text) {
    if (logHandle >= 0) {
        // Stamped now, written at the end of this main-loop turn with the
        // turn's other lines: a fade over hundreds of universes logs
        // thousands of rows a second, and one write each held the main
        // thread in the kernel.
        // Appended piece by piece: no line is made apart and copied in.
        logPending += '[';
        logPending += platform::formatLocalMillis(platform::wallNow());
        logPending += "] ";
        logPending += text;
        logPending += '\n';
        if (!logFlushQueued) {
            logFlushQueued = true;
            platform::DispatchQueue::main()->async([this, alive = lifetime()] {
                if (!alive.expired()) flushLog();
            });
        }
    }
    logBytes += static_cast<long long>(text.size()) + kPrefixBytes;
    if (logBytes > logRollBytes && !logRolling) {
        // The lines counted so far belong to the part they were counted in.
        flushLog();
        logBytes = 0;
        ++logRollIndex;
        // The folder is made again if it went while the program ran.
        std::error_code ec;
        fs::create_directories(logDirURL(), ec);
        beginLogFile(newLogURL(logRollIndex));
        if (logOpenError) noteLogState(logOpenError);
        dropOldLaunchParts();
    }
}

void AppDelegate::flushLog() {
    logFlushQueued = false;
    if (logHandle < 0) logPending.clear();
    if (logPending.empty()) return;
    // A line cut short by a full disk is ended before the next one.
    std::string lines = std::exchange(logPending, {});
    if (logLineCut) lines.insert(0, "\n");
    const char* p = lines.data();
    std::size_t left = lines.size();
    std::optional<std::string> failure;
    while (left > 0) {
        ssize_t n = ::write(logHandle, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full or vanished disk must not stop the show: the lines are
            // dropped, and the operator is told once.
            failure = std::strerror(n < 0 ? errno : ENOSPC);
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (left < lines.size()) logLineCut = lines[lines.size() - left - 1] != '\n';
    noteLogState(failure);
}

void AppDelegate::openLogFolder() {
    flushLog();
    // Linux file managers have no portable "reveal this file"; the folder that
    // holds it is the nearest equivalent.
    openFolderOrFile(logDirURL());
}

void AppDelegate::openLogFile() {
    // The file opens with every line the Monitor shows.
    flushLog();
    openFolderOrFile(currentLogURL ? *currentLogURL : logDirURL());
}
