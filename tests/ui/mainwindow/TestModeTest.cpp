// Test Mode on the cue table's part, without a window: switching it, what a
// test button writes and sends (also while DISABLED, by execute's test flag,
// whatever the cue is called), the editor's three outcomes, the log's trim
// and the test buttons' looks.
#include "support/LibloTools.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/MonitorApp.h"
#include "ui/mainwindow/TestLog.h"
#include "ui/plate/PlateButton.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Fixture that points the destination "Show" at an oscdump process on a free port, so a test reads
// what really went out over UDP. The part is disabled for all its tests, so a send that arrives
// has got past that switch.
struct TestMode : mainwindowtest::AppOnHome<MonitorApp> {
    // Must stay declared before dump: members are initialised in declaration order, and dump's
    // initialiser reads port.
    int port = testsupport::freeUdpPort();
    testsupport::Oscdump dump{port};

    TestMode() {
        app.doc.settings.oscDestinations = {
            OSCDestination{.name = "Show", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(port)}};
        app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
        app.setEnabled(false);
    }

    // The dest here has to match the destination's name set in the constructor.
    static Action osc(std::string address) { return action::OscSend{.dest = "Show", .address = std::move(address)}; }

    // Call it only once a row has been written: back() on an empty container is undefined.
    const MonRow& lastRow() const { return app.rows.back(); }
    // Takes what follows the last newline and drops the nine characters of the clock and its
    // space, so "12:00:00 401" gives "401". A line of nine characters or fewer comes back whole,
    // and an empty log gives an empty string.
    std::string lastLogLine() const {
        const auto nl = app.testLog.rfind('\n');
        const std::string line = nl == std::string::npos ? app.testLog : app.testLog.substr(nl + 1);
        return line.size() > 9 ? line.substr(9) : line;  // after "HH:mm:ss "
    }
    // Waits for the log to gain a line.
    bool logged(std::size_t lines) {
        // Nothing else runs the event loop in a test, so events are pumped on each try. Newlines
        // stand only between lines, hence the count plus one; an empty log is ruled out first, as
        // it would count as one line.
        return testsupport::waitUntil([&] {
            QCoreApplication::processEvents();
            return !app.testLog.empty() &&
                   std::size_t(std::count(app.testLog.begin(), app.testLog.end(), '\n')) + 1 >= lines;
        });
    }
    // The first datagram oscdump reads, the run sent again until it opens.
    std::optional<std::string> received(const std::function<void()>& fire) {
        // A datagram sent before oscdump has its port open is lost, so the send is repeated, up to
        // 50 times with a 100 ms read after each. The run may therefore fire more than once, and
        // callers must not expect a single row or log line.
        for (int i = 0; i < 50; ++i) {
            fire();
            if (auto line = dump.line(100ms)) return line;
        }
        return std::nullopt;
    }
};

}  // namespace

