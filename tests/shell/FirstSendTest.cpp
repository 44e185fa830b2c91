// A fresh application object whose show sends to a destination given by host
// name: the first cue fired after the settings are applied reaches the far
// end, with no send lost to the name's first lookup.
#include "shell/AppDelegate.h"
#include "support/LibloTools.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Whether something already holds the UDP port on 127.0.0.1.
bool portTaken(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
    ::close(fd);
    return taken;
}

} // namespace

TEST(FirstSend, TheFirstCueToAHostNameReachesOscdump) {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    AppDelegate app{defaults};
    const int port = testsupport::freeUdpPort();
    testsupport::Oscdump dump(port);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    ASSERT_TRUE(testsupport::waitUntil([&] { return portTaken(port); }));

    app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
    app.doc.settings.oscDestinations = {
        OSCDestination{.name = "Show", .host = "localhost", .port = static_cast<std::uint16_t>(port)}};
    CueEntry cue;
    cue.name = "Go";
    cue.trigger = trigger::OscAddress{"/go"};
    cue.actions = {action::OscSend{.dest = "Show", .address = "/cue/go", .args = {}}};
    app.doc.entries = {cue};
    app.applySettings();
    app.pushCueTable();
    app.router.debounceDefaultMs = 0;
    app.setEnabled(true);

    app.runMatches(app.matchesFor(inevent::Osc{"/go"}).first);
    const auto line = dump.line(5s);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(" /cue/go"), std::string::npos) << *line;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::any_of(app.rows.begin(), app.rows.end(), [](const MonRow& r) { return r.source == "Go"; });
    }));
    for (const auto& r : app.rows)
        if (r.source == "Go") EXPECT_EQ(r.proto + " " + r.message, "SEND osc Show /cue/go → ok");
}
