// A cue fired through the match core sends its OSC action over a real UDP
// socket to liblo's oscdump on 127.0.0.1, and its row reaches the monitor
// and the session log, where the cue's name cannot forge a line.
#include "shell/AppDelegate.h"
#include "support/LibloTools.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

using namespace std::chrono_literals;

namespace {

using testsupport::Oscdump;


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
    app.router.debounceDefaultMs = 0;
    app.setEnabled(true);

    // oscdump takes a moment to open its port: fire until it has read one.
    std::optional<std::string> line;
    int fires = 0;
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

    ASSERT_TRUE(testsupport::waitUntil([&] { return app.logPending.empty(); }));
    std::ifstream in(*app.currentLogURL);
    int logged = 0;
    for (std::string l; std::getline(in, l);) {
        if (l.find("osc Show") == std::string::npos) continue;
        EXPECT_EQ(l.substr(26), "SEND   Go\\n[forged] — " + row);
        ++logged;
    }
    EXPECT_EQ(logged, fires);
}
