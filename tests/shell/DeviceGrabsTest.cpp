// The six alias pages that hold device tables, with a show of one or two
// devices of each kind (some addressed on this machine, some without an
// address, some suspended), in both plates at three text scales, through
// the real start-up and window; saved under the build folder as
// grabs/settings/devices-<page>-<plate>-<scale>.png. At the largest scale
// the window is widened until every value reads whole. Each picture is
// checked for what the operator reads from it: the page's tables stand
// inside the page's width, every column stands inside its table with no
// horizontal scroll bar, every value in their cells reads whole, and the
// first table's add button is in view. In the narrowest window at the
// largest scale every column still stands inside, and a value that cannot
// read whole ends in "…" with its whole text as its tip.
// The HELO password dialog is saved as grabs/settings/helo-password-night-1.25.png.
#include "shell/ColumnsInView.h"
#include "shell/DevicePages.h"
#include "shell/WindowTestSupport.h"
#include "ui/plate/TextFitCheck.h"

#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>

#include <filesystem>

using namespace devicepages;
using shelltest::Window;

namespace {

ParlaneDocument deviceGrabsShow() {
    ParlaneDocument d;
    Settings& s = d.settings;
    s.videohubs = std::vector{VideohubDef{.name = "Stage", .host = "127.0.0.1:9990", .mac = "e8:9f:80:01:f9:69"},
                              VideohubDef{.name = "Broadcast"}};
    s.hyperdecks = std::vector{HyperDeckDef{.name = "Deck A", .host = "127.0.0.1:9994"}};
    s.cameras = std::vector{CameraDef{.name = "camera 1", .host = "127.0.0.1:8081"},
                            CameraDef{.name = "camera 2", .host = "127.0.0.1:8082", .suspended = true}};
    s.dmxAliases = {DMXAlias{.name = "cams", .net = "sacn", .universe = 9}};
    s.cameraLinks = std::vector{CameraLink{.camera = "camera 1", .param = "gain", .slot = "cams", .channel = 1}};
    s.ptzCameras = std::vector{PTZDef{.name = "ptz 1", .host = "127.0.0.1:5678"},
                               PTZDef{.name = "ptz 2", .host = "127.0.0.1:5679", .suspended = true}};
    s.helos = std::vector{HeloDef{.name = "Stream", .host = "127.0.0.1:8080"}, HeloDef{.name = "Record"}};
    s.gpioBoxes = std::vector{GPIOBoxDef{.name = "g", .host = "127.0.0.1:1502", .profile = "standard"},
                              GPIOBoxDef{.name = "doors", .unit = 3}};
    s.eosConsoles = std::vector{EosDef{.name = "Eos main", .host = "127.0.0.1:3037"},
                                EosDef{.name = "Eos backup", .host = "127.0.0.1:3038", .suspended = true}};
    s.galaxies = std::vector{GalaxyDevice{.name = "galaxy1", .host = "127.0.0.1", .port = 25003},
                             GalaxyDevice{.name = "galaxy2", .host = "127.0.0.1", .port = 25004, .suspended = true}};
    return d;
}

struct DeviceGrabs : Window {
    DeviceGrabs() {
        lastDocument(deviceGrabsShow());
        app->applicationDidFinishLaunching();
    }

