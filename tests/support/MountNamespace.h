#pragma once
// A thread with a mount namespace of its own, for tests that need the file
// system to refuse something even to root (a read-only folder) or to lack
// something this machine has (/dev/snd): the mounts made there are seen by
// that thread alone and vanish with it. Needs root, which the test command
// has; without it the set-up fails with the reason, it does not skip.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// What to mount on the namespace's thread before the test's code runs there.
struct Mounts {
    std::vector<std::filesystem::path> readOnly;  // bound onto themselves, read-only
    std::vector<std::filesystem::path> emptied;   // covered by an empty tmpfs (must be folders)
};

// Runs f on a new thread in a private mount namespace with `mounts` made,
// and waits for it. Empty when f ran, else why the namespace or a mount
// could not be made (f did not run).
std::string inMountNamespace(const Mounts& mounts, const std::function<void()>& f);

// A small tmpfs of `size` bytes over `folder`, in a mount namespace of its
// own held by a waiting thread until this goes. No other thread sees the
// mount at `folder`, but every thread of the process reaches it through
// path(), by way of the holding thread's root: code that must run on the
// main thread (the application object) writes there while the machine's own
// file systems stay as they are. Needs root, as above.
class HeldTmpfs {
public:
    // A read-only one stays empty: nothing, not even root, writes there.
    HeldTmpfs(const std::filesystem::path& folder, std::size_t size, bool readOnly = false);
    ~HeldTmpfs();
    HeldTmpfs(const HeldTmpfs&) = delete;
    HeldTmpfs& operator=(const HeldTmpfs&) = delete;
    // Empty when the tmpfs is mounted, else why not.
    const std::string& error() const;
    // The tmpfs, as every thread reaches it.
    std::filesystem::path path() const;

private:
    struct Holder;
    std::unique_ptr<Holder> holder_;
};

}  // namespace testsupport
