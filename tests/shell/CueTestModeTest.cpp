// End to end through the real start-up and window: a DISABLED show whose cue
// "Go 1" sends OSC to liblo's oscdump on 127.0.0.1. Test Mode comes on by its
// chip, a click on the cue's ▶ sends for real, the Monitor table and the test
// log say so, and the cue's row flashes and fades. Grabs of the Cues tab in
// Test Mode.
#include "shell/ShellTestSupport.h"
#include "support/LibloTools.h"
#include "ui/mainwindow/CueCellDelegate.h"
#include "ui/mainwindow/CueControls.h"
#include "ui/mainwindow/TableRows.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using namespace std::chrono_literals;

namespace {
struct CueTestMode : shelltest::Home {};
}  // namespace

TEST_F(CueTestMode, TheChipThenTheRowsButtonSendsWhileDisabled) {
    const int port = testsupport::freeUdpPort();
    testsupport::Oscdump dump(port);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    saveLoopbackMachine();
    ParlaneDocument d;
    d.settings.oscDestinations = {
        OSCDestination{.name = "Show", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(port)}};
    CueEntry cue;
    cue.name = "Go 1";
    cue.trigger = trigger::OscAddress{"/go/1"};
    const Action send = action::OscSend{.dest = "Show", .address = "/cue/1/go", .args = {OSCArg(std::int32_t{7})}};
    cue.actions = {send};
    d.entries = {cue};
    auto app = launchWith(d);
    ASSERT_TRUE(app->window);
    ASSERT_FALSE(app->enabled);

    app->selectedTab = 1;
    app->tabChanged();
    auto* chip = app->window->findChild<PlateButton*>("testModeButton");
    ASSERT_TRUE(chip);
    auto* log = app->window->findChild<QPlainTextEdit*>("testLogScroll");
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->isHidden());
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(app->testMode);
    EXPECT_TRUE(chip->toggledOn());
    EXPECT_FALSE(log->isHidden());

    // The cue's row, and a click on its ▶.
    std::optional<int> row;
    for (std::size_t i = 0; i < app->cueDisplayRows.size(); ++i)
        if (app->cueDisplayRows[i] == CueDisplayRow{cuerow::Entry{0}}) row = int(i);
    ASSERT_TRUE(row);
    auto* model = qobject_cast<TableRows*>(app->cuesTable->model());
    ASSERT_TRUE(model);
    const QRect cell = app->cuesTable->visualRect(model->index(*row, int(model->ids().indexOf("test"))));
    const QPoint go = CueControls::fireRect(QRectF(cell)).center().toPoint();
    auto* delegate = qobject_cast<CueCellDelegate*>(app->cuesTable->itemDelegate());
    ASSERT_TRUE(delegate);
    std::optional<std::string> received;
    for (int i = 0; i < 50 && !received; ++i) {
        QTest::mouseClick(app->cuesTable->viewport(), Qt::LeftButton, {}, go);
        if (i == 0) {
            EXPECT_NEAR(app->cueRowFlash(std::size_t(*row)), 0.3, 0.01);  // lit at once
            EXPECT_TRUE(delegate->flashing(*row, CueControls::Part::fire));
        }
        received = dump.line(100ms);
    }
    ASSERT_TRUE(received);
    EXPECT_TRUE(received->ends_with(" /cue/1/go i 7")) << *received;

    auto* table = app->window->findChild<QTableView*>("monitorTable");
    ASSERT_TRUE(table);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const auto* model = table->model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 1).data().toString() == "test" && model->index(r, 2).data().toString() == "RULE" &&
                    model->index(r, 3).data().toString() == "test button" &&
                    model->index(r, 4).data().toString() == "▶ Go 1 (test)")
                    return true;
            return false;
        },
        testsupport::patience));

    const std::string step = send.summary() + " → ok";
    ASSERT_TRUE(testsupport::waitUntil([&] { return log->toPlainText().toStdString().ends_with(step); }, testsupport::patience))
        << log->toPlainText().toStdString();
    const auto text = log->toPlainText().toStdString();
    const auto last = text.substr(text.rfind('\n') + 1);
    EXPECT_EQ(last.substr(9), "▶ Go 1 — " + step);

    // The flash clock fades the row.
    ASSERT_TRUE(app->flashTimer);
    const double lit = app->cueRowFlash(std::size_t(*row));
    EXPECT_GT(lit, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->cueRowFlash(std::size_t(*row)) < lit - 0.02; }, testsupport::patience));
    EXPECT_GT(app->cueRowFlash(std::size_t(*row)), 0);
}

TEST_F(CueTestMode, Grabs) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "cues";
    std::filesystem::create_directories(dir);
    Plate::useDefaults(defaults);
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        Plate::setMode(mode);
        Plate::setScale(1.25);
        Plate::applyPalette();
        ParlaneDocument d;
        CueEntry go;
        go.name = "Go 1";
        go.trigger = trigger::OscAddress{"/go/1"};
        go.actions = {action::Wait{.ms = 1500}};
        CueEntry door;
        door.name = "Door";
        door.group = "FX";
        door.exitActions = {action::LogMessage{.text = "shut"}};
        CueEntry off;
        off.name = "Spare";
        off.group = "FX";
        off.enabled = false;
        d.entries = {go, door, off};
        auto app = launchWith(d);
        ASSERT_TRUE(app->window);
        app->selectedTab = 1;
        app->tabChanged();
        app->toggleTestMode();
        app->appendTestLog("▶ Go 1 — wait 1500 ms");
        // A sweep half-way, and a fade.
        app->markFired(app->doc.entries[0].id, 1500);
        app->markFired(app->doc.entries[1].id, 0);
        const auto t0 = app->sweep.begin()->second.first;
        app->tickFlash(t0 + 750ms);
        // The picture holds that moment: the flash clock's own tick, on a
        // machine slow enough to reach it, would move the sweep to the real
        // time since the fire.
        if (app->flashTimer) app->flashTimer->stop();
        app->window->resize(1280, 720);
        QApplication::processEvents();
        const auto name = std::string("cues-testmode-") + (mode == Plate::Mode::day ? "day" : "night") + "-1.25.png";
        const QImage shot = app->window->grab().toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString((dir / name).string())));
        // Half-way through its sweep, Go 1's row is lit from the left to
        // about its middle and not beyond (seen above its letters).
        const QWidget* viewport = app->cuesTable->viewport();
        int goRow = -1;
        for (std::size_t r = 0; r < app->cueDisplayRows.size(); ++r)
            if (app->entryIndex(int(r)) == std::optional<std::size_t>(0)) goRow = int(r);
        ASSERT_GE(goRow, 0);
        const auto across = [&](double share) {
            return shot.pixelColor(viewport->mapTo(
                app->window, QPoint(int(viewport->width() * share), app->cuesTable->rowViewportPosition(goRow) + 3)));
        };
        const QColor lit = across(0.3), unlit = across(0.8);
        EXPECT_GT(std::abs(lit.red() - unlit.red()) + std::abs(lit.green() - unlit.green()) +
                      std::abs(lit.blue() - unlit.blue()),
                  24)
            << name;
    }
    Plate::useDefaults(defaults);
    Plate::applyPalette();
}
