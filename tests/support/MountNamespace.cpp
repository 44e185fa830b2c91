#include "support/MountNamespace.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <sched.h>
#include <sys/mount.h>

namespace testsupport {

namespace {

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string makeMounts(const Mounts& mounts) {
    // unshare(CLONE_NEWNS) applies to this thread alone (it gets its own
    // file-system attributes with it).
    if (::unshare(CLONE_NEWNS) != 0) return failure("unshare(CLONE_NEWNS)");
    // Nothing mounted here may reach the machine's own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failure("make / private");
    for (const auto& p : mounts.readOnly) {
        if (::mount(p.c_str(), p.c_str(), nullptr, MS_BIND, nullptr) != 0) return failure("bind " + p.string());
        if (::mount(nullptr, p.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return failure("make " + p.string() + " read-only");
    }
    for (const auto& p : mounts.emptied) {
        if (::mount("none", p.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            return failure("cover " + p.string());
    }
    return {};
}

} // namespace

std::string inMountNamespace(const Mounts& mounts, const std::function<void()>& f) {
    std::string error;
    std::thread t([&] {
        error = makeMounts(mounts);
        if (error.empty()) f();
    });
    t.join();
    return error;
}

} // namespace testsupport
