/*
 * Runs the built program as an isolated child process and measures it through /proc and the files
 * it writes. A harness calls ownNetwork and makeHome before launch: the child inherits the network
 * namespace across fork, and launch opens its output file inside the home. The pid from launch
 * feeds rssMB, while longestTracedHold and logHas read under the same home. Failed setup checks
 * end the harness through fail.
 */
#include "ProgramFlood.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace programflood {

namespace fs = std::filesystem;

void fail(const std::string& harness, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", harness.c_str(), why.c_str());
    std::exit(1);
}

std::filesystem::path builtProgram(const std::string& harness) {
    // The executable's own folder and the one above it are stripped, so build/x/bench/flood leads
    // to build/x/src/parlane. The path comes from the running process, so the working directory
    // does not matter.
    const auto program = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "parlane";
    if (!std::filesystem::exists(program)) fail(harness, program.string() + " is not built");
    return program;
}

void ownNetwork(const std::string& harness) {
    if (::geteuid() != 0) fail(harness, "needs root: a network namespace of its own");
    if (::unshare(CLONE_NEWNET) != 0) fail(harness, std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno));
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq req{};
    std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
    if (::ioctl(fd, SIOCGIFFLAGS, &req) != 0) fail(harness, "cannot read lo");
    // The flags read above are kept and only IFF_UP is added, because SIOCSIFFLAGS writes the
    // whole set.
    req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
    if (::ioctl(fd, SIOCSIFFLAGS, &req) != 0) fail(harness, "cannot bring lo up");
    ::close(fd);
}

void makeHome(const fs::path& home) {
    for (auto sub : {"config", "state", "data", "cache", "runtime"}) fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
}

pid_t launch(const std::string& harness, const fs::path& program, const fs::path& home, int holdTraceMs) {
    const pid_t pid = ::fork();
    if (pid < 0) fail(harness, "fork");
    if (pid > 0) return pid;
    ::setenv("HOME", home.c_str(), 1);
    const std::pair<const char*, const char*> dirs[] = {{"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"},
                                                        {"XDG_DATA_HOME", "data"},     {"XDG_CACHE_HOME", "cache"},
                                                        {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [key, sub] : dirs) ::setenv(key, (home / sub).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("PARLANE_HOLD_TRACE_MS", std::to_string(holdTraceMs).c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // O_TRUNC empties the file at each launch, so a read offset kept from an earlier run must go
    // back to 0. The copies made by dup2 lack O_CLOEXEC and survive the exec.
    const int out = ::open((home / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied from
    // the harness.
    _exit(127);
}

double rssMB(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    // No VmRSS line, as when the process is gone, reads as 0; a line of 204800 kB gives 200.
    return 0;
}

double longestTracedHold(const fs::path& home, std::streamoff& from) {
    std::ifstream f(home / "output.txt");
    f.seekg(from);
    double longest = 0;
    const std::string word = "main thread held ";
    for (std::string line; std::getline(f, line);) {
        if (f.eof()) break;  // a line still being written: read next time
        // The newline that getline dropped counts too: a line of 23 characters moves from by 24.
        from += static_cast<std::streamoff>(line.size()) + 1;
        if (line.rfind(word, 0) == 0) longest = std::max(longest, std::atof(line.c_str() + word.size()));
    }
    return longest;
}

bool logHas(const fs::path& home, const std::string& part) {
    std::error_code ec;
    if (!fs::exists(home / "state" / "Parlane" / "logs", ec)) return false;
    for (const auto& e : fs::directory_iterator(home / "state" / "Parlane" / "logs", ec)) {
        std::ifstream f(e.path());
        std::stringstream text;
        text << f.rdbuf();
        if (text.str().find(part) != std::string::npos) return true;
    }
    return false;
}

}  // namespace programflood
