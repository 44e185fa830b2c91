#pragma once
// An application object listening to an in-memory MIDI system, and liblo's
// oscdump as the far end of an OSC action: what the inbound tests share.
#include "platform/MidiMemory.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;

namespace inbound {

// One monitor row as the tests compare it.
using Row = std::tuple<std::string, std::string, std::string, std::string>;  // source, proto, message, triggered

inline std::vector<Row> rowsFrom(const AppDelegate& app, std::size_t from) {
    std::vector<Row> out;
    for (std::size_t i = from; i < app.rows.size(); ++i) {
        const auto& r = app.rows[i];
        out.emplace_back(r.source, r.proto, r.message, r.triggered);
    }
    return out;
}

struct Rig {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    std::shared_ptr<platform::MemoryMidiSystem> mem = std::make_shared<platform::MemoryMidiSystem>();
    std::unique_ptr<AppDelegate> app;

    Rig() {
        platform::MidiSystem::setShared(mem);
        app = std::make_unique<AppDelegate>(defaults);
        app->router.debounceDefaultMs = 0;
    }

    // An alias of the show, wired to an input port on this machine.
    void alias(MIDIAlias a, const std::string& port, bool rx) {
        app->machine.midiBindings[a.name] = MIDIBinding{.inPort = port, .rx = rx};
        app->doc.settings.midiAliases.push_back(std::move(a));
    }

    // Lets the main queue run everything queued so far.
    void settle() {
        bool done = false;
        platform::DispatchQueue::main()->async([&] { done = true; });
        testsupport::waitUntil([&] { return done; });
    }

    void bytes(platform::MidiEndpointRef source, std::vector<std::uint8_t> b) {
        ASSERT_TRUE(mem->injectBytes(source, b).ok());
        settle();
    }

    std::vector<Row> rowsSince(std::size_t from) const { return rowsFrom(*app, from); }
};

// liblo's oscdump on a port, its output read line by line.
class Oscdump {
public:
    explicit Oscdump(int port) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::string portText = std::to_string(port);
        char* argv[] = {const_cast<char*>("oscdump"), const_cast<char*>("-L"), portText.data(), nullptr};
        if (::posix_spawnp(&pid_, "oscdump", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Oscdump() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (out_ >= 0) ::close(out_);
    }
    Oscdump(const Oscdump&) = delete;
    Oscdump& operator=(const Oscdump&) = delete;
    bool started() const { return pid_ > 0; }

    std::optional<std::string> line(std::chrono::milliseconds within) {
        const auto end = std::chrono::steady_clock::now() + within;
        for (;;) {
            const auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
            char chunk[512];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

} // namespace inbound
