#pragma once
// A program started inside a network namespace a test made (the sockets it
// opens live there), optionally as another user, with its output going to a
// file. Stopped and reaped with the object.
#include "support/NetnsThread.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

class NetnsProcess {
public:
    struct Options {
        std::vector<std::string> argv;            // argv[0] is the program's path
        std::filesystem::path output;             // stdout and stderr, appended; /dev/null when empty
        std::optional<std::string> user;          // run as this user (its own group, no others)
    };

    NetnsProcess() = default;
    ~NetnsProcess();
    NetnsProcess(const NetnsProcess&) = delete;
    NetnsProcess& operator=(const NetnsProcess&) = delete;

    // Starts the program from the namespace's thread. False (with the reason
    // in error()) when the user is unknown or the program cannot be started.
    bool start(NetnsThread& ns, const Options& options);
    bool running();
    // SIGTERM, then SIGKILL when it has not ended within `grace`. Returns the
    // exit status as waitpid gives it, or nothing when it was not running.
    std::optional<int> stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }

private:
    pid_t pid_ = -1;
    std::string error_;
};

// Runs a command line inside the namespace through the shell and returns
// what it printed on stdout, or nothing when it did not exit with 0.
std::optional<std::string> netnsOutput(NetnsThread& ns, const std::string& command);

// Two ends of a veth pair, `mine` in `a` with net.1/24 and `theirs` in `b`
// with net.2/24 (`net` is the first three parts of an IPv4 address), both
// with their subnet's broadcast address and up. Each end also gets the IPv6
// address fd00:<tag>::1 or ::2/64 (no duplicate detection, so it can be used
// at once), where tag is the third part of `net`.
bool vethPair(NetnsThread& a, const std::string& mine, NetnsThread& b, const std::string& theirs,
              const std::string& net);
