// The Monitor tab's controls as the operator uses them: the protocol chips
// and presets, the find field, hold, Now, the newest edge, Clear log, the
// follow rule on a clock the test moves, notes, the row menu and the GPIO
// strip's clock.
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/mainwindow/MonitorApp.h"

#include "devices/show/ModbusClient.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/GPIOStripView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace monitor_controls_test {

namespace {

struct MonitorControls : mainwindowtest::PlatedAppOnHome<MonitorApp> {
    platform::MonoTime now = platform::monoNow();

    MonitorControls() {
        app.monitorClock = [this] { return now; };
        app.buildMonitorView();
        app.monitorView->resize(900, 600);
        app.monitorView->show();
    }

    PlateButton* control(const QString& title) const {
        for (auto* b : app.monitorView->findChildren<PlateButton*>())
            if (b->text() == title) return b;
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }
    // The header's buttons are placed by the window; here they are pressed.
    void click(const QString& title) {
        PlateButton* b = control(title);
        if (!b) return;
        if (b->isVisible()) QTest::mouseClick(b, Qt::LeftButton);
        else b->click();
    }

    std::set<std::string> shown() const {
        std::set<std::string> out;
        for (const auto& r : app.displayedRows) out.insert(r.message);
        return out;
    }
    int tableRows() { return app.monitorTable->model()->rowCount(); }
    // The coalesced reload, once it has run.
    void flushed() {
        ASSERT_TRUE(testsupport::waitUntil([this] { return !app.monitorFlushPending; }));
    }
    QScrollBar* bar() { return app.monitorTable->verticalScrollBar(); }
    bool atNewestEdge() { return app.newestOnTop ? bar()->value() == 0 : bar()->value() == bar()->maximum(); }
};

}  // namespace

