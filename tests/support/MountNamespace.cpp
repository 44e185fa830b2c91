/*
 * Makes mounts on threads that have a mount namespace of their own. inMountNamespace runs a
 * function on such a thread and joins it, while HeldTmpfs keeps its thread waiting so that the
 * mount lasts. The HeldTmpfs constructor returns only after the thread has stored its error and
 * thread id, and neither changes later, so error() and path() read them without the lock.
 */
#include "support/MountNamespace.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace {

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// Stops at the first failure; mounts made before it go away with the thread's namespace.
std::string makeMounts(const Mounts& mounts) {
    // unshare(CLONE_NEWNS) applies to this thread alone (it gets its own
    // file-system attributes with it).
    if (::unshare(CLONE_NEWNS) != 0) return failure("unshare(CLONE_NEWNS)");
    // Nothing mounted here may reach the machine's own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failure("make / private");
    for (const auto& p : mounts.readOnly) {
        if (::mount(p.c_str(), p.c_str(), nullptr, MS_BIND, nullptr) != 0) return failure("bind " + p.string());
        // A bind mount ignores MS_RDONLY when it is first made, so a second call remounts it
        // read-only.
        if (::mount(nullptr, p.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return failure("make " + p.string() + " read-only");
    }
    for (const auto& p : mounts.emptied) {
        if (::mount("none", p.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            return failure("cover " + p.string());
    }
    return {};
}

}  // namespace

std::string inMountNamespace(const Mounts& mounts, const std::function<void()>& f) {
    std::string error;
    std::thread t([&] {
        error = makeMounts(mounts);
        if (error.empty()) f();
    });
    t.join();
    return error;
}

struct HeldTmpfs::Holder {
    std::filesystem::path folder;
    std::mutex lock;
    std::condition_variable changed;
    bool ready = false;
    bool release = false;
    std::string error;
    long tid = 0;
    std::thread thread;
};

HeldTmpfs::HeldTmpfs(const std::filesystem::path& folder, std::size_t size, bool readOnly)
    : holder_(std::make_unique<Holder>()) {
    Holder& h = *holder_;
    h.folder = folder;
    // The thread keeps a reference to the Holder, which stays valid because the destructor joins
    // before the Holder is freed.
    h.thread = std::thread([&h, size, readOnly] {
        std::string error = makeMounts({});
        if (error.empty() &&
            ::mount("none", h.folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0UL),
                    ("size=" + std::to_string(size)).c_str()) != 0)
            error = failure("mount a tmpfs on " + h.folder.string());
        std::unique_lock hold(h.lock);
        h.error = error;
        h.tid = static_cast<long>(::syscall(SYS_gettid));
        h.ready = true;
        h.changed.notify_all();
        // The mount lives as long as this thread: it waits to be let go.
        h.changed.wait(hold, [&h] { return h.release; });
    });
    std::unique_lock hold(h.lock);
    h.changed.wait(hold, [&h] { return h.ready; });
}

HeldTmpfs::~HeldTmpfs() {
    {
        // Set under the lock, so the thread cannot miss the change between testing release and
        // going to sleep.
        std::lock_guard hold(holder_->lock);
        holder_->release = true;
    }
    holder_->changed.notify_all();
    holder_->thread.join();
}

const std::string& HeldTmpfs::error() const { return holder_->error; }

// relative_path() drops the leading slash, as joining an absolute path would replace everything
// before it: /srv/x held by thread 42 becomes /proc/self/task/42/root/srv/x.
std::filesystem::path HeldTmpfs::path() const {
    return std::filesystem::path("/proc/self/task") / std::to_string(holder_->tid) / "root" /
           holder_->folder.relative_path();
}

}  // namespace testsupport
