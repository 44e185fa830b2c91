#pragma once
// A thread with a mount namespace of its own, for tests that need the file
// system to refuse something even to root (a read-only folder) or to lack
// something this machine has (/dev/snd): the mounts made there are seen by
// that thread alone and vanish with it. Needs root, which the test command
// has; without it the set-up fails with the reason, it does not skip.
#include <filesystem>
#include <functional>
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

} // namespace testsupport
