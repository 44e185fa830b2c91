/*
 * Runs a Python sACN sender as a child process and drives it over two pipes, one to its stdin and
 * one from its stdout. The constructor spawns it, say() writes a command line and reads until the
 * matching "ok" line arrives, and the destructor closes the child's stdin, drains its output and
 * reaps it.
 */
#include "support/SacnDesk.h"

#include "support/LibloTools.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace testsupport {

SacnDesk::SacnDesk(int universe, const std::string& name, int priority, std::chrono::milliseconds every) {
    int toDesk[2];
    int fromDesk[2];
    if (::pipe2(toDesk, O_CLOEXEC) != 0) return;
    if (::pipe2(fromDesk, O_CLOEXEC) != 0) {
        ::close(toDesk[0]);
        ::close(toDesk[1]);
        return;
    }
    // The dup2 copies lose close-on-exec, so the child keeps just its stdin and stdout; a leaked
    // copy of toDesk[1] would keep it from seeing end of input.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, toDesk[0], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, fromDesk[1], STDOUT_FILENO);
    std::vector<std::string> args{"python3",  std::string(PARLANE_PEERS) + "/sacn_sender.py", std::to_string(universe),
                                  "--name",   name,
                                  "--priority", std::to_string(priority),
                                  "--every-ms", std::to_string(every.count())};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A failed spawn leaves the pid unspecified, hence the reset to -1, on which say() gives up at
    // once.
    if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(toDesk[0]);
    ::close(fromDesk[1]);
    in_ = toDesk[1];
    out_ = fromDesk[0];
}

SacnDesk::~SacnDesk() {
    if (in_ >= 0) ::close(in_);  // end of input: the desk quits
    if (pid_ > 0) {
        pollfd p{out_, POLLIN, 0};
        // Whatever it still says is read away; a desk that does not end
        // is stopped.
        for (char chunk[256]; ::poll(&p, 1, 2000) == 1 && ::read(out_, chunk, sizeof chunk) > 0;) {}
        ::kill(pid_, SIGTERM);
        // An ended child keeps its pid until it is waited for, so the signal must come before
        // this.
        reap(pid_);
    }
    if (out_ >= 0) ::close(out_);
}

bool SacnDesk::say(const std::string& command, std::chrono::milliseconds within) {
    if (pid_ <= 0) return false;
    const std::string line = command + "\n";
    if (::write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    // The whole command is echoed: "level 5 200" waits for "ok level 5 200".
    const std::string answer = "ok " + command + "\n";
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (const auto at = buffer_.find(answer); at != std::string::npos) {
            buffer_.erase(0, at + answer.size());
            return true;
        }
        // Recomputed each round, so partial reads share one time limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
        char chunk[256];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace testsupport
