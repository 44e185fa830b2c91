// Timed backups: after an edit, a dated byte copy of the show file goes into
// the folder beside it, at most one a minute, and the folder is pruned to the
// number of copies the show keeps. The copy runs on the background queue,
// except at quit, where it runs here and the process waits for it. Either
// way it first waits for the saves handed before it, which run on their own
// queue, so it copies a file holding every edit noted before it.
#include "shell/AppDelegate.h"

#include "shell/BackupFiles.h"
#include "ui/mainwindow/MonRow.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <variant>
#include <vector>

namespace fs = std::filesystem;

// Outside the file's anonymous namespace: the outbox below, a member of the
// application object, holds these.
namespace backupcopy {
struct BackupResult {
    bool ok = false;
    std::string text;  // the session-log line, or the description of the failure
};
} // namespace backupcopy
using backupcopy::BackupResult;

namespace {

std::string errnoText(int e) { return std::system_category().message(e); }

// Copies every byte of one descriptor to another.
int copyBytes(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        const char* p = buffer;
        auto left = static_cast<std::size_t>(got);
        while (left > 0) {
            ssize_t put = ::write(to, p, left);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return errno;
            p += put;
            left -= static_cast<std::size_t>(put);
        }
    }
}

// Gives the finished copy its name without ever replacing a file of that
// name: 0 when placed, EEXIST when the name is taken, else the failure.
// File systems without an atomic no-replace rename (FAT on a USB stick)
// fall back to a hard link, and where even that is missing, to a check
// before a plain rename.
int placeWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int e = errno;
    if (e != EINVAL && e != ENOSYS && e != ENOTSUP) return e;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    e = errno;
    if (e != EPERM && e != ENOTSUP && e != EMLINK) return e;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The hidden name a copy is written under where the folder's file system
// cannot make a file without a name: no listing counts it as a copy.
std::string temporaryPrefix(const fs::path& document) { return "." + BackupFiles::baseName(document) + " backup."; }

