// A cue fired through the match core sends its OSC action over a real UDP
// socket to liblo's oscdump on 127.0.0.1, and its row reaches the monitor
// and the session log, where the cue's name cannot forge a line.
#include "shell/AppDelegate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

// Starts liblo's oscdump as a child process whose standard output comes back through a pipe, then
// fires one cue until that child prints a line. The port is chosen first and shared by the child
// and the app's OSC destination. One count of firings ties the three checks together: the monitor
// must show that many rows for the cue, and the session log that many lines.
extern char** environ;

using namespace std::chrono_literals;

namespace {

// liblo's oscdump on a port, its output read line by line.
class Oscdump {
public:
    explicit Oscdump(int port) {
        int fds[2];
        // On failure pid_ stays -1 and started() is false. O_CLOEXEC closes both pipe ends in the
        // child at exec, leaving it only the copy on its standard output.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::string portText = std::to_string(port);
        // -L makes oscdump flush each line even into a pipe; otherwise lines would sit in its
        // buffer.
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
            // Reaps the child, trying again when a signal interrupts the wait.
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (out_ >= 0) ::close(out_);
    }
    bool started() const { return pid_ > 0; }

    // The next whole line within the time, without its line feed.
    std::optional<std::string> line(std::chrono::milliseconds within) {
        // Fixed once, so output arriving in pieces cannot stretch the limit.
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
            // Zero means the child closed its output, below zero a failed read.
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

} // namespace

TEST(RunnerOsc, AFiredCuesOSCActionReachesOscdumpWithItsRow) {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    AppDelegate app{defaults};
    app.setupLog();
    const int port = testsupport::freeUdpPort();
    Oscdump dump(port);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";

    app.doc.settings.oscDestinations = {
        OSCDestination{.name = "Show", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(port)}};
    app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
    const Action send = action::OscSend{
        .dest = "Show", .address = "/cue/go", .args = {OSCArg(std::int32_t{1}), OSCArg(std::string("ab"))}};
    CueEntry cue;
    cue.name = "Go\n[forged]";
    cue.trigger = trigger::OscAddress{"/go"};
    cue.actions = {send};
    app.router.entries = {cue};
    // The same cue is fired again within about 100 ms, and every firing has to run for the counts
    // below to match.
    app.router.debounceDefaultMs = 0;
    app.setEnabled(true);

    // oscdump takes a moment to open its port: fire until it has read one.
    std::optional<std::string> line;
    int fires = 0;
    // fires goes up once more after the round that read a line, so a line on the first try leaves
    // it at 1.
    for (; fires < 50 && !line; ++fires) {
        auto [results, triggered] = app.matchesFor(inevent::Osc{"/go"});
        ASSERT_EQ(triggered, "▶ Go\n[forged]");
        app.runMatches(results);
        line = dump.line(100ms);
    }
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->ends_with(" /cue/go is 1 \"ab\"")) << *line;

    const std::string row = send.summary() + " → ok";
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::count_if(app.rows.begin(), app.rows.end(), [&](const MonRow& r) { return r.source == cue.name; }) ==
               fires;
    }));
    for (const auto& r : app.rows) {
        if (r.source != cue.name) continue;
        EXPECT_EQ(r.proto, "SEND");
        EXPECT_EQ(r.message, row);
    }

    std::ifstream in(*app.currentLogURL);
    int logged = 0;
    for (std::string l; std::getline(in, l);) {
        if (l.find("osc Show") == std::string::npos) continue;
        // The first 26 characters, ahead of the protocol column, are skipped. The name's line feed
        // must appear as a backslash and an n, which keeps each firing on one line.
        EXPECT_EQ(l.substr(26), "SEND   Go\\n[forged] — " + row);
        ++logged;
    }
    EXPECT_EQ(logged, fires);
}