TEST_F(MonitorControls, ChipsPresetsAndFindChooseTheShownRows) {
    const struct {
        const char* proto;
        const char* message;
        const char* triggered;
    } kept[] = {
        {"MSC", "go 1", ""},          {"MSC", "go 2", "▶ Intro"}, {"SysEx", "F0 7F", ""},    {"MIDI", "note 60", ""},
        {"ART", "uni 1", ""},         {"SACN", "uni 2", ""},      {"system", "hello", ""},   {"SEND", "/eos/go", ""},
        {"EOS", "cue 5", ""},         {"NOTE", "my note", ""},    {"OSC", "/x", "▶ Lights"}, {"FAULT", "not sent", ""},
        {"RULE", "repeat", "▶ Lamp"},
    };
    for (const auto& k : kept) app.addRow("desk", k.proto, k.message, k.triggered);
    std::set<std::string> every;
    for (const auto& k : kept) every.insert(k.message);

    // Each case starts from "All" and an empty find field; its steps are
    // clicks on the controls ("chip:" a protocol chip, "find:" typed text).
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        std::set<std::string> shown;
    };
    std::vector<std::string> everyChipOff;
    for (const char* c : MonitorFilter::knownProtoChips) everyChipOff.push_back(std::string("chip:") + c);
    std::vector<std::string> onlyRule = everyChipOff;
    onlyRule.push_back("chip:RULE");
    const std::vector<Case> cases = {
        {"all on", {}, every},
        {"every chip off hides nothing", everyChipOff, every},
        {"only RULE: fired rows and chipless words", onlyRule, {"go 2", "cue 5", "my note", "/x", "repeat"}},
        {"MIDI off hides SysEx",
         {"chip:MIDI"},
         {"go 1", "go 2", "uni 1", "uni 2", "hello", "/eos/go", "cue 5", "my note", "/x", "not sent", "repeat"}},
        {"DMX off hides Art-Net and sACN",
         {"chip:DMX"},
         {"go 1", "go 2", "F0 7F", "note 60", "hello", "/eos/go", "cue 5", "my note", "/x", "not sent", "repeat"}},
        {"SYS off hides system rows",
         {"chip:SYS"},
         {"go 1", "go 2", "F0 7F", "note 60", "uni 1", "uni 2", "/eos/go", "cue 5", "my note", "/x", "not sent",
          "repeat"}},
        {"MSC off, but RULE shows what it fired",
         {"chip:MSC"},
         {"go 2", "F0 7F", "note 60", "uni 1", "uni 2", "hello", "/eos/go", "cue 5", "my note", "/x", "not sent",
          "repeat"}},
        {"Mapped drops unfired inbound rows",
         {"Mapped"},
         {"go 2", "hello", "/eos/go", "my note", "/x", "not sent", "repeat"}},
        {"RX·TX",
         {"RX·TX"},
         {"go 1", "go 2", "F0 7F", "note 60", "uni 1", "uni 2", "/eos/go", "cue 5", "my note", "/x", "not sent"}},
        {"RX·TX keeps Mapped", {"Mapped", "RX·TX"}, {"go 2", "/eos/go", "my note", "/x", "not sent"}},
        {"All turns Mapped off", {"Mapped", "All"}, every},
        {"find ignores case", {"find:GO"}, {"go 1", "go 2", "/eos/go"}},
        {"find in source", {"find:DESK"}, every},
        {"find only in triggered", {"find:intro"}, {"go 2"}},
        {"find in the protocol word", {"find:sysex"}, {"F0 7F"}},
        {"Clear empties find, chips on, Mapped kept",
         {"chip:OSC", "Mapped", "find:go", "Clear"},
         {"go 2", "hello", "/eos/go", "my note", "/x", "not sent", "repeat"}},
    };
    for (const auto& c : cases) {
        click("All");
        click("Clear");
        for (const auto& step : c.steps) {
            const QString s = QString::fromStdString(step);
            if (s.startsWith("chip:")) {
                PlateButton* chip = nullptr;
                for (const auto& b : app.protoChips)
                    if (b->text() == s.mid(5)) chip = b;
                ASSERT_TRUE(chip) << step;
                const bool was = chip->toggledOn();
                QTest::mouseClick(chip, Qt::LeftButton);
                EXPECT_EQ(chip->toggledOn(), !was) << step;  // flipped once, by its handler
            } else if (s.startsWith("find:")) {
                QTest::keyClicks(app.filterField, s.mid(5));
            } else {
                click(s);
            }
        }
        EXPECT_EQ(shown(), c.shown) << c.what;
        EXPECT_EQ(tableRows(), int(c.shown.size())) << c.what;
    }
    EXPECT_EQ(app.filterField->text(), "");
    EXPECT_TRUE(app.mappedChip->toggledOn());  // the last case left it on

    // Only the operator's typing filters: a text the program sets does not.
    click("All");
    const int headers = app.headerRefreshes;
    app.filterField->setText("nothing matches this");
    EXPECT_EQ(app.filterText, "");
    EXPECT_EQ(shown(), every);
    EXPECT_EQ(app.headerRefreshes, headers);
}

TEST_F(MonitorControls, OneReloadPerBurstAndHeldRowsWait) {
    // A reload tells the table once: the list whole, or the rows that joined.
    int reloads = 0;
    QObject::connect(app.monitorTable->model(), &QAbstractItemModel::modelReset, [&reloads] { ++reloads; });
    QObject::connect(app.monitorTable->model(), &QAbstractItemModel::rowsInserted, [&reloads] { ++reloads; });
    for (int i = 0; i < 200; ++i) app.addRow("desk", "OSC", "/burst " + std::to_string(i));
    EXPECT_EQ(reloads, 0);
    flushed();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(tableRows(), 200);
    EXPECT_TRUE(atNewestEdge());

    // Held: the table stands still, and only rows that pass wait.
    click("Pause");
    EXPECT_TRUE(app.logPaused);
    EXPECT_EQ(app.holdButton->text(), "Paused");
    EXPECT_EQ(app.holdButton->stateTint(), Plate::warn());
    QTest::mouseClick(app.protoChips[0], Qt::LeftButton);  // MSC off
    const int before = tableRows();
    for (int i = 0; i < 5; ++i) app.addRow("desk", "OSC", "/held");
    for (int i = 0; i < 3; ++i) app.addRow("desk", "MSC", "hidden");
    flushed();
    EXPECT_EQ(app.heldRows, 5);
    EXPECT_EQ(tableRows(), before);
    EXPECT_EQ(app.rows.size(), 208u);

    // Released: the waiting rows show, and the table follows its edge.
    const int headers = app.headerRefreshes;
    click("Paused");
    EXPECT_FALSE(app.logPaused);
    EXPECT_EQ(app.holdButton->text(), "Pause");
    EXPECT_FALSE(app.holdButton->stateTint());
    EXPECT_EQ(app.heldRows, 0);
    EXPECT_EQ(tableRows(), 205);
    EXPECT_TRUE(atNewestEdge());
    EXPECT_EQ(app.headerRefreshes, headers + 1);
}

