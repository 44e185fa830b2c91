// The GPIO window over a live box (named inputs, some closed; relays wired
// normally open and normally closed, one active) beside a suspended box in
// the overview, night and day at two text scales, saved under the build
// folder for review. The picture is checked for the relays' circuits: a
// made circuit drawn in full ink, a broken one without it.
#include "ui/mainwindow/GPIOStripView.h"
#include "ui/plate/PlateTestSupport.h"
#include "ui/windows/GPIOCircuitCellView.h"
#include "ui/windows/GPIOWindowController.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using GPIOGrabs = platetest::Plated;

namespace {

std::vector<GPIOBoxDef> grabBoxes() {
    GPIOBoxDef stage;
    stage.name = "Stage";
    stage.host = "127.0.0.1:1502";
    stage.inputs = 8;
    stage.relays = 4;
    stage.inputChannels = std::vector<GPIOChannel>(3);
    (*stage.inputChannels)[0].name = "stage door";
    (*stage.inputChannels)[0].onMonitor = true;
    (*stage.inputChannels)[1].name = "lift at top";
    (*stage.inputChannels)[1].debounceMs = 50;
    (*stage.inputChannels)[2].debounceMs = 0;
    stage.relayChannels = std::vector<GPIOChannel>(4);
    (*stage.relayChannels)[0].name = "fog";
    (*stage.relayChannels)[0].onMonitor = true;
    (*stage.relayChannels)[1].name = "house lights";
    (*stage.relayChannels)[1].contact = "nc";
    (*stage.relayChannels)[3].contact = "nc";
    GPIOBoxDef pit;
    pit.name = "Pit";
    pit.host = "127.0.0.1:1503";
    pit.inputs = 4;
    pit.relays = 2;
    pit.suspended = true;
    return {stage, pit};
}

// The pixels of a cell that are close to a colour.
int pixelsNear(const QImage& image, const QColor& color) {
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor px(image.pixel(x, y));
            if (std::abs(px.red() - color.red()) + std::abs(px.green() - color.green()) +
                    std::abs(px.blue() - color.blue()) <
                24)
                ++n;
        }
    return n;
}

}  // namespace

TEST_F(GPIOGrabs, ALiveBoxWithBothContactsBesideASuspendedOneNightAndDay) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "windows";
    std::filesystem::create_directories(dir);
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day})
        for (const double scale : {1.25, 2.0}) {
            look(mode, scale);
            const auto boxes = grabBoxes();
            // Inputs 1 and 4 closed; relay 1 (NO) active: made; relay 2 (NC)
            // active: broken; relays 3 (NO) and 4 (NC) at rest.
            const GPIOLive live{std::vector<bool>{true, false, false, true, false, false, false, false},
                                std::vector<bool>{true, true, false, false}, "connected \u00B7 2 in closed", true};
            auto c = std::make_shared<GPIOWindowController>();
            c->boxes = [&] { return boxes; };
            c->live = [&](const std::string& name) {
                return name == "Stage" ? std::optional<GPIOLive>(live) : std::nullopt;
            };
            c->show(std::nullopt);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(c->window.get()));
            c->tick();
            QApplication::processEvents();
            const std::string name = std::string("gpio-") + (mode == Plate::Mode::day ? "day" : "night") + "-" +
                                     (scale == 2.0 ? "2.0" : "1.25") + ".png";
            const QImage image = platetest::grabOf(*c->window);
            EXPECT_TRUE(image.save(QString::fromStdString((dir / name).string()))) << name;

            std::vector<int> inked;
            for (int row = 0; row < 4; ++row) {
                auto* cell = qobject_cast<GPIOCircuitCellView*>(c->cellAt(c->relayTable, "rl-circuit", row));
                ASSERT_TRUE(cell) << row;
                QImage drawn = platetest::grabOf(*cell);
                inked.push_back(pixelsNear(drawn, Plate::ink()) > 10 ? 1 : 0);
            }
            // Made: relay 1 (NO, active) and relay 4 (NC, at rest).
            EXPECT_EQ(inked, (std::vector<int>{1, 0, 0, 1})) << name;
            c->window->close();
        }
}
