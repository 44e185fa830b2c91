// The Monitor page's GPIO strip, night and day at two text scales, saved
// under the build folder for review: a live box with inputs open and closed,
// relays wired NO and NC at rest and active, channels not read yet, and a
// suspended box. The picture is checked for the lit lamp's green.
#include "ui/mainwindow/GPIOStripView.h"
#include "ui/mainwindow/GPIOView.h"
#include "ui/plate/PlateTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

GPIOBoxDef stripGrabBox(const std::string& name, bool suspended) {
    GPIOBoxDef b;
    b.name = name;
    b.host = "127.0.0.1";
    b.inputs = 6;
    b.relays = 4;
    b.inputChannels = std::vector<GPIOChannel>(6);
    const char* inputNames[] = {"door", "", "stage left", "", "", "pit"};
    for (std::size_t i = 0; i < 6; ++i) {
        if (*inputNames[i]) (*b.inputChannels)[i].name = inputNames[i];
        (*b.inputChannels)[i].onMonitor = true;
    }
    b.relayChannels = std::vector<GPIOChannel>(4);
    const char* relayNames[] = {"fog", "haze", "", "strobe"};
    for (std::size_t i = 0; i < 4; ++i) {
        if (*relayNames[i]) (*b.relayChannels)[i].name = relayNames[i];
        (*b.relayChannels)[i].onMonitor = true;
    }
    (*b.relayChannels)[1].contact = "nc";
    (*b.relayChannels)[3].contact = "nc";
    if (suspended) b.suspended = true;
    return b;
}

}  // namespace

using GPIOStripGrabs = platetest::Plated;

TEST_F(GPIOStripGrabs, LiveAndSuspendedBoxesNightAndDay) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "monitor";
    std::filesystem::create_directories(dir);
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day})
        for (const double scale : {1.25, 2.0}) {
            look(mode, scale);
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette pal = page.palette();
            pal.setColor(QPalette::Window, Plate::ground());
            page.setPalette(pal);
            auto* strip = new GPIOStripView(&page);
            strip->heightConstraint = GPIOStripView::height();
            const int width = static_cast<int>(900 * scale / 1.25);
            strip->resize(width, 60);
            // Inputs 1–4 read (1 and 3 closed), 5 and 6 not yet; relays 1 and
            // 2 active, 3 at rest, 4 not read.
            const GPIOLive live{std::vector<bool>{true, false, true, false}, std::vector<bool>{true, true, false},
                                "connected", true};
            strip->setBlocks({GPIOView::block(stripGrabBox("Stage", false), live),
                              GPIOView::block(stripGrabBox("Pit", true), std::nullopt)});
            page.resize(width, strip->height());
            const std::string name = std::string("strip-") + (mode == Plate::Mode::day ? "day" : "night") + "-" +
                                     (scale == 2.0 ? "2.0" : "1.25") + ".png";
            const QImage image = platetest::grabOf(page);
            EXPECT_TRUE(image.save(QString::fromStdString((dir / name).string()))) << name;

            // The closed input's lamp is lit in the healthy green.
            const auto laid = strip->monitorLayout(strip->blocks(), width);
            ASSERT_FALSE(laid.cells.empty());
            const double u = GPIOStripView::k();
            const QRectF door = laid.cells.front().rect;
            const QPoint lampCentre(static_cast<int>(door.left() + 4 * u), static_cast<int>(door.top() + 9 * u));
            EXPECT_TRUE(platetest::near(image.pixelColor(lampCentre), Plate::ok(), 8))
                << name << " " << image.pixelColor(lampCentre).name().toStdString();
        }
}
