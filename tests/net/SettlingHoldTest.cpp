/*
 * Drives a hold that keeps timing faults out of the written lines while devices settle. Each call
 * to pass takes one line and a settling flag and returns the lines to write now, while the held
 * fault stays inside the object between calls, so the steps of a case depend on their order. The
 * later tests end the settling through close instead, and check the span after launch that counts
 * as settling.
 */
#include "net/SettlingHold.h"

#include <gtest/gtest.h>

using Line = SettlingHold::Line;
using Lines = std::vector<Line>;

TEST(SettlingHold, TimingFaultsAreHeldBackWhileSettling) {
    struct Step { std::string kind; std::string message; bool settling; Lines out; };
    struct Case { const char* what; std::vector<Step> steps; std::optional<std::string> heldAtEnd; };
    // An empty out list means the line was held or dropped, not written. In the case with a fault
    // on screen, the first recovery is written because it answers a visible fault; the second
    // finds only a held timing fault, so both disappear together.
    const std::vector<Case> cases = {
        {"a late device that answers in time leaves no row",
         {{"fault-timing", "vh 'Router': not answering", true, {}},
          {"system", "resolved: vh 'Router' answers again", true, {}}},
         std::nullopt},
        {"a real fault drops the held timing fault",
         {{"fault-timing", "vh 'Router': not answering", true, {}},
          {"fault", "vh 'Router': refused", true, {{"fault", "vh 'Router': refused"}}}},
         std::nullopt},
        {"a later timing fault replaces the held one",
         {{"fault-timing", "first", true, {}}, {"fault-timing", "second", true, {}}},
         "second"},
        {"ordinary lines pass while a fault is held",
         {{"fault-timing", "late", true, {}}, {"vh", "Router: connected", true, {{"vh", "Router: connected"}}}},
         "late"},
        {"a fault on screen gets its recovery even with a timing fault held since",
         {{"fault", "ptz 'Cam' connection dropped", true, {{"fault", "ptz 'Cam' connection dropped"}}},
          {"fault-timing", "ptz 'Cam' failed: refused", true, {}},
          {"system", "resolved: ptz 'Cam' is answering", true, {{"system", "resolved: ptz 'Cam' is answering"}}},
          {"fault-timing", "ptz 'Cam' failed: refused", true, {}},
          {"system", "resolved: ptz 'Cam' is answering", true, {}}},
         std::nullopt},
        {"a recovery with nothing held is written",
         {{"system", "resolved: ok", true, {{"system", "resolved: ok"}}}},
         std::nullopt},
        {"after settling the held line comes first, once",
         {{"fault-timing", "late", true, {}},
          {"vh", "Router: connected", false, {{"fault-timing", "late"}, {"vh", "Router: connected"}}},
          {"vh", "Router: route 1", false, {{"vh", "Router: route 1"}}}},
         std::nullopt},
        {"after settling a timing fault is written at once",
         {{"fault-timing", "late", false, {{"fault-timing", "late"}}}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh hold for each case, since a fault left over from the previous one would change
        // what the next recovery returns.
        SettlingHold hold;
        for (const auto& s : c.steps) EXPECT_EQ(hold.pass(s.kind, s.message, s.settling), s.out) << c.what;
        EXPECT_EQ(hold.held(), c.heldAtEnd) << c.what;
    }
}

TEST(SettlingHold, ATimingFaultStillHeldWhenSettlingEndsIsReleasedOnce) {
    SettlingHold hold;
    Lines said;
    hold.say = [&](const std::string& kind, const std::string& message) { said.push_back({kind, message}); };
    // The returned list is ignored here: the held line can reach the sink only through close
    // below.
    hold.pass("fault-timing", "hdk 'Deck': not answering", true);
    // The settling closer hands what is released to the hold's sink.
    for (int tick = 0; tick < 2; ++tick) {
        // close hands the held line over and empties the hold, so the second tick gets nothing and
        // the row is not repeated.
        if (auto line = hold.close()) hold.say("fault-timing", *line);
    }
    EXPECT_EQ(said, (Lines{{"fault-timing", "hdk 'Deck': not answering"}}));
}

TEST(SettlingHold, DevicesCountAsSettlingForThirtySecondsAfterLaunch) {
    const auto launched = platform::monoNow();
    using std::chrono::milliseconds;
    EXPECT_TRUE(SettlingHold::settling(launched, launched));
    // The window excludes its end: 29999 ms still settles, 30000 ms does not.
    EXPECT_TRUE(SettlingHold::settling(launched, launched + milliseconds(29999)));
    EXPECT_FALSE(SettlingHold::settling(launched, launched + milliseconds(30000)));
}
