// A large show's cue switches flipped by clicks on the Cues tab while OSC
// arrives on 127.0.0.1: every flip lands, and the main thread, which hears
// and matches every message, goes on hearing them between the flips. How
// long a flip holds the main thread is measured by bench_cuetable, not here:
// a time limit in a test fails whenever the machine is busy.
#include "shell/ShellTestSupport.h"
#include "ui/mainwindow/CueControls.h"
#include "ui/mainwindow/TableRows.h"
#include "ui/plate/Plate.h"

#include <QApplication>
#include <QMainWindow>
#include <QTableView>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct CueSwitchesHold : shelltest::Home {};

// "/cue/<n>/go" with no arguments, as OSC lays it out.
std::string oscMessage(int n) {
    std::string packet = "/cue/" + std::to_string(n) + "/go";
    packet.append(4 - packet.size() % 4, '\0');
    packet += std::string(",\0\0\0", 4);
    return packet;
}

}  // namespace

TEST_F(CueSwitchesHold, FlippingSwitchesInALargeShowGoesOnHearingOSC) {
    // Under the sanitizers every edit's writing of the whole show file
    // alone holds the main thread past 100 ms from about 500 cues on (300 ms
    // at 1,000); the flip at 5,000 cues is measured as the program ships by
    // bench_cuetable.
    constexpr int kCues = 200;
    const int port = testsupport::freeUdpPort();
    saveLoopbackMachine();
    ParlaneDocument d;
    d.settings.oscInEnabled = true;
    d.settings.oscInPort = static_cast<std::uint16_t>(port);
    d.settings.oscInTCP = false;
    for (int i = 0; i < kCues; ++i) {
        CueEntry e;
        e.name = "cue " + std::to_string(i);
        e.group = "group " + std::to_string(i / 25);  // 25 a group, as 5,000 in 200
        e.trigger = trigger::OscAddress{.address = "/cue/" + std::to_string(i) + "/go"};
        d.entries.push_back(std::move(e));
    }
    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("lo"); }));
    app->selectedTab = 1;
    app->tabChanged();
    QApplication::processEvents();
    auto* table = app->cuesTable.data();
    ASSERT_TRUE(table);
    auto* model = qobject_cast<TableRows*>(table->model());
    ASSERT_TRUE(model);

    // OSC all the while: one message every 2 ms.
    std::atomic<bool> sending{true};
    std::thread desk([&] {
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int n = 0; sending; ++n) {
            const auto packet = oscMessage(n % kCues);
            ::sendto(s, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            std::this_thread::sleep_for(2ms);
        }
        ::close(s);
    });

    // The show heard and on screen before the clicks.
    const auto heard = [&] {
        return std::count_if(app->rows.begin(), app->rows.end(), [](const MonRow& r) { return r.proto == "OSC"; });
    };
    EXPECT_TRUE(testsupport::waitUntil([&] { return heard() > 0; })) << "no OSC arrived";

    // The switches of the cues on screen, each clicked in turn.
    const int onColumn = int(model->ids().indexOf("on"));
    int flipped = 0;
    for (int r = 0; r < model->rowCount() && flipped < 8; ++r) {
        const auto* shown = std::get_if<cuerow::Entry>(&app->cueDisplayRows[std::size_t(r)]);
        const QRect cell = table->visualRect(model->index(r, onColumn));
        if (!shown || !table->viewport()->rect().contains(cell)) continue;
        const std::size_t index = shown->index;  // the rows are rebuilt by the flip
        const bool was = app->doc.entries[index].enabled;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          CueControls::chipRect(QRectF(cell), Plate::chipH()).center().toPoint());
        EXPECT_TRUE(testsupport::waitUntil([&] { return app->doc.entries[index].enabled != was; }));
        ++flipped;
        // The desk is heard again before the next click.
        const auto before = heard();
        EXPECT_TRUE(testsupport::waitUntil([&] { return heard() > before; })) << "OSC stopped after a flip";
    }
    EXPECT_EQ(flipped, 8);
    sending = false;
    desk.join();
}