// Whatever way the rows reached the table (whole or as the rows that joined
// and were trimmed since the last flush), it shows exactly the kept rows that
// pass the filter, in order, newest at the chosen edge; a held table stands
// still; the selected row stays selected until it is trimmed away.
TEST_F(MonitorControls, FlushedTableShowsExactlyTheKeptRowsThatPass) {
    const struct Case {
        const char* name;
        bool newestOnTop;
        const char* find;
        bool mapped;
        int holdFrom, holdTo;  // the rounds held, [from, to)
    } cases[] = {
        {"oldest on top", false, "", false, -1, -1},         {"newest on top", true, "", false, -1, -1},
        {"found, newest on top", true, "/7", false, -1, -1}, {"mapped only", false, "", true, -1, -1},
        {"held over a trim", false, "", false, 1, 4},     {"held, newest on top, found", true, "1", false, 2, 4},
    };
    const auto model = [this] { return app.monitorTable->model(); };
    // The message of table row i, read as the table reads it.
    const auto messageAt = [&](int i) { return model()->index(i, 3).data().toString().toStdString(); };
    const auto tableNow = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < model()->rowCount(); ++i) {
            out.push_back(messageAt(i));
            EXPECT_EQ(model()->index(i, 0).data().toString().toStdString(), app.displayedRows[std::size_t(i)].time);
        }
        return out;
    };
    const auto plainRule = [&] {
        std::vector<std::string> out;
        for (const auto& r : app.rows)
            if (MonitorFilter::rowPasses(r, app.mappedOnly, app.activeProtos, app.filterText)) out.push_back(r.message);
        if (app.newestOnTop) std::reverse(out.begin(), out.end());
        return out;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.clearMonitorRows();
        if (app.newestOnTop != c.newestOnTop) click(c.newestOnTop ? "Newest ⤓" : "Newest ⤒");
        app.findEdited(QString::fromUtf8(c.find));
        if (app.mappedChip->toggledOn() != c.mapped) click("Mapped");
        std::vector<std::string> held;
        std::string selected;
        // Rounds of 600 rows: the kept rows pass the trim at 2,256 twice.
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(round);
            if (round == c.holdFrom) {
                click("Pause");
                held = tableNow();
            }
            if (round == c.holdTo) click("Paused");
            for (int i = 0; i < 600; ++i, ++n)
                app.addRow("desk", n % 5 ? "OSC" : "SEND", "/" + std::to_string(n), n % 4 ? "" : "▶ Cue");
            flushed();
            const auto shown = tableNow();
            EXPECT_EQ(shown, app.logPaused ? held : plainRule());
            // The operator picks a row in the middle of the table; it stays
            // picked while it is kept and shown.
            if (round == 1 && !shown.empty()) {
                app.monitorTable->selectRow(int(shown.size() / 2));
                selected = shown[shown.size() / 2];
            }
            if (selected.empty()) continue;
            const auto picked = app.monitorTable->selectionModel()->selectedRows();
            if (std::find(shown.begin(), shown.end(), selected) == shown.end()) {
                EXPECT_TRUE(picked.isEmpty());
                selected.clear();
            } else {
                ASSERT_EQ(picked.size(), 1);
                EXPECT_EQ(messageAt(picked.front().row()), selected);
            }
        }
        if (app.logPaused) click("Paused");
        if (c.mapped) click("Mapped");
    }
}

