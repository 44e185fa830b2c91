// Grabs of the device sections for review, under <build>/grabs/settings/,
// at night and at the text scale of 1.25: a section's captions, table and
// buttons within its box, and the camera section's found row beside them.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/settings/DeviceTablesUI.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// The host is a member of the derived fixture, so it and the section inside it are destroyed
// before the base's app.
struct DeviceSectionsGrab : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> host;

    // Fill the show's settings before calling, as both tests do. The returned section belongs to
    // host, so a second call deletes the first section.
    QWidget* open(DeviceKind kind) {
        // Mode, scale and palette are set before any widget exists, so the section is built under
        // them.
        Plate::setMode(Plate::Mode::night);
        Plate::setScale(1.25);
        Plate::applyPalette();
        host = std::make_unique<QWidget>();
        host->setAutoFillBackground(true);
        auto* stack = new QVBoxLayout(host.get());
        QWidget* section = app.buildDeviceSection(DeviceTablesUI::words(kind).section);
        stack->addWidget(section);
        // The stretch takes the spare height, so the section isn't spread over the window's 480.
        stack->addStretch();
        host->resize(1240, 480);
        host->show();
        // EXPECT, not ASSERT: gtest's fatal checks need a function returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        QCoreApplication::processEvents();
        return section;
    }
    static void save(QWidget* w, const std::string& name) {
        EXPECT_TRUE(testsupport::saveGrab(*w, "settings", name)) << name;
    }
    // inner must be a descendant of outer, as mapTo requires. Touching edges pass: in an outer 100
    // wide, an inner at x 60 may be 40 wide but not 41.
    static bool inside(QWidget* outer, QWidget* inner) {
        const QRect r(inner->mapTo(outer, QPoint(0, 0)), inner->size());
        return outer->rect().contains(r);
    }
};

TEST_F(DeviceSectionsGrab, TheVideohubSectionKeepsItsTableAndButtonsInsideItsBox) {
    VideohubDef stage;
    stage.name = "Stage";
    stage.host = "127.0.0.1:9990";
    VideohubDef foh = stage;
    foh.name = "FOH rack";
    app.doc.settings.videohubs = std::vector{stage, foh};
    QWidget* section = open(DeviceKind::videohub);
    ASSERT_TRUE(app.vhTable);
    EXPECT_TRUE(inside(section, app.vhTable));
    for (const char* name : {"addVideohub", "removeVideohub"}) {
        auto* button = section->findChild<PlateButton*>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(inside(section, button)) << name;
        EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << name << " is cut";
    }
    // The name repeats by hand the mode and scale set in open(), so change them together.
    save(section, "section-videohubs-night-1.25.png");
}

TEST_F(DeviceSectionsGrab, TheCameraSectionShowsTheFoundRowUnderItsButtons) {
    CameraDef cam;
    cam.name = "camera 1";
    app.doc.settings.cameras = std::vector{cam};
    QWidget* section = open(DeviceKind::camera);
    auto* add = section->findChild<PlateButton*>("addCamera");
    auto* found = section->findChild<PlateButton*>("addDiscovered");
    // Stops here on a null, since the lines below dereference these pointers.
    ASSERT_TRUE(add && found && app.discTable && app.scanIfacePopup);
    // Tops are compared in the section's coordinates, whatever each widget's direct parent. With y
    // growing downwards, the two checks give the order add button, table, found button.
    EXPECT_GT(found->mapTo(section, QPoint(0, 0)).y(), app.discTable->mapTo(section, QPoint(0, 0)).y())
        << "the found row under the found table";
    EXPECT_GT(app.discTable->mapTo(section, QPoint(0, 0)).y(), add->mapTo(section, QPoint(0, 0)).y());
    for (QWidget* w : {static_cast<QWidget*>(found), static_cast<QWidget*>(app.scanIfacePopup.data()),
                       static_cast<QWidget*>(app.discTable.data())})
        EXPECT_TRUE(inside(section, w)) << w->objectName().toStdString();
    save(section, "section-cameras-night-1.25.png");
}

}  // namespace
