// The main window in both plates at three text scales, ENABLED and
// DISABLED, and the banner in two of its states, saved as pictures under
// the build folder for review.
#include "shell/WindowTestSupport.h"

#include "shell/WindowChrome.h"
#include "ui/mainwindow/MonitorSampleRows.h"
#include "ui/mainwindow/TableRows.h"
#include "ui/plate/Contrast.h"
#include "ui/plate/RowSelection.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

using shelltest::Window;

namespace {

struct Grabs : Window {
    // A window built afresh in the look, as a launch builds it.
    void build(Plate::Mode mode, double scale) {
        look(mode, scale);
        delete app->window.data();
        app->setupWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    }
    // Every control shown that may grow is as wide as its title wants, and
    // all lie inside the window. (A hidden tab's controls are laid out only
    // when it shows.)
    void expectNothingCut() const {
        const QRect inside = app->window->centralWidget()->rect();
        for (auto* b : app->window->findChildren<PlateButton*>()) {
            if (!b->isVisibleTo(app->window)) continue;
            const bool fixedWidth = b->minimumWidth() == b->maximumWidth();  // the plate-mode button
            if (!fixedWidth) EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            EXPECT_TRUE(inside.contains(QRect(b->mapTo(app->window->centralWidget(), QPoint()), b->size())))
                << b->text().toStdString();
        }
    }
    // Every column of the table ends inside its viewport.
    static void expectColumnsInside(const QTableView* table, const std::string& where) {
        const QHeaderView* header = table->horizontalHeader();
        for (int i = 0; i < header->count(); ++i)
            EXPECT_LE(header->sectionViewportPosition(i) + header->sectionSize(i), table->viewport()->width())
                << where << " " << table->objectName().toStdString() << " column " << i;
    }
    // The table at the window's own width and at the least it allows.
    void expectColumnsInsideAtEveryWidth(const QTableView* table, const std::string& where) {
        const QSize size = app->window->size();
        expectColumnsInside(table, where);
        app->window->resize(app->window->minimumWidth(), size.height());
        QApplication::processEvents();
        expectColumnsInside(table, where + " at the least width");
        app->window->resize(size);
        QApplication::processEvents();
    }
    // How well the selected row's text in one column reads, as drawn: its
    // strongest pixel against the row's ground beside the text.
    static double selectedTextContrast(QTableView* table, int row, int column) {
        const QImage image = table->viewport()->grab().toImage();
        const int top = table->rowViewportPosition(row), height = table->rowHeight(row);
        const QRect cell(table->columnViewportPosition(column), top, table->columnWidth(column), height);
        const QColor ground = image.pixelColor(table->viewport()->width() - 2, top + height / 2);
        double best = 1;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                best = std::max(best, Contrast::ratio(image.pixelColor(x, y), ground));
        EXPECT_LT(Contrast::ratio(ground, RowSelection::ground()), 1.1) << "not the selection's ground";
        return best;
    }
};

}  // namespace

TEST_F(Grabs, WindowInEveryLook) {
    app->doc.entries.resize(12);
    app->docURL = home.path() / "Show.parlane";
    for (int i = 0; i < 6; ++i) app->addRow("desk", "OSC", "/eos/out/event/cue/1/" + std::to_string(i) + "/fire");
    app->addRow("—", "system", "listening for OSC on lo port 8000");

    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (double scale : {1.25, 1.5, 2.0}) {
            build(mode, scale);
            const std::string look = Plate::rawValue(mode) + "-" + WindowChrome::scaleText(scale);
            SCOPED_TRACE(look);
            QWidget* content = app->window->centralWidget();
            // 1040 × 660 at the usual scale; at larger ones the Monitor's
            // rows (its five-line pane above all) may need more of both.
            if (scale == 1.25) {
                EXPECT_EQ(content->width(), 1040);
                EXPECT_EQ(content->height(), 660);
            } else {
                EXPECT_GE(content->width(), 1040);
                EXPECT_GE(content->height(), 660);
            }
            auto* table = app->window->findChild<QTableView*>("monitorTable");
            ASSERT_TRUE(table);
            ASSERT_TRUE(testsupport::waitUntil([&] { return table->model()->rowCount() >= 7; }));
            // The window starts tall enough for eight of the Monitor's rows.
            EXPECT_GE(table->viewport()->height(),
                      WindowChrome::startRows * table->verticalHeader()->defaultSectionSize());
            for (bool on : {true, false}) {
                app->enabled = on;
                app->refreshHeader();
                app->refreshBanner();
                QApplication::processEvents();  // the rows lay out their new texts
                expectNothingCut();
                saveGrab(content, "window-" + look + "-" + (on ? "enabled" : "disabled") + ".png");
            }
            // Every other tab, its whole window: each tab's title (and
            // every other control's) whole inside its button, inside the
            // window.
            for (const auto& tab : WindowChrome::tabs()) {
                if (tab.tag == 0) continue;
                app->selectedTab = tab.tag;
                app->tabChanged();
                QApplication::processEvents();
                expectNothingCut();
                saveGrab(content, "window-" + look + "-" + tab.title + ".png");
            }
            app->selectedTab = 0;
            app->tabChanged();
        }
    }
}

