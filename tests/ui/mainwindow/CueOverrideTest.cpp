// A camera link's manual override in the cue table, clicked as the operator
// would: the "M" chip takes the link by hand and gives it back, and the
// slider of a link taken by hand sends its level to the camera.
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/mainwindow/CueTableFixture.h"

#include "devices/video/CameraClient.h"
#include "support/TestSupport.h"
#include "ui/plate/OverrideCellView.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateTestSupport.h"

#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace {

using cuerow::CameraLinkRow;
using cuetabletest::CueTable;

// A connected camera that records what it is set to.
struct HandCamera : CameraClient {
    HandCamera() : CameraClient("Cam A", testsupport::requireLocal("127.0.0.6")) {}
    void set(const CameraParam& param, double value) override {
        std::lock_guard l(m);
        heard.push_back(param.id + "=" + param.text(value));
    }
    State state() const override { return State::connected; }
    std::vector<std::string> take() {
        std::lock_guard l(m);
        return std::exchange(heard, {});
    }
    std::mutex m;
    std::vector<std::string> heard;
};

}  // namespace

TEST_F(CueTable, TheMChipTakesALinkByHandAndItsSliderSendsTheLevel) {
    auto camera = std::make_shared<HandCamera>();
    app.cameras = {{"Cam A", camera}};
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Stage", .net = "sacn", .universe = 1}};
    CameraLink link;
    link.camera = "Cam A";
    link.param = "gain";
    link.slot = "Stage";
    link.channel = 7;
    app.doc.settings.cameraLinks = std::vector<CameraLink>{link};
    app.enabled = true;
    app.lastWrittenLevel[link.id] = 255;
    build();
    const int r = rowOf(CameraLinkRow{0});
    auto* cell = widgetAt<OverrideCellView>(r, "override");
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->chip()->isEnabled());
    EXPECT_FALSE(cell->slider()->isEnabled());

    // Taken: where the camera was last sent, nothing sent now.
    QTest::mouseClick(cell->chip(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(app.manualOverrides.at(link.id), 255);
    EXPECT_TRUE(camera->take().empty());
    EXPECT_EQ(messages().back(),
              "MANUAL: 'Cam A' Gain taken by hand where it is, 100% (255) \u2014 Stage ch 7 is ignored until you "
              "give it back");
    // The table was made again: the new cell shows the link taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    cell = widgetAt<OverrideCellView>(r, "override");
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->chip()->toggledOn());
    ASSERT_TRUE(cell->slider()->isEnabled());
    EXPECT_EQ(cell->slider()->value(), 255);

    // The slider's own moves go to the camera, and the written level follows.
    cell->slider()->setFocus();
    QTest::keyClick(cell->slider(), Qt::Key_Home);
    QApplication::processEvents();
    EXPECT_EQ(app.manualOverrides.at(link.id), 0);
    EXPECT_EQ(app.lastWrittenLevel.at(link.id), 0);
    EXPECT_EQ(camera->take(), std::vector<std::string>{"gain=-12 dB"});

    // Given back with nothing arriving on the channel: the camera holds.
    QTest::mouseClick(cell->chip(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(app.manualOverrides.contains(link.id));
    EXPECT_TRUE(camera->take().empty());
    EXPECT_EQ(app.rows.back().proto, "FAULT");
    EXPECT_EQ(messages().back(),
              "'Cam A' Gain is back on Stage ch 7, but nothing is arriving there \u2014 the camera holds the manual "
              "value until it does");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    cell = widgetAt<OverrideCellView>(r, "override");
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->chip()->toggledOn());
    EXPECT_FALSE(cell->slider()->isEnabled());
}

namespace {

// The mean colour of a widget's area in a grab of the tab.
QColor cueOverrideMean(const QImage& image, QWidget* tab, QWidget* w) {
    const QRect area(w->mapTo(tab, QPoint()), w->size());
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

}  // namespace

// A link taken by hand beside one the desk drives, grabbed for review: the
// taken link's "M" stands apart from the other's at a glance.
TEST_F(CueTable, ManualGrabs) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "cues";
    std::filesystem::create_directories(dir);
    app.cameras = {{"Cam A", std::make_shared<HandCamera>()}};
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Stage", .net = "sacn", .universe = 1}};
    std::vector<CameraLink> links(2);
    for (std::size_t i = 0; i < links.size(); ++i) {
        links[i].camera = "Cam A";
        links[i].param = i == 0 ? "gain" : "wb";
        links[i].slot = "Stage";
        links[i].channel = std::int64_t(7 + i);
    }
    app.doc.settings.cameraLinks = links;
    app.manualOverrides[links[0].id] = 191;
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (double scale : {1.25, 2.0}) {
            Plate::setMode(mode);
            Plate::setScale(scale);
            Plate::applyPalette();
            build();
            const std::string look = Plate::rawValue(mode) + "-" + (scale == 1.25 ? "1.25" : "2.0");
            SCOPED_TRACE(look);
            auto* tab = app.cuesView.data();
            tab->setAutoFillBackground(true);
            tab->resize(1200, 640);
            QApplication::processEvents();
            const QImage image = platetest::grabOf(*tab);
            EXPECT_TRUE(image.save(QString::fromStdString((dir / ("cues-manual-" + look + ".png")).string())));
            auto* taken = widgetAt<OverrideCellView>(rowOf(CameraLinkRow{0}), "override");
            auto* tracking = widgetAt<OverrideCellView>(rowOf(CameraLinkRow{1}), "override");
            ASSERT_TRUE(taken && tracking);
            EXPECT_GT(platetest::apart(cueOverrideMean(image, tab, taken->chip()),
                                       cueOverrideMean(image, tab, tracking->chip())),
                      24);
        }
    }
}
