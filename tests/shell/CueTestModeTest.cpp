// End to end through the real start-up and window: a DISABLED show whose cue
// "Go 1" sends OSC to liblo's oscdump on 127.0.0.1. Test Mode comes on by its
// chip, the cue's test button sends for real, the Monitor table and the test
// log say so, and the cue's row flashes and fades.
#include "shell/ShellTestSupport.h"
#include "support/LibloTools.h"
#include "ui/plate/PlateButton.h"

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
    MachineConfig m;
    m.ifaceRules = {IfaceRule{.name = "lo"}};
    saveMachine(m);
    ParlaneDocument d;
    d.settings.oscDestinations = {
        OSCDestination{.name = "Show", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(port)}};
    CueEntry cue;
    cue.name = "Go 1";
    cue.trigger = trigger::OscAddress{"/go/1"};
    const Action send = action::OscSend{.dest = "Show", .address = "/cue/1/go", .args = {OSCArg(std::int32_t{7})}};
    cue.actions = {send};
    d.entries = {cue};
    lastDocument(d);
    auto app = makeApp();
    app->applicationDidFinishLaunching();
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

    // The cue's row, and its test button's press.
    std::optional<int> row;
    for (std::size_t i = 0; i < app->cueDisplayRows.size(); ++i)
        if (app->cueDisplayRows[i] == CueDisplayRow{cuerow::Entry{0}}) row = int(i);
    ASSERT_TRUE(row);
    std::optional<std::string> received;
    for (int i = 0; i < 50 && !received; ++i) {
        app->testRow(*row);
        if (i == 0) EXPECT_NEAR(app->cueRowFlash(std::size_t(*row)), 0.3, 0.01);  // lit at once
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
        5s));

    const std::string step = send.summary() + " → ok";
    ASSERT_TRUE(testsupport::waitUntil([&] { return log->toPlainText().toStdString().ends_with(step); }, 5s))
        << log->toPlainText().toStdString();
    const auto text = log->toPlainText().toStdString();
    const auto last = text.substr(text.rfind('\n') + 1);
    EXPECT_EQ(last.substr(9), "▶ Go 1 — " + step);

    // The flash clock fades the row.
    ASSERT_TRUE(app->flashTimer);
    const double lit = app->cueRowFlash(std::size_t(*row));
    EXPECT_GT(lit, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->cueRowFlash(std::size_t(*row)) < lit - 0.02; }, 5s));
    EXPECT_GT(app->cueRowFlash(std::size_t(*row)), 0);
}