TEST_F(Grabs, BannerNotSavedAndSilenced) {
    app->doc.entries.resize(1);
    build(Plate::Mode::night, 1.25);
    app->refreshBanner();
    QApplication::processEvents();
    EXPECT_FALSE(app->bannerFixBtn->isHidden());
    saveGrab(app->ifaceBanner, "banner-notsaved-night-1.25.png");

    app->docURL = home.path() / "Show.parlane";
    app->lastSilenced = {"en7: sACN out to Lights (switched off for sending)", "en8: OSC to Video"};
    build(Plate::Mode::day, 1.25);
    app->refreshBanner();
    QApplication::processEvents();
    EXPECT_EQ(app->ifaceBannerLabel->palette().color(QPalette::WindowText), Plate::warn());
    saveGrab(app->ifaceBanner, "banner-silenced-day-1.25.png");
}

TEST_F(Grabs, TablesWithASelectedRowInEveryLook) {
    CueEntry off;
    off.name = "Sting";
    off.group = "Act 1";
    off.enabled = false;  // drawn in the mute ink, the faintest of a row
    off.trigger = trigger::OscAddress{.address = "/sting"};
    off.actions = {action::LogMessage{.text = "sting"}};
    app->doc.entries.resize(3);
    app->doc.entries.push_back(off);
    app->docURL = home.path() / "Show.parlane";
    monitortest::addSampleRows(*app, 24);

    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (double scale : {1.25, 1.5, 2.0}) {
            app->selectedTab = 0;
            build(mode, scale);
            const std::string look = Plate::rawValue(mode) + "-" + WindowChrome::scaleText(scale);
            SCOPED_TRACE(look);

            // The Monitor, held with rows waiting, a row selected.
            QTableView* monitor = app->monitorTable;
            ASSERT_TRUE(testsupport::waitUntil([&] { return monitor->model()->rowCount() >= 24; }));
            if (!app->logPaused) app->toggleHold();
            for (int i = 0; i < 3; ++i) app->addRow("qlab", "OSC", "/cue/" + std::to_string(i) + "/go");
            app->refreshHeader();
            const int picked = monitor->model()->rowCount() - 3;
            monitor->selectRow(picked);
            QApplication::processEvents();
            expectColumnsInsideAtEveryWidth(monitor, look);
            // The time, in the faint ink, reads on the selection.
            EXPECT_GE(selectedTextContrast(monitor, picked, 0), Contrast::readable);
            // The waiting count is seen, whatever the line leaves out.
            EXPECT_TRUE(app->statusLabel->shown().startsWith("PAUSED · 3 waiting"))
                << app->statusLabel->shown().toStdString();
            saveGrab(app->window->centralWidget(), "tables-monitor-" + look + ".png");
            app->jumpToNow();

            // The cue table, the switched-off cue selected.
            app->selectedTab = 1;
            app->tabChanged();
            QApplication::processEvents();
            QTableView* cues = app->cuesTable;
            int row = -1;
            for (int r = 0; r < cues->model()->rowCount(); ++r)
                if (app->entryIndex(r) == std::optional<std::size_t>(3)) row = r;
            ASSERT_GE(row, 0);
            cues->selectRow(row);
            QApplication::processEvents();
            expectColumnsInsideAtEveryWidth(cues, look);
            const auto* rows = qobject_cast<const TableRows*>(cues->model());
            ASSERT_TRUE(rows);
            EXPECT_GE(selectedTextContrast(cues, row, int(rows->ids().indexOf("name"))), Contrast::readable);
            saveGrab(app->window->centralWidget(), "tables-cues-" + look + ".png");
        }
    }
}
