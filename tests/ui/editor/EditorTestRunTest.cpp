// The editor's test buttons on a stand-in application that is DISABLED with
// Test Mode on: a row's ▶ and "▶ TEST ALL" reach oscdump, and a row that
// does not build sends nothing and says why in the test log.
#include "support/LibloTools.h"
#include "support/TestSupport.h"
#include "ui/editor/ActionListEditor.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/MonitorApp.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlayButton.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct EditorTestRun : mainwindowtest::PlatedAppOnHome<MonitorApp> {
    int port = testsupport::freeUdpPort();
    testsupport::Oscdump dump{port};

    EditorTestRun() {
        app.doc.settings.oscDestinations = {
            OSCDestination{.name = "Show", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(port)}};
        app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
        app.setEnabled(false);
        app.testMode = true;
    }

    ActionEditorContext context() {
        ActionEditorContext ctx{.destNames = {"Show"}, .vhOutTitles = {}, .vhInTitles = {}, .vhPorts = {}};
        ctx.testModeNow = [this] { return app.testMode; };
        ctx.runTest = [this](const BuiltActions& built, const std::string& label) { app.runEditorTest(built, label); };
        return ctx;
    }

    // The first datagram oscdump reads, the press repeated until it opens.
    std::optional<std::string> heard(const std::function<void()>& press) {
        for (int i = 0; i < 50; ++i) {
            press();
            if (auto line = dump.line(100ms)) return line;
        }
        return std::nullopt;
    }
};

}  // namespace

TEST_F(EditorTestRun, PlayAndTestAllSendAndABrokenRowSendsNothing) {
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    ActionListEditor list(context(), {action::OscSend{"Show", "/row", {OSCArg{7}}}, action::OscSend{"Show", "/all", {}}});
    list.show();
    auto* first = list.rows()[0];
    ASSERT_FALSE(first->testButton()->isHidden());

    const auto row = heard([&] { QTest::mouseClick(first->testButton(), Qt::LeftButton); });
    ASSERT_TRUE(row);
    EXPECT_NE(row->find("/row i 7"), std::string::npos) << *row;

    // a broken row: its message in the log, and the next datagram is the good run's
    first->field(0)->setText("row");
    QTest::keyClick(first->field(0), Qt::Key_Return);
    QTest::mouseClick(first->testButton(), Qt::LeftButton);
    EXPECT_NE(app.testLog.find("▶ OSC send — NOT SENT: OSC: address must start with /"), std::string::npos)
        << app.testLog;
    QTest::mouseClick(list.testAllButton(), Qt::LeftButton);
    EXPECT_NE(app.testLog.find("▶ actions — NOT SENT: OSC: address must start with /"), std::string::npos);

    first->field(0)->setText("/fixed");
    QTest::keyClick(first->field(0), Qt::Key_Return);
    QTest::mouseClick(list.testAllButton(), Qt::LeftButton);
    // Past the repeats of the first press, the next datagram is the mended
    // run's: the broken presses sent nothing, not even the rows that build.
    auto fixed = dump.line(5000ms);
    while (fixed && fixed->find("/row i 7") != std::string::npos) fixed = dump.line(5000ms);
    ASSERT_TRUE(fixed);
    EXPECT_NE(fixed->find("/fixed i 7"), std::string::npos) << *fixed;
    const auto second = dump.line(5000ms);
    ASSERT_TRUE(second);
    EXPECT_NE(second->find("/all"), std::string::npos) << *second;
}