// Copies the document into an open file and syncs it.
std::optional<std::string> fillCopy(const fs::path& document, int out) {
    int in = ::open(document.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return "couldn't read " + document.filename().string() + ": " + errnoText(errno);
    int e = copyBytes(in, out);
    ::close(in);
    if (e == 0 && ::fsync(out) != 0) e = errno;
    if (e != 0) return "couldn't copy " + document.filename().string() + ": " + errnoText(e);
    return std::nullopt;
}

// The copy, written and synced where it cannot yet be seen: a file without
// a name, which a kill or a power cut takes with it, else a hidden
// temporary file. Placed under its own name afterwards.
struct Unplaced {
    int fd = -1;         // the unnamed file, when the folder could make one
    fs::path temporary;  // else the hidden temporary file
};

std::variant<Unplaced, std::string> copyUnplaced(const fs::path& document, const fs::path& dir) {
    // The file without a name is given one through its entry in /proc.
    const bool canName = ::access("/proc/self/fd", X_OK) == 0;
    int fd = canName ? ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644) : -1;
    if (fd >= 0) {
        ::fchmod(fd, 0644);
        if (auto failed = fillCopy(document, fd)) {
            ::close(fd);
            return *failed;
        }
        return Unplaced{fd, {}};
    }
    int e = errno;
    if (canName && e != EOPNOTSUPP && e != EISDIR && e != EINVAL)
        return "couldn't write in " + dir.filename().string() + ": " + errnoText(e);

    std::string tmpl = (dir / (temporaryPrefix(document) + "XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int out = ::mkostemp(name.data(), O_CLOEXEC);
    if (out < 0) return "couldn't write in " + dir.filename().string() + ": " + errnoText(errno);
    fs::path temporary(name.data());
    auto failed = fillCopy(document, out);
    if (::close(out) != 0 && !failed)
        failed = "couldn't copy " + document.filename().string() + ": " + errnoText(errno);
    if (failed) {
        ::unlink(temporary.c_str());
        return *failed;
    }
    ::chmod(temporary.c_str(), 0644);
    return Unplaced{-1, temporary};
}

// Gives the copy its name, never replacing a file of that name: 0 when
// placed, EEXIST when the name is taken, else the failure. Linking a file
// without a name to a name fails on a name that exists.
int place(const Unplaced& copy, const fs::path& to) {
    if (copy.fd < 0) return placeWithoutReplacing(copy.temporary, to);
    const std::string self = "/proc/self/fd/" + std::to_string(copy.fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void discard(const Unplaced& copy) {
    if (copy.fd >= 0) ::close(copy.fd);
    else ::unlink(copy.temporary.c_str());
}

// A new name in the folder is kept through a power cut only once the folder
// itself is synced.
void syncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The copy job. Touches no application state: it gets the document's path
// and the number of copies to keep as values.
BackupResult copyBackup(const fs::path& document, std::int64_t keep) {
    const std::string base = BackupFiles::baseName(document);
    const fs::path dir = BackupFiles::folder(document);
    const std::string stamp = BackupFiles::stamp(platform::wallNow());

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return {false, "couldn't create the folder " + dir.filename().string() + ": " + ec.message()};

    auto copied = copyUnplaced(document, dir);
    if (auto* failure = std::get_if<std::string>(&copied)) return {false, *failure};
    const Unplaced copy = std::get<Unplaced>(copied);

    // A copy in the same second as an earlier one takes the next free
    // sequence number of that second.
    std::string placed;
    int e = EEXIST;
    for (int sequence = 1; sequence <= BackupFiles::maxSequence && e == EEXIST; ++sequence) {
        placed = BackupFiles::fileName(base, stamp, sequence);
        e = place(copy, dir / placed);
    }
    discard(copy);
    if (e != 0) return {false, "couldn't name the copy " + placed + ": " + errnoText(e)};
    // The new copy is on disk before any older one is pruned.
    syncFolder(dir);

    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() != fs::file_type::regular) continue;
        std::string name = it->path().filename().string();
        // A hidden copy left by a copy job that was cut short (the program
        // killed) is never a whole copy: it goes. Only one job at a time
        // works in the folder, and this one's copy has its name by now.
        if (name.rfind(temporaryPrefix(document), 0) == 0 && name.size() == temporaryPrefix(document).size() + 6) {
            std::error_code sameError, removeError;
            if (!fs::equivalent(it->path(), document, sameError)) fs::remove(it->path(), removeError);
            continue;
        }
        names.push_back(std::move(name));
    }
    if (ec) return {false, "couldn't list the folder " + dir.filename().string() + ": " + ec.message()};

    auto pruning = BackupFiles::prune(base, names, keep);
    for (const auto& doomed : pruning.doomed) {
        // Never the show itself, whatever the folder turns out to be.
        std::error_code sameError;
        if (fs::equivalent(dir / doomed, document, sameError)) continue;
        std::error_code removeError;
        fs::remove(dir / doomed, removeError);  // a failed deletion is skipped
    }
    auto kept = std::min<std::int64_t>(keep, static_cast<std::int64_t>(pruning.listed));
    return {true, "backup written: " + placed + " (keeping " + std::to_string(kept) + ")"};
}

} // namespace

struct AppDelegate::BackupOutbox {
    std::mutex lock;
    std::vector<BackupResult> results;
};

platform::DispatchQueue& AppDelegate::backgroundQueue() {
    if (!backgroundWork) backgroundWork = platform::DispatchQueue::create("parlane.background");
    return *backgroundWork;
}

void AppDelegate::noteBackupNeeded() {
    if (!doc.settings.effBackupsEnabled()) return;
    if (!docURL) return;
    backupDirty = true;
    const auto now = platform::monoNow();
    const bool longAgo = lastBackupAt == platform::distantPastMono() || now - lastBackupAt >= backupGap;
    if (longAgo) {
        writeBackup(false);
        return;
    }
    if (backupTimer) return;
    auto wait = backupGap - (now - lastBackupAt);
    // One shot: the handler cancels its own timer before anything else.
    backupTimer = platform::DispatchQueue::main()->repeating(
        wait,
        [this, alive = lifetime()] {
            if (alive.expired()) return;
            backupTimer.reset();
            writeBackup(false);
        },
        wait);
}

void AppDelegate::writeBackup(bool synchronously) {
    if (!backupDirty) return;
    if (!docURL) return;
    backupDirty = false;
    lastBackupAt = platform::monoNow();
    const std::int64_t keep = BackupFiles::effKeep(doc.settings.backupKeep);
    const fs::path document = *docURL;
    if (!backupOutbox) backupOutbox = std::make_shared<BackupOutbox>();
    // The saves' queue is only waited on here, never the other way round:
    // a save never waits for a copy.
    auto savesWritten = [saves = saveWork] {
        if (saves) saves->sync([] {});
    };

    if (synchronously) {
        // A copy still running goes first, so one job at a time prunes.
        finishBackups();
        savesWritten();
        std::lock_guard hold(backupOutbox->lock);
        backupOutbox->results.push_back(copyBackup(document, keep));
    } else {
        backgroundQueue().async([this, alive = lifetime(), outbox = backupOutbox, document, keep, savesWritten] {
            savesWritten();
            auto result = copyBackup(document, keep);
            {
                std::lock_guard hold(outbox->lock);
                outbox->results.push_back(std::move(result));
            }
            platform::DispatchQueue::main()->async([this, alive] {
                if (!alive.expired()) deliverBackupResults();
            });
        });
        return;
    }
    deliverBackupResults();
}

void AppDelegate::finishBackups() {
    if (backgroundWork) backgroundWork->sync([] {});
    deliverBackupResults();
}

void AppDelegate::deliverBackupResults() {
    if (!backupOutbox) return;
    std::vector<BackupResult> results;
    {
        std::lock_guard hold(backupOutbox->lock);
        results.swap(backupOutbox->results);
    }
    for (const auto& r : results) {
        if (r.ok) log(MonitorText::escapeControls(r.text));
        else addRow("\u2014", "FAULT", "backup FAILED: " + r.text);
    }
}