TEST_F(TestMode, SwitchingShowsTheLogAndWritesItsRow) {
    // The test keeps ownership of both widgets; the app is only handed their bare pointers.
    auto chip = std::make_unique<PlateButton>("Test Mode");
    auto log = std::make_unique<QPlainTextEdit>();
    app.testModeButton = chip.get();
    app.testLogScroll = log.get();
    std::vector<bool> heard;
    app.editorTestModeChanged = [&](bool on) { heard.push_back(on); };
    app.toggleTestMode();
    EXPECT_TRUE(app.testMode);
    EXPECT_TRUE(chip->toggledOn());
    // A parentless widget that was never shown counts as hidden, so false here means the switch
    // itself showed it.
    EXPECT_FALSE(log->isHidden());
    EXPECT_EQ(lastRow().source, "—");
    EXPECT_EQ(lastRow().proto, "system");
    EXPECT_EQ(lastRow().message,
              "TEST MODE on — the cue list fires WHEN MET / WHEN UNMET, and the cue editor fires one step or one list");
    // Switched back through the editor's entry point, which must move the same state and reach the
    // same callback as toggleTestMode.
    app.editorToggleTestMode();
    EXPECT_FALSE(app.testMode);
    EXPECT_FALSE(chip->toggledOn());
    EXPECT_TRUE(log->isHidden());
    EXPECT_EQ(lastRow().message, "test mode off");
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(TestMode, ARowsButtonSendsWhileDisabledAndSaysSo) {
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    CueEntry cue;
    cue.name = "Go 1";
    cue.enabled = false;  // its own switch off: it sends all the same
    cue.actions = {osc("/go/1")};
    CueEntry quiet;  // no actions at all
    quiet.name = "Quiet";
    app.doc.entries = {cue, quiet};
    app.reloadCues();

    // Counts how often received() had to fire, since each press adds its own log line.
    std::size_t presses = 0;
    const auto line = received([&] {
        app.testRow(0);
        ++presses;
    });
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(" /go/1"), std::string::npos) << *line;
    const MonRow* fired = nullptr;
    // No break, so the newest matching row wins. The pointer goes into app.rows and is read before
    // events are pumped again, because a new row could move the elements.
    for (const auto& r : app.rows)
        if (r.source == "test") fired = &r;
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired->proto, "RULE");
    EXPECT_EQ(fired->message, "test button · entry off");
    EXPECT_EQ(fired->triggered, "▶ Go 1 (test)");
    // The press is repeated until oscdump listens: every press writes its
    // line when its steps are done, so wait for all of them.
    ASSERT_TRUE(logged(presses));
    // rfind with position 0 matches only at the start of the line, so this is a prefix check.
    EXPECT_EQ(lastLogLine().rfind("▶ Go 1 · entry off — ", 0), 0u) << lastLogLine();
    EXPECT_TRUE(lastLogLine().ends_with(" → ok")) << lastLogLine();
    EXPECT_TRUE(app.firedAt.count(cue.id));

    // No actions: the row flashes, the row is written, the log says so.
    const std::size_t lines = std::size_t(std::count(app.testLog.begin(), app.testLog.end(), '\n')) + 1;
    const auto beforeQuiet = app.rows.size();
    app.testRow(1);
    EXPECT_TRUE(app.firedAt.count(quiet.id));
    // The press's own row, wherever a late row of the first press lands.
    const auto quietRow = std::find_if(app.rows.begin() + std::ptrdiff_t(beforeQuiet), app.rows.end(),
                                       [](const MonRow& r) { return r.source == "test"; });
    ASSERT_NE(quietRow, app.rows.end());
    EXPECT_EQ(quietRow->message, "test button");
    EXPECT_EQ(quietRow->triggered, "▶ Quiet (test)");
    ASSERT_TRUE(logged(lines + 1));
    EXPECT_EQ(lastLogLine(), "▶ Quiet — no actions");

    // No exit actions: the exit button does nothing at all.
    const auto rowsBefore = app.rows.size();
    app.testRowExit(1);
    // With two entries the valid rows are 0 and 1, so 2 is the first index past the end. Neither
    // these presses nor the exit press above may add a row.
    for (int bad : {-1, 2, 99}) app.testRow(bad);
    EXPECT_EQ(app.rows.size(), rowsBefore);
}

TEST_F(TestMode, AnExitButtonAndWaitsThatSweep) {
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    CueEntry cue;
    cue.name = "Door";
    cue.actions = {action::Wait{.ms = 250}, action::Wait{.ms = 750}};
    // The 1 ms wait gives the exit list a sweep length that can't be mistaken for the 1.0 of the
    // entry's actions.
    cue.exitActions = {osc("/door/shut"), action::Wait{.ms = 1}};
    app.doc.entries = {cue};
    app.reloadCues();
    app.testRow(0);
    // Checked before the next line, because operator[] would insert an empty entry for a missing
    // id.
    ASSERT_TRUE(app.sweep.count(cue.id));
    // The sweep lasts the sum of the waits in seconds: 250 ms + 750 ms = 1.0.
    EXPECT_DOUBLE_EQ(app.sweep[cue.id].second, 1.0);

    const auto line = received([&] { app.testRowExit(0); });
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(" /door/shut"), std::string::npos) << *line;
    // The exit press replaces the cue's sweep: only the 1 ms wait counts, the send adds nothing.
    EXPECT_DOUBLE_EQ(app.sweep[cue.id].second, 0.001);
    const MonRow* exitRow = nullptr;
    for (const auto& r : app.rows)
        if (r.source == "test" && r.message == "test button (exit)") exitRow = &r;
    ASSERT_TRUE(exitRow);
    EXPECT_EQ(exitRow->triggered, "▶ Door exit (test)");
    // Searches the whole log, not its last line: the first press's waits take a second, and its
    // line may land after the exit's.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return app.testLog.find("▶ Door exit — ") != std::string::npos;
    }));
    // The run's rows carry the context, which names the exit.
    EXPECT_TRUE(std::any_of(app.rows.begin(), app.rows.end(),
                            [](const MonRow& r) { return r.source == "Door exit [test]" && r.proto == "SEND"; }));
}

