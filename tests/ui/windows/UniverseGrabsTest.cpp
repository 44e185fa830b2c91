// A Universe window with every channel up in "% + 0-255" and every change
// mark showing, night and day at two text scales, saved under the build
// folder for review (at 2.0 it is wider than the test screen and grabbed
// whole all the same). The picture is checked for a full channel's fill.
#include "ui/plate/PlateTestSupport.h"
#include "ui/plate/TextFitCheck.h"
#include "ui/plate/WindowPlacement.h"
#include "ui/windows/UniverseGridCells.h"
#include "ui/windows/UniverseGridView.h"
#include "ui/windows/UniverseWindowController.h"

#include <QFontMetricsF>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

using UniverseGrabs = platetest::Plated;

namespace {

// A Universe window over one sACN universe holding `frame`, drawn once.
// The frame is the controller's own copy, so it outlives the caller's.
std::shared_ptr<UniverseWindowController> windowOver(DMXReceiver::Frame frame) {
    auto c = std::make_shared<UniverseWindowController>();
    const DMXReceiver::Observed entry{"sacn", 1, "lo"};
    frame.lastFrame = platform::monoNow();
    frame.priority = 100;
    c->universes = [entry] { return std::vector<DMXReceiver::Observed>{entry}; };
    c->frameFor = [frame](const DMXReceiver::Observed&) { return std::optional(frame); };
    c->grid->now = [] { return 1000.05; };
    c->refreshList();
    c->renderOnce();
    return c;
}

}  // namespace

TEST_F(UniverseGrabs, EveryChannelLitWithItsMarkNightAndDay) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "windows";
    std::filesystem::create_directories(dir);
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day})
        for (const double scale : {1.25, 2.0}) {
            look(mode, scale);
            DMXReceiver::Frame frame;
            for (std::size_t i = 0; i < 512; ++i) {
                frame.levels[i] = static_cast<std::uint8_t>(i % 255 + 1);
                frame.changedAt[i] = 1000.0 - (i % 8) * 0.1;  // marks fading in steps
            }
            frame.sourceName = "Desk";
            const auto c = windowOver(frame);

            // At the largest scale the window is held to the screen, and the
            // grid scrolls inside it: the cell looked at below is scrolled to.
            const QSize size = c->window->size();
            EXPECT_EQ(size, scale == 2.0 ? QSize(2272, 1100).boundedTo(WindowPlacement::roomFor(c->window.get()))
                                         : QSize(1434, 692));
            const double cw = UniverseGridCells::cellW(scale), ch = UniverseGridCells::cellH(scale);
            const int i = 254;
            const QPoint inGrid(static_cast<int>(UniverseGridCells::gutter(scale) + (i % 32) * cw + 5),
                                static_cast<int>(6 + (i / 32 + 1) * ch - 6));
            auto* scroll = c->window->findChild<QScrollArea*>("universeScroll");
            ASSERT_TRUE(scroll);
            scroll->ensureVisible(inGrid.x(), inGrid.y(), static_cast<int>(cw), static_cast<int>(ch));
            const QImage image = platetest::grabOf(*c->window);
            const std::string name = std::string("universe-") + (mode == Plate::Mode::day ? "day" : "night") + "-" +
                                     (scale == 2.0 ? "2.0" : "1.25") + ".png";
            EXPECT_TRUE(image.save(QString::fromStdString((dir / name).string()))) << name;
            EXPECT_EQ(image.size(), size * c->window->devicePixelRatio());

            // Channel 255 (level 255) is filled in the healthy green at its
            // strongest, clear of its texts and mark.
            const QPoint inCell = c->grid->mapTo(c->window.get(), inGrid);
            QColor fill = Plate::ok();
            fill.setAlphaF(0.78f);
            EXPECT_TRUE(platetest::near(image.pixelColor(inCell), platetest::over(fill, Plate::ground()), 3))
                << name << " " << image.pixelColor(inCell).name().toStdString();
        }
}

// A cell's channel number, value and corner level stand clear of each
// other's digits at every text scale, inside the cell's fill; at a scale
// with room to spare the value stays centred.
TEST_F(UniverseGrabs, ACellsTextsStandClearOfEachOtherAtEveryScale) {
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        look(Plate::Mode::night, scale);
        const auto ink = [](const QFont& font) {
            const QFontMetricsF m(font);
            const QRectF digits = m.tightBoundingRect(QStringLiteral("0123456789"));
            return UniverseGridCells::DigitInk{m.ascent(), m.descent(), digits.top(), digits.bottom()};
        };
        const auto number = ink(Plate::mono(8.1)), value = ink(Plate::mono(11, QFont::DemiBold));
        for (const bool corner : {true, false}) {
            const auto at = UniverseGridCells::baselines(scale, number, value, corner);
            const std::string where = std::to_string(scale) + (corner ? " with the corner level" : "");
            EXPECT_GE(at.number + number.top, 2.0) << where << ": the number rises out of the cell";
            EXPECT_GE(at.value + value.top, at.number + number.bottom + 1) << where << ": value on the number";
            if (corner)
                EXPECT_LE(at.value + value.bottom, at.corner + number.top - 1) << where << ": value on the corner";
            EXPECT_LE(at.value + value.bottom, UniverseGridCells::cellH(scale) - 1) << where;
            if (scale == 2.0) {
                const double centred = (UniverseGridCells::cellH(scale) - (value.ascent + value.descent)) / 2 + value.ascent;
                EXPECT_DOUBLE_EQ(at.value, centred) << where;
            }
        }
    }
}

// The window at the four text scales, night and day: saved for review,
// and no text in it cut short in silence.
TEST_F(UniverseGrabs, NoTextCutAtAnyScale) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "windows";
    std::filesystem::create_directories(dir);
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day})
        for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
            look(mode, scale);
            DMXReceiver::Frame frame;
            for (std::size_t i = 0; i < 512; ++i) {
                frame.levels[i] = static_cast<std::uint8_t>(255 - i % 255);
                frame.changedAt[i] = 1000.0;
            }
            frame.sourceName = "Lighting desk in the booth";
            const auto c = windowOver(frame);
            c->window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(c->window.get()));
            const std::string name = std::string("universe-fit-") + (mode == Plate::Mode::day ? "day" : "night") +
                                     "-" + (scale == 2.0 ? "2.0" : scale == 1.5 ? "1.5" : scale == 1.0 ? "1.0" : "1.25") + ".png";
            EXPECT_TRUE(platetest::grabOf(*c->window).save(QString::fromStdString((dir / name).string()))) << name;
            const auto cuts = textfit::cutTexts(c->window.get());
            EXPECT_TRUE(cuts.empty()) << name << textfit::listed(cuts);
        }
}
