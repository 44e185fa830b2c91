// Grabs of the listen, MSC out, show and this-machine sections for review,
// under <build>/grabs/settings/, at night and by day: the framing popup
// greyed while TCP is off, the MIDI note on two lines, and the show's long
// captions whole beside their fields at the tab's usual width.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/ListenSectionView.h"
#include "ui/settings/MachineSectionView.h"
#include "ui/settings/MscOutView.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/ShowSectionView.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Opens the whole settings view at text scale 1.25, once by night and once by day, and saves
// pictures of single sections for a person to look at. Beside the pictures it measures what can be
// checked by itself: that the greyed pop-up looks different from the live one, and that notes and
// captions have room for their text. Each test sets the show's settings first and then calls
// open(), which builds, fills and shows the view on the wanted sub-tab.
struct SectionsGrab : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> view;

    void open(Plate::Mode mode, const std::string& sub) {
        // Mode, scale and palette are set before the view is built, so the widgets are made and
        // measured under them.
        Plate::setMode(mode);
        Plate::setScale(1.25);
        Plate::applyPalette();
        app.buildSettingsView();
        // The fixture takes ownership of the new view, and the one from the previous mode is
        // deleted here.
        view.reset(app.settingsView.data());
        app.refreshSettingsUI();
        view->resize(1040, 660);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        app.showSettings(sub);
        QCoreApplication::processEvents();
    }
    // The titled section a section view stands in.
    static QWidget* sectionOf(QWidget* content) { return content->parentWidget()->parentWidget(); }
    static void save(QWidget* w, const std::string& name) {
        const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "settings";
        std::filesystem::create_directories(dir);
        const auto path = dir / name;
        EXPECT_TRUE(w->grab().save(QString::fromStdString(path.string()))) << path;
    }
};

TEST_F(SectionsGrab, TheFramingPopupIsGreyedWhileTCPIsOff) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        app.doc.settings.oscInTCP = false;
        app.doc.settings.oscInEnabled = true;
        open(mode, "listen");
        QComboBox* framing = app.listenSection->oscInFramingPopup();
        ASSERT_FALSE(framing->isEnabled());
        QLabel* note = nullptr;
        // The note is recognised by its word wrap; if several labels wrap, the last one found is
        // measured.
        for (auto* label : app.listenSection->findChildren<QLabel*>())
            if (label->wordWrap()) note = label;
        ASSERT_TRUE(note);
        // Two lines of the label's own font, with 4 pixels to spare.
        EXPECT_LE(note->height(), 2 * note->fontMetrics().lineSpacing() + 4)
            << "the MIDI note takes more than two lines";
        // Kept from before TCP is switched on, to be compared with the enabled pop-up below.
        const QImage greyed = framing->grab().toImage();
        save(sectionOf(app.listenSection),
             std::string("section-listen-tcp-off-") + (mode == Plate::Mode::night ? "night" : "day") + ".png");
        app.doc.settings.oscInTCP = true;
        // Changing the setting alone does not touch the widgets; the refresh carries it to the
        // pop-up.
        app.refreshSettingsUI();
        ASSERT_TRUE(framing->isEnabled());
        EXPECT_NE(framing->grab().toImage(), greyed) << "the greyed popup looks like the live one";
        save(sectionOf(app.mscOutSection),
             std::string("section-msc-out-") + (mode == Plate::Mode::night ? "night" : "day") + ".png");
    }
}

TEST_F(SectionsGrab, TheShowsCaptionsStandWholeBesideTheirFields) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        app.doc.settings.beaconInterfaces = "eth0";
        open(mode, "show");
        const std::string name = mode == Plate::Mode::night ? "night" : "day";
        save(sectionOf(app.showSection), "section-show-" + name + ".png");
        save(sectionOf(app.machineSection), "section-this-machine-" + name + ".png");
        for (auto* label : app.showSection->findChildren<QLabel*>()) {
            // Hidden or empty labels show no caption that could be cut off.
            if (!label->isVisible() || label->text().isEmpty()) continue;
            // A label narrower than its size hint would cut its text.
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
        QComboBox* via = app.showSection->beaconInterfacesPopup();
        // The pop-up needs room for this label even though the show stores "eth0".
        EXPECT_GE(via->width(), via->fontMetrics().horizontalAdvance("all interfaces"));
    }
}

}  // namespace
