/*
 * Feeds rows through addRow and reads back what the application object then holds, without
 * building the Monitor's table. A row is followed into the log line, the kept rows, the shown
 * subset, the last-message texts and the beacon. The chip filter is read as a row arrives, so a
 * test sets it before adding rows; rowPasses judges a kept row by the filter as it stands at the
 * call.
 */
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/MonitorApp.h"

#include <gtest/gtest.h>


namespace {

struct Monitor : mainwindowtest::AppOnHome<MonitorApp> {
    std::vector<std::string> logLines() { return app.logLines; }
};

} // namespace

TEST_F(Monitor, LogLineForm) {
    app.addRow("desk", "MSC", "GO cue 5", "▶ Intro");
    app.addRow("—", "system", "hello");
    app.addRow("fx", "SEND", "ok");
    // The protocol word fills six places in the log: "MSC" is padded with three blanks, and
    // "PROTOCOL" is cut to "PROTOC".
    app.addRow("x", "PROTOCOL", "long word");
    // Written raw, the line break would let the rest of the message pass for a log entry with its
    // own time stamp.
    app.addRow("evil", "OSC", "/a\n[2024-01-01 00:00:00.000] forged\x01");
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "MSC    desk — GO cue 5  [▶ Intro]",
                              "system — — hello",
                              "SEND   fx — ok",
                              "PROTOC x — long word",
                              "OSC    evil — /a\\n[2024-01-01 00:00:00.000] forged\\x01",
                          }));
    // The row keeps its texts whole; only the log escapes them.
    EXPECT_EQ(app.rows[3].proto, "PROTOCOL");
    EXPECT_EQ(app.rows[4].message, "/a\n[2024-01-01 00:00:00.000] forged\x01");
    EXPECT_EQ(app.msgCount, 5);
    EXPECT_EQ(app.rows[0].time.size(), 12u);  // HH:mm:ss.SSS
}

TEST_F(Monitor, TrimsAt2256DownToTheNewest2000) {
    for (int i = 0; i < 2256; ++i) app.addRow("s", "RULE", std::to_string(i));
    EXPECT_EQ(app.rows.size(), 2256u);
    // Row 2257 sets off the trim. Messages 257 to 2256 are the newest 2000, while msgCount goes on
    // counting the 257 dropped ones.
    app.addRow("s", "RULE", "2256");
    ASSERT_EQ(app.rows.size(), 2000u);
    EXPECT_EQ(app.rows.front().message, "257");
    EXPECT_EQ(app.rows.back().message, "2256");
    EXPECT_EQ(app.visibleRows.size(), 2000u);
    EXPECT_EQ(app.msgCount, 2257);
}

// A trim under a filter leaves the shown list exactly the kept rows that pass.
TEST_F(Monitor, ATrimUnderAFilterShowsExactlyTheKeptRowsThatPass) {
    app.activeProtos = {"OSC"};
    // Two trims happen here: row 2257 cuts the list to 2000, the 257th row after it does so again,
    // and the last 43 leave 2043.
    for (int i = 0; i < 2257 + 300; ++i) app.addRow("s", i % 3 ? "MSC" : "OSC", std::to_string(i));
    std::vector<std::string> passing, shown;
    for (const auto& r : app.rows)
        if (r.proto == "OSC") passing.push_back(r.message);
    for (const auto& r : app.visibleRows) shown.push_back(r.message);
    EXPECT_LT(app.rows.size(), 2257u);
    EXPECT_EQ(shown, passing);
}

TEST_F(Monitor, BeaconAndPaneOnlyForInboundMessageWords) {
    // The tab that makes the pane's lines is not built, so the test puts in the two it reads.
    app.lastFields["MIDI"] = {};
    app.lastFields["OSC"] = {};
    app.addRow("desk", "SysEx", "F0 7F", "");
    // Only the start is compared, since the time after the @ differs from run to run.
    EXPECT_EQ(app.beacon.fields().lastIn.rfind("SysEx F0 7F @ ", 0), 0u);
    EXPECT_EQ(app.lastFields["MIDI"].label, "desk · F0 7F");
    app.addRow("qlab", "OSC", "/go", "▶ A");
    EXPECT_EQ(app.lastFields["OSC"].label, "qlab · /go   ▶ A");
    auto before = app.beacon.fields().lastIn;
    for (const char* p : {"RULE", "FAULT", "system"}) app.addRow("—", p, "note");
    EXPECT_EQ(app.beacon.fields().lastIn, before);
    EXPECT_EQ(app.beacon.fields().count, 2);
}

TEST_F(Monitor, FilterHeldRowsAndFoldedRows) {
    app.activeProtos = {"OSC"};
    app.logPaused = true;
    app.addRow("a", "OSC", "/x");
    app.addRow("b", "MSC", "GO");           // chip off: hidden, still kept and counted
    app.addRow("c", "MSC", "GO", "▶ Q");    // hidden: RULE chip is off
    EXPECT_EQ(app.visibleRows.size(), 1u);
    // Just the row that passes the filter counts as held, though three arrived during the pause.
    EXPECT_EQ(app.heldRows, 1);
    EXPECT_EQ(app.rows.size(), 3u);
    app.activeProtos = {"OSC", "RULE"};
    // A row that triggered a cue also passes by the RULE chip, even with its own MSC chip off.
    EXPECT_TRUE(app.rowPasses(app.rows[2]));
    EXPECT_FALSE(app.rowPasses(app.rows[1]));
    app.filterText = "GO";
    // An empty set lets every protocol through, so the text filter alone decides here.
    app.activeProtos = {};
    EXPECT_FALSE(app.rowPasses(app.rows[0]));
    EXPECT_TRUE(app.rowPasses(app.rows[1]));
    app.mappedOnly = true;
    EXPECT_FALSE(app.rowPasses(app.rows[1]));
    EXPECT_TRUE(app.rowPasses(app.rows[2]));

    // Three held messages of one key fold into one summary row with its count.
    auto t0 = platform::monoNow() - std::chrono::seconds(5);
    auto key = "fader\x1F" "OSC\x1F" "/fader";
    // The first message of a key goes through at once and is not folded, so four calls give a
    // count of ×3.
    app.logThrottle.decide(key, t0, false, LogThrottle::row("fader", "OSC", "/fader 0.1"));
    for (int i = 2; i <= 4; ++i)
        app.logThrottle.decide(key, t0 + std::chrono::milliseconds(10 * i), false,
                               LogThrottle::row("fader", "OSC", "/fader 0." + std::to_string(i)));
    app.flushFoldedRows();
    EXPECT_EQ(app.rows.back().message, "/fader 0.4  (×3)");
    EXPECT_EQ(app.rows.back().source, "fader");
}
