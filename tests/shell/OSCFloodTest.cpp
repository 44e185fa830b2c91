// A flood of OSC datagrams with huge addresses leaves the main thread free:
// the rows keep a bounded part of each, and the Monitor's table takes them in
// its coalesced reloads.
#include "engine/MainThreadWatch.h"
#include "shell/AppDelegate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTableView>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(OSCFlood, LargeDatagramsLeaveTheMainThreadFree) {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    AppDelegate app{defaults};
    const int port = testsupport::freeUdpPort();
    app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
    app.doc.settings.oscInEnabled = true;
    app.doc.settings.oscInPort = static_cast<std::uint16_t>(port);
    app.doc.settings.oscInTCP = false;
    app.setupWindow();
    app.configureOSCIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.oscInUDP.contains("lo"); }));

    // Holds of a second or more: the fault held the main thread 0.5 to 3 s
    // for every row, long after the flood.
    std::vector<double> held;
    auto watch = MainThreadWatch::create(0.05, 1.0);
    watch->setOnHeld([&](double seconds, platform::WallTime) { held.push_back(seconds); });
    watch->start();

    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int buffer = 8 << 20;
    ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    constexpr int kDatagrams = 170;
    for (int i = 0; i < kDatagrams; ++i) {
        // "/<unique>xxxx…" padded to a 4-byte boundary, then ",".
        std::string address = "/" + std::to_string(i) + std::string(65000, 'x');
        std::string packet = address;
        packet.append(4 - packet.size() % 4, '\0');
        packet += std::string(",\0\0\0", 4);
        ::sendto(s, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (i % 16 == 15) testsupport::waitUntil([] { return false; }, 5ms);
    }
    ::close(s);

    auto* table = app.window->findChild<QTableView*>("monitorTable");
    ASSERT_TRUE(table);
    ASSERT_TRUE(testsupport::waitUntil([&] { return table->model()->rowCount() >= 20; }, testsupport::patience));
    testsupport::waitUntil([] { return false; }, 1500ms);  // the Monitor's refreshes after the flood
    watch->stop();
    EXPECT_TRUE(held.empty()) << "main thread held " << held.front() << " s";
    for (const auto& r : app.rows) EXPECT_LE(r.message.size(), MonitorText::maxFieldBytes);
}