TEST_F(TestMode, TheEditorsThreeOutcomes) {
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    const auto rows = app.rows.size();
    // The first argument is either an error or a list of actions. An error sends nothing but still
    // leaves a FAULT row and a log line.
    app.runEditorTest(DSLError{"action 1: OSC needs a destination"}, "action 1");
    EXPECT_EQ(lastRow().source, "test");
    EXPECT_EQ(lastRow().proto, "FAULT");
    EXPECT_EQ(lastRow().message, "test action 1 — action 1: OSC needs a destination");
    EXPECT_EQ(lastRow().triggered, "");
    EXPECT_EQ(lastLogLine(), "▶ action 1 — NOT SENT: action 1: OSC needs a destination");

    app.runEditorTest(std::vector<Action>{}, "exit actions");
    // The one extra row is the FAULT row from above; an empty list only writes to the log.
    EXPECT_EQ(app.rows.size(), rows + 1);  // no row
    EXPECT_EQ(lastLogLine(), "▶ exit actions — nothing to send");

    const auto line = received([&] { app.runEditorTest(std::vector<Action>{osc("/ed")}, "actions"); });
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(" /ed"), std::string::npos) << *line;
    const MonRow* sent = nullptr;
    // The proto is tested too, because the FAULT row also has the source "test".
    for (const auto& r : app.rows)
        if (r.source == "test" && r.proto == "RULE") sent = &r;
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->message, "test button");
    EXPECT_EQ(sent->triggered, "▶ actions (test)");
    // The log line follows when the steps are done, later than the row. The prefix can't match the
    // earlier "▶ exit actions — " line, which differs right after the arrow.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::processEvents();
        return lastLogLine().rfind("▶ actions — ", 0) == 0;
    }));
    EXPECT_TRUE(app.firedAt.empty() && app.sweep.empty());  // the editor's tests flash no row
}

TEST(TestLog, KeepsItsNewest300LinesPast400) {
    std::string log;
    for (int i = 1; i <= 400; ++i) log = TestLog::appended(log, "12:00:00", std::to_string(i));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 399);
    EXPECT_EQ(log.substr(0, 11), "12:00:00 1\n");
    // The 401st line sets off the trim to 300, which drops 401 - 300 = 101 lines, so the oldest
    // one kept is 102.
    log = TestLog::appended(log, "12:00:01", "401");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 299);
    EXPECT_EQ(log.substr(0, 13), "12:00:00 102\n");
    EXPECT_TRUE(log.ends_with("\n12:00:01 401"));
    // Empty lines count as lines.
    EXPECT_EQ(TestLog::appended("", "t", ""), "t ");
    EXPECT_EQ(TestLog::runLine("A", {"x", "y"}), "▶ A — x  ·  y");
}

TEST(TestLog, ButtonLooks) {
    using L = TestLog::ButtonLook;
    const std::string fire = "fire this cue's actions now — the sends are real";
    const std::string exit = "fire this entry's EXIT actions now — the sends are REAL";
    EXPECT_EQ(TestLog::fireButton(true), (L{L::Tint::ok, true, 1.0, fire}));
    EXPECT_EQ(TestLog::fireButton(false), (L{L::Tint::mute, true, 1.0, fire}));
    EXPECT_EQ(TestLog::exitButton(true, true), (L{L::Tint::warn, true, 1.0, exit}));
    EXPECT_EQ(TestLog::exitButton(false, true), (L{L::Tint::mute, true, 1.0, exit}));
    // Without exit actions the first argument no longer matters: both values give the same faded
    // look and its own tooltip.
    for (bool live : {true, false})
        EXPECT_EQ(TestLog::exitButton(live, false), (L{L::Tint::mute, false, 0.25, "this entry has no exit actions"}));
}

TEST(TestLog, HeightUnderTheTable) {
    // The height is half the space, held between two and four pitches. 600 gives 300, capped to
    // 96; 150 gives 75 as it is; 60 gives 30, raised to 48. The lower bound wins over the half, so
    // even no space at all yields 48.
    struct Case {
        double space, height;
    };
    // Row pitch 24: four pitches are 96, two 48; never more than half.
    for (const auto& c : {Case{600, 96}, Case{192, 96}, Case{150, 75}, Case{100, 50}, Case{60, 48}, Case{0, 48}})
        EXPECT_EQ(TestLog::logHeight(c.space, 24), c.height) << c.space;
    // The bounds scale with the pitch: four of 48 are 192, well under the half of 1000.
    EXPECT_EQ(TestLog::logHeight(1000, 48), 192);
}
