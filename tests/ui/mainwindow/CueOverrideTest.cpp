// A camera link's manual override in the cue table, clicked as the operator
// would: the "M" chip takes the link by hand and gives it back, and the
// slider of a link taken by hand sends its level to the camera.
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/mainwindow/CueTableFixture.h"

#include "devices/video/CameraClient.h"
#include "support/TestSupport.h"
#include "ui/plate/OverrideCellView.h"
#include "ui/plate/PlateCheck.h"

#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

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
