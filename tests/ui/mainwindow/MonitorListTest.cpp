// Outside text kept in rows is bounded, and a list of the rows follows them
// by adding and dropping, never by drawing every row again.
#include "support/TestSupport.h"
#include "ui/mainwindow/MonRow.h"
#include "ui/mainwindow/MonitorApp.h"
#include "ui/mainwindow/MonitorListStep.h"

#include <gtest/gtest.h>

// The limit counts bytes and covers the tail too, so a cut text keeps only what the tail leaves
// free.
TEST(MonitorText, BoundedKeepsShortTextAndCutsLongTextAtACharacter) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    // The number is the size of the whole text before the cut, not of the part removed.
    const std::string tail70 = "\u2026 (70 bytes)";  // 14 bytes
    // At limit 20 the tail leaves 6 bytes for text. At limit 21 it leaves 7: six letters and a
    // two-byte character need 8, so the result stops at 20 bytes, while five letters and that
    // character fill 21 exactly.
    const Case cases[] = {
        {"", 20, ""},
        {std::string(20, 'a'), 20, std::string(20, 'a')},
        {std::string(70, 'a'), 20, std::string(6, 'a') + tail70},
        // "é" is two bytes: a cut in its middle moves back before it.
        {std::string(6, 'a') + "\u00e9" + std::string(62, 'b'), 21, std::string(6, 'a') + tail70},
        {std::string(5, 'a') + "\u00e9" + std::string(63, 'b'), 21, std::string(5, 'a') + "\u00e9" + tail70},
    };
    for (const auto& c : cases) {
        const auto got = MonitorText::bounded(c.text, c.limit);
        EXPECT_EQ(got, c.expected) << c.text.size();
        EXPECT_LE(got.size(), std::max(c.limit, c.text.size() <= c.limit ? c.text.size() : c.limit));
    }
}

TEST(MonitorText, ARowKeepsABoundedMessageAndNoSuggestionMadeFromACutOne) {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    MonitorApp app{defaults};
    const std::string huge = "/" + std::string(65000, 'x');
    app.addRow("osc-in", "OSC", huge, "", Trigger(trigger::OscAddress{huge}));
    app.addRow("osc-in", "OSC", "/go", "", Trigger(trigger::OscAddress{"/go"}));
    ASSERT_EQ(app.rows.size(), 2u);
    // The size is exact because each character here is one byte; a wider one at the cut could
    // leave the message shorter.
    EXPECT_EQ(app.rows[0].message.size(), MonitorText::maxFieldBytes);
    EXPECT_TRUE(app.rows[0].message.ends_with("\u2026 (65001 bytes)"));
    // A trigger made from the cut text would hold an address that was not the one received.
    EXPECT_FALSE(app.rows[0].suggestedTrigger);
    EXPECT_TRUE(app.rows[1].suggestedTrigger);
    EXPECT_LT(app.logLines.at(0).size(), 1100u);
    EXPECT_LT(app.beacon.fields().lastIn.size(), 1100u);
}

TEST(MonitorListStep, AddsNewRowsAndDropsTrimmedOnesOrStartsAgain) {
    std::vector<Uuid> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(Uuid::random());
    // Half-open range over the shared ids, so overlapping parts hold the same identities.
    auto part = [&](std::size_t from, std::size_t to) { return std::vector<Uuid>(ids.begin() + from, ids.begin() + to); };
    struct Case {
        const char* what;
        std::vector<Uuid> shown, rows;
        // Order is refill, dropOldest, addFrom; the last is an index into the new rows. In
        // "trimmed and new", ids 0 and 1 go, 2 and 3 stay, and adding starts at rows[2].
        MonitorListStep step;
    };
    const Case cases[] = {
        {"first rows", {}, part(0, 3), {false, 0, 0}},
        {"nothing new", part(0, 3), part(0, 3), {false, 0, 3}},
        {"two new", part(0, 3), part(0, 5), {false, 0, 3}},
        {"trimmed and new", part(0, 4), part(2, 6), {false, 2, 2}},
        {"all trimmed", part(0, 2), part(3, 6), {true, 0, 0}},
        {"filter changed", part(0, 4), std::vector<Uuid>{ids[0], ids[2]}, {true, 0, 0}},
        {"emptied", part(0, 2), {}, {true, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto got = MonitorListStep::between(c.shown, c.rows);
        EXPECT_EQ(got.refill, c.step.refill) << c.what;
        // A refill starts over, so the zeros in those cases are not compared.
        if (!c.step.refill) {
            EXPECT_EQ(got.dropOldest, c.step.dropOldest) << c.what;
            EXPECT_EQ(got.addFrom, c.step.addFrom) << c.what;
        }
    }
}
