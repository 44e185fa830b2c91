/*
 * Runs a Python script as a fake TCP peer in a child process and records what it prints. The
 * constructor forks it, inside a network namespace if one is given, then waits for its "port"
 * line. A reader thread splits the child's stdout into lines_, and command(), the counters and
 * received() work from that list. The mutex m_ guards what the reader shares with callers, and cv_
 * wakes those waiting.
 */
#include "support/TcpFake.h"

#include "support/NetnsThread.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace testsupport {

TcpFake::TcpFake(Options options) {
    const std::string script = std::string(PARLANE_PEERS) + "/" + options.script;
    std::vector<std::string> argv{"/usr/bin/python3", "-u", script};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    // cargv points into argv's strings, so argv must stay unchanged until the fork; building both
    // beforehand also spares the child any allocation.
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    auto spawn = [&] {
        pid_ = ::fork();
        if (pid_ != 0) return;
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::setpgid(0, 0);
        // The fake ends with the thread that started it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    };
    // A forked child inherits the network namespace of the thread that forks it, so the fork
    // itself has to run there.
    if (options.ns)
        options.ns->run(spawn);
    else
        spawn();
    ::close(in[0]);
    ::close(out[1]);
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        ::close(in[1]);
        ::close(out[0]);
        return;
    }
    toChild_ = in[1];
    reader_ = std::thread([this, fd = out[0]] { readLoop(fd); });
    waitFor([this] {
        std::lock_guard l(m_);
        return port_ > 0 || !error_.empty();
    }, testsupport::patience);
    // The reader may still be setting port_ or error_, so both are read under the lock.
    std::lock_guard l(m_);
    if (port_ <= 0 && error_.empty()) error_ = options.script + " printed no port within 10 s";
}

TcpFake::~TcpFake() {
    if (toChild_ >= 0) ::close(toChild_);  // the fake ends when its stdin does
    if (pid_ > 0) {
        const auto until = std::chrono::steady_clock::now() + 3s;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            // Used as a short sleep between checks of the child, cut short when the reader
            // notifies.
            std::unique_lock l(m_);
            cv_.wait_for(l, 10ms);
        }
    }
    // Joined after the child is gone: the reader leaves its loop at end of file, which comes once
    // the write end of the pipe is closed everywhere.
    if (reader_.joinable()) reader_.join();
}

void TcpFake::readLoop(int fd) {
    std::string pending;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t at;
        // One read may hold several lines or part of one; an unfinished tail stays in pending for
        // the next read.
        while ((at = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, at);
            pending.erase(0, at + 1);
            std::lock_guard l(m_);
            // The first such line sets the port, "port 5000" giving 5000; it is kept in lines_
            // like the others.
            if (port_ == 0 && line.rfind("port ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
            lines_.push_back(std::move(line));
        }
        cv_.notify_all();
    }
    ::close(fd);
    std::lock_guard l(m_);
    if (port_ == 0 && error_.empty()) error_ = "the fake ended before it listened";
    cv_.notify_all();
}

bool TcpFake::command(const std::string& line, std::chrono::milliseconds timeout) {
    // The fake acknowledges with the first word alone: "drop 2" would wait for "ok drop".
    const std::string word = line.substr(0, line.find(' '));
    std::size_t seen;
    {
        std::lock_guard l(m_);
        // Counted before the write, so an earlier "ok" for the same word is not taken for this
        // answer.
        seen = lines_.size();
    }
    const std::string text = line + "\n";
    if (toChild_ < 0 || ::write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
    return waitFor([&] {
        std::lock_guard l(m_);
        for (std::size_t i = seen; i < lines_.size(); ++i)
            if (lines_[i] == "ok " + word) return true;
        return false;
    }, timeout);
}

std::vector<std::string> TcpFake::lines() const {
    std::lock_guard l(m_);
    return lines_;
}

int TcpFake::countOf(const std::string& prefix) const {
    std::lock_guard l(m_);
    int n = 0;
    for (const auto& line : lines_)
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}

int TcpFake::accepted() const { return countOf("accepted "); }
int TcpFake::closed() const { return countOf("closed "); }

std::string TcpFake::received(int k) const {
    std::lock_guard l(m_);
    std::string bytes;
    for (const auto& line : lines_) {
        if (line.rfind("recv ", 0) != 0) continue;
        // In "recv 2 4142" the connection number starts at index 5 and the hex after the next
        // space; the bytes are "AB". With k = 0 the bytes of all connections are joined in the
        // order printed.
        const auto space = line.find(' ', 5);
        if (space == std::string::npos) continue;
        if (k != 0 && std::atoi(line.c_str() + 5) != k) continue;
        const std::string hex = line.substr(space + 1);
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

bool TcpFake::waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Called without m_ held, since the predicates here lock it themselves and a second lock
        // would deadlock. A notify that falls between this check and the wait is missed, which
        // costs at most the 50 ms of one round.
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= until) return pred();
        std::unique_lock l(m_);
        cv_.wait_for(l, 50ms);
    }
}

} // namespace testsupport
