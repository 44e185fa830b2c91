// Grabs of the Videohub table's follow and suspend chips for review, under
// <build>/grabs/settings/, at night and by day, at the text scales of 1.25
// and 2.0: a followed hub "On", a pinned one "Off", one addressed by name
// "—" and stood down "Susp". Each chip's label fits within its chip.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/FollowCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"
#include "ui/settings/DeviceTablesUI.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QFontMetricsF>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture puts three hubs in the show before any widget exists, and the test then builds that
// one device section afresh in a bare window for each pairing of mode and scale. Mode, scale and
// palette come first, then the section is built and shown, and only after the window is exposed
// are the chips measured, since their widths are settled by the layout. The picture is saved last,
// from the same window that was measured.
struct DeviceSwitchesGrab : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    DeviceSwitchesGrab() {
        // followMAC and suspended stay unset here, and the first hub's row expects "ON" and a dash
        // from that.
        const auto hub = [](const std::string& name, const std::string& host) {
            VideohubDef d;
            d.name = name;
            d.host = host;
            return d;
        };
        auto pinned = hub("FOH rack", "127.0.0.6");
        pinned.followMAC = false;
        auto spare = hub("Spare", "hub.local");
        spare.suspended = true;
        app.doc.settings.videohubs = std::vector{hub("Stage", "127.0.0.5:9990"), pinned, spare};
    }
};

TEST_F(DeviceSwitchesGrab, EveryChipsLabelFitsItsChipAtNightAndByDay) {
    struct Look {
        Plate::Mode mode;
        double scale;
        std::string name;
    };
    const std::vector<Look> looks = {
        {Plate::Mode::night, 1.25, "switches-night-1.25.png"},
        {Plate::Mode::day, 1.25, "switches-day-1.25.png"},
        {Plate::Mode::night, 2.0, "switches-night-2.0.png"},
        {Plate::Mode::day, 2.0, "switches-day-2.0.png"},
    };
    // Indexed by row in the order the constructor lists the hubs, then by column with follow
    // before suspend.
    const std::vector<std::vector<std::string>> labels = {{"ON", "\u2014"}, {"OFF", "\u2014"}, {"\u2014", "SUSP"}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        Plate::setMode(look.mode);
        Plate::setScale(look.scale);
        Plate::applyPalette();
        // The window's ground, as the program's window paints it.
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette ground = host.palette();
        ground.setColor(QPalette::Window, Plate::ground());
        host.setPalette(ground);
        // The host owns the layout's widgets, so each pass destroys its section and the next look
        // starts with new ones.
        auto* stack = new QVBoxLayout(&host);
        QWidget* section = app.buildDeviceSection(DeviceTablesUI::words(DeviceKind::videohub).section);
        stack->addWidget(section);
        stack->addStretch();
        // The size grows with the text: 1250 by 200 at 1.25, 2000 by 320 at 2.0.
        host.resize(int(1000 * look.scale), int(160 * look.scale));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::processEvents();
        ASSERT_TRUE(app.vhTable);
        for (int row = 0; row < 3; ++row) {
            // Advanced inside the label check below, once per chip, so a step that skipped that
            // check would shift the expected labels.
            int column = 0;
            for (const std::string word : {"vh-follow", "vh-susp"}) {
                auto* cell = qobject_cast<FollowCellView*>(app.vhTable->cellWidget(row, word));
                ASSERT_TRUE(cell) << word << " row " << row;
                PlateCheck* chip = cell->chip();
                EXPECT_EQ(chip->labelText().toStdString(), labels[std::size_t(row)][std::size_t(column++)]);
                // The advance is fractional: a label 40.5 wide fails in a chip of 40.
                const double drawn =
                    QFontMetricsF(PlateButton::titleFont(chip->look())).horizontalAdvance(chip->labelText());
                EXPECT_LE(drawn, chip->width()) << word << " row " << row << ": the label is cut";
                // A chip wide enough for its label can still run past its cell's edge.
                EXPECT_LE(chip->geometry().right(), cell->width()) << word << " row " << row;
            }
        }
        EXPECT_TRUE(testsupport::saveGrab(host, "settings", look.name));
    }
}

}  // namespace