TEST_F(MonitorControls, FollowRuleNowAndTheTwelveSeconds) {
    for (int i = 0; i < 200; ++i) app.addRow("desk", "OSC", "/row " + std::to_string(i));
    flushed();
    ASSERT_TRUE(atNewestEdge());
    // The operator scrolls ten rows away from the newest row and selects one.
    app.monitorTable->selectRow(150);
    bar()->setValue(bar()->maximum() - int(10 * Plate::rowPitch()));
    bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(app.lastUserScroll, now);
    const int reading = bar()->value();

    struct Step {
        double after;  // seconds since the scroll
        bool follows;
    };
    for (const Step s : {Step{1, false}, Step{12.0, false}, Step{12.001, true}}) {
        now = app.lastUserScroll + platform::fromSeconds(s.after);
        app.addRow("desk", "OSC", "/more");
        flushed();
        EXPECT_EQ(atNewestEdge(), s.follows) << s.after;
        if (!s.follows) EXPECT_EQ(bar()->value(), reading) << s.after;
        // The selected row stays selected by its identity, and is not
        // scrolled to.
        const auto picked = app.monitorTable->selectionModel()->selectedRows();
        ASSERT_EQ(picked.size(), 1);
        EXPECT_EQ(app.displayedRows[std::size_t(picked.front().row())].message, "/row 150");
    }

    // Now jumps whatever the rule says, and lets go of the hold.
    bar()->setValue(0);
    bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    click("Pause");
    for (int i = 0; i < 4; ++i) app.addRow("desk", "OSC", "/waiting");
    const int headers = app.headerRefreshes;
    click("Now ⤓");
    EXPECT_FALSE(app.logPaused);
    EXPECT_EQ(app.heldRows, 0);
    EXPECT_EQ(app.holdButton->text(), "Pause");
    EXPECT_EQ(app.lastUserScroll, platform::distantPastMono());
    EXPECT_EQ(tableRows(), 207);
    EXPECT_TRUE(atNewestEdge());
    EXPECT_EQ(app.headerRefreshes, headers);
}

TEST_F(MonitorControls, NewestEdgeSurvivesARelaunch) {
    for (const char* m : {"first", "second", "third"}) app.addRow("desk", "OSC", m);
    flushed();
    click("Newest ⤓");
    EXPECT_TRUE(app.newestOnTop);
    EXPECT_EQ(app.newestButton->text(), "Newest ⤒");
    EXPECT_EQ(app.displayedRows.front().message, "third");
    click("Newest ⤒");
    EXPECT_EQ(app.newestButton->text(), "Newest ⤓");
    EXPECT_EQ(app.displayedRows.front().message, "first");
    click("Newest ⤓");

    MonitorApp relaunched{defaults};
    EXPECT_TRUE(relaunched.newestOnTop);
    relaunched.buildMonitorView();
    EXPECT_EQ(relaunched.newestButton->text(), "Newest ⤒");
}

TEST_F(MonitorControls, ClearLogLeavesItsNoticeAndKeepsTheHold) {
    for (int i = 0; i < 30; ++i) app.addRow("desk", "OSC", "/row");
    flushed();
    click("Pause");
    app.addRow("desk", "OSC", "/waiting");
    const auto earlier = app.logLines;
    click("Clear log");
    ASSERT_EQ(app.rows.size(), 1u);
    EXPECT_EQ(app.rows[0].source, "—");
    EXPECT_EQ(app.rows[0].proto, "system");
    EXPECT_EQ(app.rows[0].message, "monitor cleared — the session log file keeps everything");
    EXPECT_EQ(app.msgCount, 1);
    EXPECT_TRUE(app.logPaused);
    ASSERT_EQ(app.logLines.size(), earlier.size() + 2);
    EXPECT_TRUE(std::equal(earlier.begin(), earlier.end(), app.logLines.begin()));
    EXPECT_EQ(app.logLines[earlier.size()], "―――― monitor cleared by the operator (this file keeps everything) ――――");
    EXPECT_EQ(app.logLines.back(), "system — — monitor cleared — the session log file keeps everything");
    click("Paused");
    EXPECT_EQ(tableRows(), 1);
}

