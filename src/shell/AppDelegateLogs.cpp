// The session log: every monitor row and a few other lines, one file per
// launch, so a show can be reconstructed afterwards.
#include "shell/AppDelegate.h"
#include "shell/SessionLogs.h"

#include <QDesktopServices>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Each line's time prefix: "[", 23 characters of time, "] ". The line feed
// is not counted.
constexpr long long kPrefixBytes = 26;
}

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
    pruneLogs();
    beginLogFile(newLogURL(0));
}

void AppDelegate::pruneLogs() {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(logDirURL(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".log") names.push_back(it->path().filename().string());
    }
    if (ec) return;
    for (const auto& n : SessionLogs::doomed(names, 40)) fs::remove(logDirURL() / n, ec);
}

void AppDelegate::beginLogFile(const fs::path& url) {
    int fd = ::open(url.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (logHandle >= 0) ::close(logHandle);
        logHandle = fd;
        logOpenError.reset();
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
        std::string line = "[" + platform::formatLocalMillis(platform::wallNow()) + "] " + text + "\n";
        const char* p = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            ssize_t n = ::write(logHandle, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A full or vanished disk must not stop the show: the line is
                // dropped, and the first such failure is kept for the operator.
                if (!logWriteError) logWriteError = std::strerror(errno);
                break;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    logBytes += static_cast<long long>(text.size()) + kPrefixBytes;
    if (logBytes > logRollBytes) {
        logBytes = 0;
        ++logRollIndex;
        beginLogFile(newLogURL(logRollIndex));
    }
}

void AppDelegate::openLogFolder() {
    auto folder = QUrl::fromLocalFile(QString::fromStdString(logDirURL().string()));
    // Linux file managers have no portable "reveal this file"; the folder that
    // holds it is the nearest equivalent.
    QDesktopServices::openUrl(folder);
}

void AppDelegate::openLogFile() {
    auto target = currentLogURL ? *currentLogURL : logDirURL();
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(target.string())));
}