    static std::filesystem::path settingsGrabDir() { return testsupport::grabDir("settings"); }
    QWidget* viewport() const {
        auto* scroll = app->settingsView ? app->settingsView->findChild<QScrollArea*>("settingsScroll") : nullptr;
        return scroll ? scroll->viewport() : nullptr;
    }
    // A widget's place in the page's visible part.
    QRect inView(const QWidget* w) const { return QRect(w->mapTo(viewport(), QPoint()), w->size()); }
    // How much wider the widest table must be to show all its columns.
    // How much wider the tables must be for every value to read whole.
    static int deviceGrabsValuesCut(const std::vector<SettingsTableView*>& tables) {
        int most = 0;
        for (auto* t : tables) {
            const auto needs = t->columnNeeds();
            int keep = 0;
            for (int k : needs.keep) keep += k;
            most = std::max(most, keep - t->viewport()->width());
        }
        return most;
    }
    static int deviceGrabsShortfall(const std::vector<SettingsTableView*>& tables) {
        int most = 0;
        for (auto* t : tables)
            if (t) most = std::max(most, t->horizontalHeader()->length() - t->viewport()->width());
        return most;
    }
};

struct DeviceGrabPage {
    const char* file;
    const char* category;
    const char* maker;
    const char* add;  // the first table's add button
    std::function<std::vector<SettingsTableView*>(const AppDelegate&)> tables;
};

const std::vector<DeviceGrabPage>& deviceGrabPages() {
    static const std::vector<DeviceGrabPage> pages = {
        {"lighting-etc", "Lighting", "ETC", "addEosConsole",
         [](const AppDelegate& a) { return std::vector<SettingsTableView*>{a.eosTable}; }},
        {"audio-meyer-sound", "Audio", "", "addGalaxy",
         [](const AppDelegate& a) { return std::vector<SettingsTableView*>{a.galTable}; }},
        {"video-blackmagic-design", "Video", "Blackmagic Design", "addVideohub",
         [](const AppDelegate& a) {
             return std::vector<SettingsTableView*>{a.vhTable, a.hdkTable, a.camTable};
         }},
        {"video-ptzoptics", "Video", "PTZOptics", "addPTZCamera",
         [](const AppDelegate& a) { return std::vector<SettingsTableView*>{a.ptzTable}; }},
        {"video-aja", "Video", "AJA Video Systems", "addHELO",
         [](const AppDelegate& a) { return std::vector<SettingsTableView*>{a.heloTable}; }},
        {"gpio", "GPIO", "", "addGPIOBox",
         [](const AppDelegate& a) { return std::vector<SettingsTableView*>{a.gpioTable}; }},
    };
    return pages;
}

TEST_F(DeviceGrabs, EveryDevicePageInBothPlatesAtThreeScales) {
    struct DeviceGrabLook {
        Plate::Mode mode;
        const char* plate;
        double scale;
        const char* scaleName;
    };
    const DeviceGrabLook looks[] = {
        {Plate::Mode::night, "night", 1.25, "1.25"}, {Plate::Mode::night, "night", 1.5, "1.5"},
        {Plate::Mode::night, "night", 2.0, "2.0"},   {Plate::Mode::day, "day", 1.25, "1.25"},
        {Plate::Mode::day, "day", 1.5, "1.5"},       {Plate::Mode::day, "day", 2.0, "2.0"}};
    int pictures = 0;
    for (const DeviceGrabLook& l : looks) {
        look(l.mode, l.scale);
        app->rebuildUI();
        app->finishRebuildNow();
        app->window->resize(1040, 660);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        for (const DeviceGrabPage& p : deviceGrabPages()) {
            const std::string where = std::string(p.file) + " " + l.plate + " " + l.scaleName;
            ASSERT_TRUE(showPage(*app, p.category, p.maker)) << where;
            QApplication::processEvents();
            const auto tables = p.tables(*app);
            ASSERT_FALSE(tables.empty());
            for (auto* t : tables) ASSERT_TRUE(t) << where << ": a table is missing";
            // The largest text: the window grows until every value reads
            // whole.
            if (l.scale >= 2.0)
                for (int round = 0; round < 4 && deviceGrabsValuesCut(tables) > 0; ++round) {
                    app->window->resize(std::min(2600, app->window->width() + deviceGrabsValuesCut(tables) + 8),
                                        std::max(900, app->window->height()));
                    QApplication::processEvents();
                }

            const QPixmap grab = app->window->grab();
            const auto path =
                settingsGrabDir() / ("devices-" + std::string(p.file) + "-" + l.plate + "-" + l.scaleName + ".png");
            ASSERT_TRUE(grab.save(QString::fromStdString(path.string()))) << path;
            ++pictures;

            // The page's tables stand inside its visible width, and the
            // first table's add button is in view.
            QWidget* view = viewport();
            ASSERT_TRUE(view);
            for (auto* t : tables) {
                const QRect r = inView(t);
                EXPECT_GE(r.left(), 0) << where << ": " << t->objectName().toStdString();
                EXPECT_LE(r.right(), view->width() - 1) << where << ": " << t->objectName().toStdString();
            }
            // Every column of every table inside it, at every scale.
            EXPECT_LE(deviceGrabsShortfall(tables), 0) << where << ": a table's columns do not all show";
            for (auto* t : tables) {
                const auto past = columnsinview::pastView(t);
                EXPECT_TRUE(past.empty()) << where << textfit::listed(past);
            }
            // Every value a cell holds reads whole: no address or MAC shows
            // without its first or last characters.
            for (auto* t : tables) {
                EXPECT_GT(t->model()->rowCount(), 0) << where << ": " << t->objectName().toStdString();
                EXPECT_TRUE(textCell(t, 0, t->columns().front().id))
                    << where << ": " << t->objectName().toStdString() << " shows no name";
            }
            for (auto* t : tables)
                for (int row = 0; row < t->model()->rowCount(); ++row)
                    for (const auto& column : t->columns()) {
                        auto* field = textCell(t, row, column.id);
                        if (!field || field->text().isEmpty()) continue;
                        const QMargins margins = field->textMargins();
                        const int room = field->contentsRect().width() - margins.left() - margins.right() - 4;
                        EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), room)
                            << where << ": " << field->text().toStdString() << " in " << column.id << " is cut";
                    }
            PlateButton* add = namedButton(*app, p.add);
            ASSERT_TRUE(add) << where;
            EXPECT_TRUE(add->isVisibleTo(app->window)) << where;
            const QRect button = inView(add);
            EXPECT_TRUE(QRect(QPoint(), view->size()).contains(button)) << where << ": " << p.add << " is out of view";
        }
    }
    EXPECT_EQ(pictures, 36);
}

