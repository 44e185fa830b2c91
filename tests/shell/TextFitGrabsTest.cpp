// Every Settings page, the Cues, Recall and Monitor tabs at the text scales
// 1.0, 1.25, 1.5 and 2.0, night and day, in a window built at that scale's start
// size, saved as grabs/fit/<tab>-<plate>-<scale>.png. Each picture is
// checked for what an operator reads from it: no text is cut short without
// "…" and its whole text as its tooltip; every column of every table stands
// inside its table, with no horizontal scroll bar to reach it; the window
// starts tall enough for eight Monitor rows.
#include "shell/ColumnsInView.h"
#include "shell/WindowTestSupport.h"

#include "shell/WindowChrome.h"
#include "ui/plate/TextFitCheck.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <filesystem>
#include <string>
#include <vector>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace text_fit_grabs_test {

using shelltest::Window;

namespace {

struct TextFit : Window {
    TextFit() {
        app->applicationDidFinishLaunching();  // an empty show, no file: it opens on Settings
        auto& s = app->doc.settings;
        s.dmxAliases.push_back(DMXAlias{.name = "desk", .net = "sacn", .universe = 1});
        s.oscDestinations.push_back(OSCDestination{.name = "Lighting console", .host = "127.0.0.1", .port = 8000});
        // A device or two of every kind, addressed or not, one suspended,
        // so that every device table has rows to fit (none is dialled: the
        // show is not applied).
        s.videohubs = std::vector{VideohubDef{.name = "Stage router", .host = "127.0.0.1:9990",
                                              .mac = "e8:9f:80:01:f9:69"},
                                  VideohubDef{.name = "Broadcast", .suspended = true}};
        s.hyperdecks = std::vector{HyperDeckDef{.name = "Deck A", .host = "127.0.0.1:9994"}};
        s.cameras = std::vector{CameraDef{.name = "camera 1", .host = "127.0.0.1:8081"},
                                CameraDef{.name = "camera 2", .suspended = true}};
        s.ptzCameras = std::vector{PTZDef{.name = "ptz 1", .host = "127.0.0.1:5678", .suspended = true}};
        s.helos = std::vector{HeloDef{.name = "Stream", .host = "127.0.0.1:8080"}, HeloDef{.name = "Record"}};
        s.gpioBoxes = std::vector{GPIOBoxDef{.name = "doors", .host = "127.0.0.1:1502", .profile = "standard"},
                                  GPIOBoxDef{.name = "pit", .unit = 3, .suspended = true}};
        s.eosConsoles = std::vector{EosDef{.name = "Eos main", .host = "127.0.0.1:3037"}};
        s.galaxies = std::vector{GalaxyDevice{.name = "galaxy1", .host = "127.0.0.1", .port = 25003},
                                 GalaxyDevice{.name = "galaxy2", .host = "127.0.0.1", .port = 25004, .suspended = true}};
        for (int i = 0; i < 6; ++i) {
            CueEntry cue;
            cue.name = "House to half " + std::to_string(i);
            cue.group = "Act 1";
            if (i % 2 == 0) cue.trigger = trigger::DmxLevel{.slot = "desk", .channel = 1, .lo = 128, .hi = 255};
            else cue.trigger = trigger::OscAddress{.address = "/eos/out/event/cue/1/" + std::to_string(i) + "/fire"};
            cue.actions = {action::OscSend{.dest = "Lighting console", .address = "/eos/cue/1/" + std::to_string(i) +
                                                                                  "/fire/and/a/long/tail/of/words"},
                           action::LogMessage{.text = "house lights to half for the second act"}};
            app->doc.entries.push_back(cue);
        }
        app->docURL = home.path() / "Show.parlane";
        for (int i = 0; i < 12; ++i)
            app->addRow("desk", "OSC",
                        "/eos/out/event/cue/1/" + std::to_string(i) +
                            "/fire and a message long enough to reach past the column at every scale",
                        "▶ House to half " + std::to_string(i % 6));
    }

    // A window built afresh in the look, at its start size, as a launch
    // builds it.
    void build(Plate::Mode mode, double scale) {
        look(mode, scale);
        delete app->window.data();
        app->setupWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        app->refreshSettingsUI();
        app->reloadCues();
        QApplication::processEvents();
    }

    static std::filesystem::path dir() {
        auto d = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "fit";
        std::filesystem::create_directories(d);
        return d;
    }

    void check(const std::string& where) {
        QApplication::processEvents();
        // A text set in that turn (the status line's tick) has its row laid
        // out anew in the next: the grab shows the window as it then stands.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const auto path = dir() / (where + ".png");
        EXPECT_TRUE(app->window->grab().save(QString::fromStdString(path.string()))) << path;
        const auto cuts = textfit::cutTexts(app->window);
        EXPECT_TRUE(cuts.empty()) << where << textfit::listed(cuts);
        const auto past = columnsinview::pastView(app->window);
        EXPECT_TRUE(past.empty()) << where << textfit::listed(past);
    }

    void showTab(int tag) {
        app->selectedTab = tag;
        app->tabChanged();
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(TextFit, NoTextIsCutInSilenceOnAnyPageAtAnyScale) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
            build(mode, scale);
            const std::string look = Plate::rawValue(mode) + "-" + WindowChrome::scaleText(scale);
            SCOPED_TRACE(look);

            showTab(2);
            for (std::size_t i = 0; i < app->settingsSubTabs.size(); ++i) {
                QTest::mouseClick(app->settingsSubTabs[i], Qt::LeftButton);
                check("settings-" + app->settingsSubTabNames[i] + "-" + look);
                if (app->settingsSubTabNames[i] != "aliases") continue;
                // Every category of aliases, each its own page.
                for (std::size_t c = 0; c < app->aliasCategoryButtons.size(); ++c) {
                    QTest::mouseClick(app->aliasCategoryButtons[c], Qt::LeftButton);
                    check("settings-aliases-" + app->aliasCategoryButtons[c]->text().toLower().toStdString() + "-" +
                          look);
                }
                QTest::mouseClick(app->aliasCategoryButtons.front(), Qt::LeftButton);
            }
            // The Cues tab while a recall button waits for its cue.
            app->pendingRecallPick = RecallPick{recallpick::NewButton{.row = 2, .col = 3}};
            app->refreshCuePickBanner();
            showTab(1);
            check("cues-" + look);
            app->cancelRecallPick();
            showTab(3);
            check("recall-" + look);
            showTab(0);
            QTableView* monitor = app->monitorTable;
            ASSERT_TRUE(testsupport::waitUntil([&] { return monitor->model()->rowCount() >= 12; }));
            check("monitor-" + look);
            // The window starts tall enough for eight of the Monitor's rows.
            EXPECT_GE(monitor->viewport()->height(),
                      WindowChrome::startRows * monitor->verticalHeader()->defaultSectionSize());

            // The largest text in a window as wide as the screen and a
            // little short of its height.
            if (scale == 2.0) {
                app->window->resize(1920, 1050);
                showTab(2);
                for (std::size_t i = 0; i < app->settingsSubTabs.size(); ++i) {
                    QTest::mouseClick(app->settingsSubTabs[i], Qt::LeftButton);
                    check("settings-" + app->settingsSubTabNames[i] + "-" + look + "-1920x1050");
                }
            }
        }
    }
}

}  // namespace text_fit_grabs_test
