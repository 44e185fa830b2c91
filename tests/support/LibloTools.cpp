/*
 * Runs command-line programs as child processes and hands back their exit status or their printed
 * lines. spawn and reap are the base: oscsend waits at once for its program to end, while Oscdump
 * keeps its program running behind a pipe and ends it in the destructor. Text read past one line
 * feed stays in the buffer and serves the next call of line.
 */
#include "support/LibloTools.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

pid_t spawn(std::vector<std::string> args, int stdoutFD) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (stdoutFD >= 0) ::posix_spawn_file_actions_adddup2(&actions, stdoutFD, STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns its error number instead of setting errno, and pid holds nothing usable
    // after a failure, so it is set back to -1.
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool oscsend(const std::string& url, const std::string& address, std::vector<std::string> typesAndArgs) {
    std::vector<std::string> args{"oscsend", url, address};
    args.insert(args.end(), typesAndArgs.begin(), typesAndArgs.end());
    const pid_t pid = spawn(std::move(args));
    return pid > 0 && reap(pid) == 0;
}

Oscdump::Oscdump(int port) {
    int fds[2];
    // Both ends close on exec, so the child keeps only the copy dup2 puts on its stdout.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = spawn({"oscdump", "-L", std::to_string(port)}, fds[1]);
    ::close(fds[1]);
    out_ = fds[0];
}

Oscdump::~Oscdump() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        reap(pid_);
    }
    if (out_ >= 0) ::close(out_);
}

std::optional<std::string> Oscdump::line(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        // The buffer is searched before the clock is read, so a line already received is returned
        // even when `within` is zero.
        const auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string l = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return l;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
        char chunk[512];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

} // namespace testsupport
