// Grabs of the DMX alias rows and the OSC destination table for review,
// under <build>/grabs/settings/, at night and at the text scale of 1.25:
// every row's controls within the section, and the table's interface
// pop-ups inside their column.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Builds one settings section at a time in a window of fixed size, checks that its controls fit,
// and saves a picture of it. setUpPlate must run before the section is built, because it sets the
// text scale and the list of known interfaces. open then puts the section on screen, so that the
// geometry measured and grabbed is that of a shown window.
struct DMXDestGrab : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> host;

    // The layout hands the section over to host, which lives until the next open or the end of the
    // test. The checks are EXPECTs because ASSERT cannot be used in a function that returns a
    // value.
    QWidget* open(QWidget* section) {
        host = std::make_unique<QWidget>();
        host->setAutoFillBackground(true);
        auto* stack = new QVBoxLayout(host.get());
        stack->addWidget(section);
        stack->addStretch();
        host->resize(1040, 420);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        QCoreApplication::processEvents();
        return section;
    }
    void setUpPlate() {
        Plate::setMode(Plate::Mode::night);
        Plate::setScale(1.25);
        Plate::applyPalette();
        app.knownIfaces = {{"lo", "lo", "127.0.0.1", "255.0.0.0"}, {"enp3s0", "Booth LAN", "", ""}};
    }
    static void save(QWidget* w, const std::string& name) {
        EXPECT_TRUE(testsupport::saveGrab(*w, "settings", name)) << name;
    }
    // outer must be an ancestor of inner, as mapTo requires. Touching an edge still counts as
    // inside.
    static bool inside(QWidget* outer, QWidget* inner) {
        const QRect r(inner->mapTo(outer, QPoint(0, 0)), inner->size());
        return outer->rect().contains(r);
    }
};

TEST_F(DMXDestGrab, EveryDMXRowKeepsItsControlsInsideTheSection) {
    setUpPlate();
    DMXAlias foh;
    foh.name = "FOH";
    foh.universe = 1;
    DMXAlias stage;
    stage.name = "stage left wash";
    stage.net = "artnet";
    stage.universe = 32767;
    app.doc.settings.dmxAliases = {foh, stage};
    // A long name that is not among the known interfaces, paired with a long alias name, makes
    // this row the demanding one for width.
    app.machine.slotInterfaces["stage left wash"] = "enx00e04c680001";
    QWidget* section = open(app.buildDMXAliasSection());
    for (std::size_t i = 0; i < app.dmxIfacePopups.size(); ++i) {
        EXPECT_TRUE(inside(section, app.dmxIfacePopups[i])) << "row " << i << "'s interface pop-up is cut off";
        EXPECT_TRUE(inside(section, app.dmxNameFields[i]));
    }
    save(section, "section-dmx-aliases-night-1.25.png");
}

TEST_F(DMXDestGrab, TheDestinationTableShowsItsRowsWithTheirPopupsInTheirColumn) {
    setUpPlate();
    OSCDestination desk;
    desk.name = "Desk";
    desk.host = "127.0.0.1";
    desk.port = 53000;
    OSCDestination video = desk;
    video.name = "video server";
    video.port = 7000;
    app.doc.settings.oscDestinations = {desk, video};
    app.machine.slotInterfaces["video server"] = "wlan4";
    QWidget* section = open(app.buildOSCDestinationSection());
    ASSERT_TRUE(app.destTable);
    for (int row = 0; row < 2; ++row) {
        QWidget* popup = app.destTable->cellWidget(row, "d-iface");
        ASSERT_TRUE(popup);
        EXPECT_TRUE(popup->isVisible()) << "row " << row;
        // The pop-up was found by identifier, the width goes by number: column 3 is the fourth
        // one, the interface.
        EXPECT_EQ(popup->width(), app.destTable->columnWidth(3)) << "the pop-up fills its column";
    }
    save(section, "section-osc-destinations-night-1.25.png");
}

}  // namespace