TEST_F(MonitorControls, NotesAsNewRowsAndInsertedBelowTheSelection) {
    const auto post = [this](const QString& text) {
        app.noteField->setText(text);
        QTest::keyClick(app.noteField, Qt::Key_Return);
    };
    // Typing alone posts nothing; Enter on nothing drops a mark.
    QTest::keyClicks(app.noteField, "half typed");
    EXPECT_TRUE(app.rows.empty());
    post("");
    ASSERT_EQ(app.rows.size(), 1u);
    EXPECT_EQ(app.rows[0].message, "— mark —");
    EXPECT_EQ(app.rows[0].source, "operator");
    EXPECT_EQ(app.rows[0].proto, "NOTE");
    EXPECT_EQ(app.logLines.back(), "NOTE   operator — — mark —");
    EXPECT_EQ(app.noteField->text(), "");
    post(" \thouse open\t ");
    EXPECT_EQ(app.rows.back().message, "house open");

    // Newest on top: a note below the selected row shows right above it.
    for (const char* m : {"a", "b", "c"}) app.addRow("desk", "OSC", m);
    click("Newest ⤓");
    flushed();
    const auto rowOf = [this](const std::string& m) {
        for (std::size_t i = 0; i < app.displayedRows.size(); ++i)
            if (app.displayedRows[i].message == m) return int(i);
        return -1;
    };
    app.monitorTable->selectRow(rowOf("b"));
    const std::string bTime = app.displayedRows[std::size_t(rowOf("b"))].time;
    const long long count = app.msgCount;
    app.monitorFlushPending = false;
    post("stand by");
    EXPECT_EQ(rowOf("stand by") + 1, rowOf("b"));
    EXPECT_EQ(app.rows[std::size_t(std::find_if(app.rows.begin(), app.rows.end(),
                                                [](const MonRow& r) { return r.message == "b"; }) -
                                   app.rows.begin()) +
                       1]
                  .message,
              "stand by");
    EXPECT_EQ(app.logLines.back(), "NOTE   operator (inserted after " + bTime + ") — stand by");
    EXPECT_EQ(app.msgCount, count + 1);
    EXPECT_EQ(app.lastUserScroll, now);
    EXPECT_TRUE(app.monitorTable->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(app.monitorFlushPending);  // not through the row intake
    post("");
    EXPECT_EQ(app.rows.back().message, "— mark —");  // nothing selected: a new row

    // A selected row cleared away: the note is a new row.
    app.monitorTable->selectRow(rowOf("c"));
    click("Clear log");
    post("after the clear");
    EXPECT_EQ(app.rows.back().message, "after the clear");
    EXPECT_EQ(app.logLines.back(), "NOTE   operator — after the clear");
}

TEST_F(MonitorControls, RowMenuOffersACueOnlyForARowThatSuggestsOne) {
    app.addRow("desk", "OSC", "/plain");
    app.addRow("desk", "OSC", "/go", "", Trigger{trigger::OscAddress{"/go"}});
    flushed();
    QAction* item = app.monitorMenu->actions().front();
    EXPECT_EQ(item->text(), "Create cue from this message");
    const auto at = [this](int row) {
        return app.monitorTable->visualRect(app.monitorTable->model()->index(row, 3)).center();
    };
    const QPoint nowhere(10, app.monitorTable->viewport()->height() - 5);

    // Until the Cues tab gives the command, the item stays greyed.
    app.menuNeedsUpdate(at(1));
    EXPECT_FALSE(item->isEnabled());
    ASSERT_TRUE(app.menuRow);
    EXPECT_EQ(app.menuRow->message, "/go");

    std::optional<std::string> madeFrom;
    app.makeCueFromRow = [&] { madeFrom = app.menuRow ? app.menuRow->message : "none"; };
    struct Case {
        QPoint point;
        bool enabled;
        std::optional<std::string> row;
    };
    for (const auto& c : {Case{at(0), false, "/plain"}, Case{at(1), true, "/go"}, Case{nowhere, false, std::nullopt}}) {
        app.menuNeedsUpdate(c.point);
        EXPECT_EQ(item->isEnabled(), c.enabled);
        EXPECT_EQ(app.menuRow ? std::optional(app.menuRow->message) : std::nullopt, c.row);
    }
    // A right-click notes its row before the menu shows.
    Q_EMIT app.monitorTable->customContextMenuRequested(at(0));
    EXPECT_TRUE(app.monitorMenu->isVisible());
    EXPECT_FALSE(item->isEnabled());
    app.monitorMenu->close();
    Q_EMIT app.monitorTable->customContextMenuRequested(at(1));
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    app.monitorMenu->close();
    EXPECT_EQ(madeFrom, "/go");
}

namespace {

// A box whose state the test sets, read from the strip's clock.
class FakeBox : public ModbusClient {
public:
    using ModbusClient::ModbusClient;
    std::atomic<Snapshot::State> state{Snapshot::State::connecting};
    Snapshot snapshot() const override {
        Snapshot s;
        s.state = state;
        return s;
    }
};

GPIOBoxDef box(const std::string& name, bool onMonitor, bool suspended = false) {
    GPIOBoxDef b;
    b.name = name;
    b.host = "127.0.0.1";
    if (suspended) b.suspended = true;
    if (onMonitor) {
        b.inputChannels = std::vector<GPIOChannel>(1);
        b.inputChannels->front().onMonitor = true;
    }
    return b;
}

}  // namespace

TEST_F(MonitorControls, GPIOStripShowsMarkedBoxesOnItsOwnClock) {
    EXPECT_TRUE(app.gpioStrip->isHidden());
    EXPECT_FALSE(app.gpioStripTimer);

    app.doc.settings.gpioBoxes = {box("Stage", true), box("Dock", false), box("Pit", true, true)};
    auto stage = std::make_shared<FakeBox>("Stage", "127.0.0.1");
    app.gpioBoxes["Stage"] = stage;
    app.refreshGPIOStrip();
    EXPECT_FALSE(app.gpioStrip->isHidden());
    ASSERT_TRUE(app.gpioStripTimer);
    EXPECT_TRUE(app.gpioStripTimer->isActive());
    EXPECT_EQ(app.gpioStripTimer->interval(), 100);
    const auto heads = [&] {
        std::vector<std::tuple<std::string, std::string, GPIOStripBlock::Tone>> out;
        for (const auto& b : app.gpioStrip->blocks()) out.emplace_back(b.name, b.state, b.tone);
        return out;
    };
    using Tone = GPIOStripBlock::Tone;
    using Head = std::tuple<std::string, std::string, Tone>;
    EXPECT_EQ(heads(), (std::vector<Head>{{"Stage", "connecting", Tone::alarm}, {"Pit", "suspended", Tone::quiet}}));
    // The clock reads the box again without being asked.
    const QTimer* clock = app.gpioStripTimer;
    stage->state = ModbusClient::Snapshot::State::connected;
    // The box's own state words, with nothing read yet.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return app.gpioStrip->blocks().front().state == "connected \u00b7 0 in closed \u00b7 0 relay(s) on"; }));
    EXPECT_EQ(app.gpioStrip->blocks().front().tone, Tone::ok);
    app.refreshGPIOStrip();
    EXPECT_EQ(app.gpioStripTimer.data(), clock);  // a running clock is left alone

    // The last mark taken off: hidden, and the clock stops.
    app.doc.settings.gpioBoxes = {box("Stage", false), box("Pit", false, true)};
    app.refreshGPIOStrip();
    EXPECT_TRUE(app.gpioStrip->isHidden());
    EXPECT_FALSE(app.gpioStripTimer);

    // A rebuilt tab starts its strip's clock again.
    app.doc.settings.gpioBoxes = {box("Stage", true)};
    app.buildMonitorView();
    ASSERT_TRUE(app.gpioStripTimer);
    EXPECT_EQ(app.gpioStripTimer->parent(), app.gpioStrip.data());
}

}  // namespace monitor_controls_test