TEST_F(DeviceGrabs, TheNarrowestWindowAtTheLargestScaleKeepsEveryColumnInside) {
    look(Plate::Mode::night, 2.0);
    app->rebuildUI();
    app->finishRebuildNow();
    app->window->resize(400, 900);  // held at its least width
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    for (const DeviceGrabPage& p : deviceGrabPages()) {
        const std::string where = std::string(p.file) + " narrowest";
        ASSERT_TRUE(showPage(*app, p.category, p.maker)) << where;
        QApplication::processEvents();
        const auto path = settingsGrabDir() / ("devices-" + std::string(p.file) + "-night-2.0-narrowest.png");
        EXPECT_TRUE(app->window->grab().save(QString::fromStdString(path.string()))) << path;
        for (auto* t : p.tables(*app)) {
            ASSERT_TRUE(t) << where;
            const auto past = columnsinview::pastView(t);
            EXPECT_TRUE(past.empty()) << where << textfit::listed(past);
            // No text of the table cut in silence: its titles, its cells,
            // a value that cannot read whole shown with "…".
            const auto cuts = textfit::cutTexts(t);
            EXPECT_TRUE(cuts.empty()) << where << textfit::listed(cuts);
            for (int row = 0; row < t->model()->rowCount(); ++row)
                for (const auto& column : t->columns()) {
                    auto* field = textCell(t, row, column.id);
                    if (!field || field->text().isEmpty() || field->shownText() == field->text()) continue;
                    EXPECT_TRUE(field->shownText().endsWith(QChar(0x2026))) << where << ": " << column.id;
                    EXPECT_EQ(textfit::tipAt(field, field->rect().center()), field->text()) << where << ": " << column.id;
                }
        }
    }
}

TEST_F(DeviceGrabs, TheCameraSectionScrolledIntoView) {
    look(Plate::Mode::night, 1.25);
    app->rebuildUI();
    app->finishRebuildNow();
    app->window->resize(1040, 660);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    ASSERT_TRUE(showPage(*app, "Video", "Blackmagic Design"));
    ASSERT_TRUE(app->camTable);
    auto* scroll = app->settingsView->findChild<QScrollArea*>("settingsScroll");
    ASSERT_TRUE(scroll);
    PlateButton* add = namedButton(*app, "addCamera");
    ASSERT_TRUE(add);
    // The page scrolled down until the camera buttons stand near its foot.
    QApplication::processEvents();
    ASSERT_TRUE(scroll->widget() && scroll->widget()->isAncestorOf(add));
    const int foot = add->mapTo(scroll->widget(), QPoint(0, add->height())).y();
    scroll->verticalScrollBar()->setValue(foot - scroll->viewport()->height() + add->height());
    QApplication::processEvents();
    const auto path = settingsGrabDir() / "devices-video-blackmagic-design-cameras-night-1.25.png";
    EXPECT_TRUE(app->window->grab().save(QString::fromStdString(path.string()))) << path;
    // The camera's links button and the add button are in view together.
    QWidget* links = app->camTable->cellWidget(0, "cam-links");
    ASSERT_TRUE(links);
    const QRect view(QPoint(), viewport()->size());
    EXPECT_TRUE(view.contains(inView(links))) << "the links button is out of view";
    EXPECT_TRUE(view.contains(inView(add))) << "the add button is out of view";
}

TEST_F(DeviceGrabs, TheHeloPasswordDialogInTheNightPlate) {
    look(Plate::Mode::night, 1.25);
    app->rebuildUI();
    app->finishRebuildNow();
    app->window->resize(1040, 660);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    ASSERT_TRUE(showPage(*app, "Video", "AJA Video Systems"));
    ASSERT_TRUE(app->heloTable);
    app->heloTable->selectRow(0);
    const auto path = settingsGrabDir() / "helo-password-night-1.25.png";
    bool saved = false;
    QRect dialogRect;
    std::vector<QRect> parts;
    ASSERT_TRUE(answerHeloPassword(*app, [&](QDialog* dialog) {
        QApplication::processEvents();
        saved = dialog->grab().save(QString::fromStdString(path.string()));
        dialogRect = dialog->rect();
        for (QWidget* w :
             {static_cast<QWidget*>(titled(dialog, "Save")), static_cast<QWidget*>(titled(dialog, "Cancel")),
              static_cast<QWidget*>(dialog->findChild<QLineEdit*>())})
            if (w) parts.emplace_back(w->mapTo(dialog, QPoint()), w->size());
        if (auto* cancel = titled(dialog, "Cancel")) QTest::mouseClick(cancel, Qt::LeftButton);
    }));
    EXPECT_TRUE(saved) << path;
    // The field and both buttons are drawn whole inside the dialog.
    ASSERT_EQ(parts.size(), 3u);
    for (const QRect& r : parts) EXPECT_TRUE(dialogRect.contains(r)) << r.x() << "," << r.y();
}

}  // namespace
