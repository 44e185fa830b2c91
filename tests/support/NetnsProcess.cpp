/*
 * Starts a program in a network namespace by forking on that namespace's thread, then watches and
 * ends it by its process id. start learns through a pipe whether exec worked, and pid_ is above
 * zero only while a child is still to be reaped. running and stop both reap, and whichever does so
 * first clears pid_. The free functions below use the same namespace threads to capture a
 * command's output and to link two namespaces.
 */
#include "support/NetnsProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

NetnsProcess::~NetnsProcess() { stop(); }

bool NetnsProcess::start(NetnsThread& ns, const Options& options) {
    // An object holds one child at a time, so a second start ends the first program before
    // launching another.
    if (pid_ > 0) stop();
    error_.clear();
    if (options.argv.empty()) {
        error_ = "no program given";
        return false;
    }
    // Everything the child needs is made before fork: between fork and exec
    // only async-signal-safe calls may run.
    uid_t uid = 0;
    gid_t gid = 0;
    const bool switchUser = options.user.has_value();
    if (switchUser) {
        const passwd* pw = ::getpwnam(options.user->c_str());
        if (!pw) {
            error_ = "no user named " + *options.user + " on this machine (scripts/deps.sh makes it)";
            return false;
        }
        // Copied out because getpwnam's record is static storage that a later call may overwrite.
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    std::vector<char*> argv;
    // The pointers lead into options.argv, which outlives the fork; execv does not write through
    // them.
    for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string out = options.output.empty() ? "/dev/null" : options.output.string();

    // Close-on-exec makes this pipe tell success from failure: a working execv closes the child's
    // end and the parent reads end of file, while a failed one leaves the child to write its
    // errno.
    int execError[2];
    if (::pipe2(execError, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    pid_t child = -1;
    // Forked from the namespace's thread, the child lives in its namespace.
    ns.run([&] {
        child = ::fork();
        if (child != 0) return;
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int nul = ::open("/dev/null", O_RDONLY);
        if (fd < 0 || nul < 0) ::_exit(126);
        ::dup2(nul, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::setpgid(0, 0);
        if (switchUser) {
            // The order matters: groups and gid are changed while the process still has the right
            // to do so, which setuid gives up.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
                const int e = errno;
                (void)!::write(execError[1], &e, sizeof e);
                ::_exit(126);
            }
        }
        // Set after the change of user, which clears it: the program ends
        // with the thread (and namespace) that started it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::execv(argv[0], argv.data());
        // Reached only when execv failed, since on success it does not return.
        const int e = errno;
        (void)!::write(execError[1], &e, sizeof e);
        ::_exit(127);
    });
    ::close(execError[1]);
    if (child < 0) {
        ::close(execError[0]);
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    int childErrno = 0;
    // Blocks until the child has run exec or exited. The parent's write end must be closed before
    // this, or end of file would never come.
    const ssize_t n = ::read(execError[0], &childErrno, sizeof childErrno);
    ::close(execError[0]);
    if (n == sizeof childErrno) {
        ::waitpid(child, nullptr, 0);
        error_ = options.argv[0] + " could not start: " + std::strerror(childErrno);
        return false;
    }
    pid_ = child;
    return true;
}

bool NetnsProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    // The child is now reaped and its number may be given to another process, so pid_ is cleared
    // to keep stop from signalling a stranger. The status is dropped here, and a later stop
    // returns nothing.
    if (r == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

std::optional<int> NetnsProcess::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return std::nullopt;
    ::kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + grace;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || r < 0) break;
        // SIGKILL cannot be caught or ignored, so the wait after it may block without a time limit
        // of its own.
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
    return status;
}

std::optional<std::string> netnsOutput(NetnsThread& ns, const std::string& command) {
    std::optional<std::string> result;
    ns.run([&] {
        FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
        if (!p) return;
        std::string text;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
        const int status = ::pclose(p);
        // A command that succeeds without printing gives an empty string, which differs from
        // nothing.
        if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) result = std::move(text);
    });
    return result;
}

bool vethPair(NetnsThread& a, const std::string& mine, NetnsThread& b, const std::string& theirs,
              const std::string& net) {
    const std::string tag = net.substr(net.rfind('.') + 1);
    // The far end is created straight in b's namespace, named by b's thread id, so b must have
    // started. The chain stops at the first command that fails and leaves the earlier steps in
    // place.
    return a.sh("ip link add " + mine + " type veth peer name " + theirs + " netns " + std::to_string(b.tid())) &&
           a.sh("ip addr add " + net + ".1/24 brd + dev " + mine) &&
           a.sh("ip -6 addr add fd00:" + tag + "::1/64 nodad dev " + mine) && a.sh("ip link set " + mine + " up") &&
           b.sh("ip addr add " + net + ".2/24 brd + dev " + theirs) &&
           b.sh("ip -6 addr add fd00:" + tag + "::2/64 nodad dev " + theirs) &&
           b.sh("ip link set " + theirs + " up");
}
