// End to end: a message from liblo's oscsend to the show's OSC port, through
// the program's real start-up, becomes a row of the Monitor table and lights
// the OSC line of the last-message pane.
#include "shell/ShellTestSupport.h"
#include "support/LibloTools.h"
#include "ui/mainwindow/LastFieldLabel.h"

#include <QMainWindow>
#include <QTableView>
#include <QTimer>

using namespace std::chrono_literals;

namespace {
struct MonitorOSC : shelltest::Home {};
}  // namespace

TEST_F(MonitorOSC, OscsendGivesATableRowAndLightsThePane) {
    const int port = testsupport::freeUdpPort();
    saveLoopbackMachine();
    ParlaneDocument d;
    d.settings.oscInEnabled = true;
    d.settings.oscInPort = static_cast<std::uint16_t>(port);
    d.settings.oscInTCP = false;
    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("lo"); }));

    auto& pane = app->lastFields.at("OSC");
    ASSERT_TRUE(pane.labelView);
    EXPECT_EQ(pane.labelView->text().toStdString(), "—");

    ASSERT_TRUE(testsupport::oscsend("osc.udp://127.0.0.1:" + std::to_string(port), "/cue/7/go", {"i", "3"}));
    auto* table = app->window->findChild<QTableView*>("monitorTable");
    ASSERT_TRUE(table);
    int shown = -1;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const auto* model = table->model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 3).data().toString().startsWith("/cue/7/go")) shown = r;
            return shown >= 0;
        },
        testsupport::patience));
    const auto* model = table->model();
    const auto source = model->index(shown, 1).data().toString().toStdString();
    EXPECT_EQ(source, "osc-in");
    EXPECT_EQ(model->index(shown, 2).data().toString().toStdString(), "OSC");

    // The pane's OSC line reads the message (within a frame of the last
    // line shown) and is lit, fading on its clock.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return pane.labelView->text().toStdString().rfind(source + " · /cue/7/go", 0) == 0; }, 1s))
        << pane.labelView->text().toStdString();
    EXPECT_LT(platform::monoNow() - pane.flashAt, 3s);
    ASSERT_TRUE(app->flashTimer);
    EXPECT_TRUE(app->flashTimer->isActive());
    ASSERT_TRUE(testsupport::waitUntil([&] { return pane.view->autoFillBackground(); }, testsupport::patience));
    EXPECT_GT(pane.view->palette().color(QPalette::Window).alphaF(), 0.0);
    for (const char* other : {"MSC", "MIDI", "DMX", "VH"})
        EXPECT_EQ(app->lastFields.at(other).labelView->text().toStdString(), "—") << other;
}
