#include "model/LogThrottle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace std::chrono_literals;
using Decision = LogThrottle::Decision;
using Folded = LogThrottle::Folded;

namespace {
const platform::MonoTime t0 = platform::MonoTime(std::chrono::hours(1));
std::string rowFor(int i) { return LogThrottle::row("Desk", "MIDI", "CC 7 = " + std::to_string(i) + " · ch 1"); }
// The OSC addresses' family, as the engine names it: its rows are
// messages, its keys addresses.
const LogThrottle::Family osc{"osc", LogThrottle::messages(), true, LogThrottle::addresses()};
// The rows of keys among those due, without the rows that say or count a
// family's rows (a family's pace counts the first rows of a burst of new keys).
std::vector<Folded> keyRows(std::vector<Folded> rows) {
    std::erase_if(rows, [](const Folded& f) { return f.key.ends_with('/') || f.key.ends_with('\x7F'); });
    return rows;
}
// How many messages a row stands for: a key's row by its count, a row that
// counts others ("… and N more") by the N in its text.
long long standsFor(const Folded& folded) {
    const std::string message = LogThrottle::splitRow(folded.row).message;
    const std::string more = "\u2026 and ";
    if (message.starts_with(more)) return std::stoll(message.substr(more.size()));
    if (message.starts_with("a flood of new ")) return 0;
    return folded.stands;
}
} // namespace

TEST(LogThrottle, AStreamIsFoldedFromTheLastRowShown) {
    LogThrottle t;
    // Ten rows 0.07 s apart, none firing anything.
    std::vector<Decision> got;
    for (int i = 0; i < 10; ++i) got.push_back(t.decide("cc/Desk/1/7", t0 + i * 70ms, false, rowFor(i + 1)));
    const Decision held{false, 0};
    EXPECT_EQ(got, (std::vector<Decision>{{true, 1}, held, held, held, held, {true, 5}, held, held, held, held}));
    EXPECT_EQ(LogThrottle::note(got[5].stands), "  (\xC3\x97" "5)");

    // Not yet a window since the 6th row was shown.
    EXPECT_TRUE(t.due(t0 + 640ms).empty());
    EXPECT_EQ(t.due(t0 + 700ms), (std::vector<Folded>{{"cc/Desk/1/7", rowFor(10), 4}}));
    // Shown: nothing is held any more, so nothing comes again.
    EXPECT_TRUE(t.due(t0 + 5s).empty());
    EXPECT_EQ(t.trackedCount(), 1u);
}

TEST(LogThrottle, ARowThatFiredACueShowsAtOnceWithTheRowsHeldBefore) {
    LogThrottle t;
    EXPECT_EQ(t.decide("k", t0, false, "a"), (Decision{true, 1}));
    EXPECT_EQ(t.decide("k", t0 + 10ms, false, "b"), (Decision{false, 0}));
    EXPECT_EQ(t.decide("k", t0 + 20ms, false, "c"), (Decision{false, 0}));
    EXPECT_EQ(t.decide("k", t0 + 30ms, true, "d"), (Decision{true, 3}));
    // The window starts again from the fired row.
    EXPECT_EQ(t.decide("k", t0 + 300ms, false, "e"), (Decision{false, 0}));
    EXPECT_EQ(t.decide("k", t0 + 330ms, false, "f"), (Decision{true, 2}));
    // A clock that went back shows the row rather than holding it forever.
    EXPECT_EQ(t.decide("k", t0, false, "g"), (Decision{true, 1}));
    // Other keys are folded on their own.
    EXPECT_EQ(t.decide("other", t0 + 1ms, false, "x"), (Decision{true, 1}));
}

TEST(LogThrottle, DueReturnsOnlyHeldRowsByKeyInOrder) {
    LogThrottle t;
    for (const char* key : {"osc/b", "osc/a", "osc/c"}) t.decide(key, t0, false, std::string(key) + " 1");
    t.decide("osc/b", t0 + 100ms, false, "osc/b 2");
    t.decide("osc/a", t0 + 100ms, false, "osc/a 2");
    t.decide("osc/a", t0 + 150ms, false, "osc/a 3");
    // osc/c showed its row and holds nothing: it is never returned.
    EXPECT_EQ(t.due(t0 + 1s), (std::vector<Folded>{{"osc/a", "osc/a 3", 2}, {"osc/b", "osc/b 2", 1}}));
    // A due row starts the window again: the next row of the key is held.
    EXPECT_EQ(t.decide("osc/a", t0 + 1100ms, false, "osc/a 4"), (Decision{false, 0}));
    // A narrower window may be asked for.
    EXPECT_EQ(t.due(t0 + 1200ms, 0.15), (std::vector<Folded>{{"osc/a", "osc/a 4", 1}}));
}

TEST(LogThrottle, CountNote) {
    struct Case { int count; const char* text; };
    const std::vector<Case> cases = {
        {-1, ""}, {0, ""}, {1, ""}, {2, "  (\xC3\x97" "2)"}, {12, "  (\xC3\x97" "12)"}};
    for (const auto& c : cases) EXPECT_EQ(LogThrottle::note(c.count), c.text) << c.count;
}

TEST(LogThrottle, KeysAreForgottenOnlyBeyond256KeysAndOncePerMinute) {
    LogThrottle t;
    // 201 keys shown at t0, then 56 more at t0 + 50 s: 257 keys, and no
    // pruning while there were no more than 256 before each decision.
    for (int i = 0; i < 201; ++i) t.decide("old/" + std::to_string(i), t0, false, "r");
    // One old key holds a row that has not been shown yet.
    t.decide("old/7", t0 + 100ms, false, "held row");
    for (int i = 0; i < 56; ++i) t.decide("new/" + std::to_string(i), t0 + 50s, false, "r");
    EXPECT_EQ(t.trackedCount(), 257u);

    // The next decision at t0 + 61 s: more than 256 keys and the first prune.
    t.decide("late/0", t0 + 61s, false, "r");
    // The old keys went, except the one still holding a row; the recent ones stay.
    EXPECT_EQ(t.trackedCount(), 56u + 1u + 1u);
    EXPECT_EQ(keyRows(t.due(t0 + 62s)), (std::vector<Folded>{{"old/7", "held row", 1}}));

    // Past 256 again, but the last prune was less than 60 s ago.
    for (int i = 0; i < 250; ++i) t.decide("more/" + std::to_string(i), t0 + 62s, false, "r");
    t.decide("late/1", t0 + 115s, false, "r");
    EXPECT_EQ(t.trackedCount(), 56u + 1u + 1u + 250u + 1u);
    // A minute after the last prune it runs again: the keys shown 60 s ago or more go.
    t.decide("late/2", t0 + 121s, false, "r");
    EXPECT_EQ(t.trackedCount(), 250u + 3u);
}

TEST(LogThrottle, RowsSplitAtTheFirstTwoSeparatorsOnly) {
    struct Case { std::string row; LogThrottle::Row want; };
    const std::vector<Case> cases = {
        {LogThrottle::row("Desk", "MIDI", "CC 7 = 1 · ch 1"), {"Desk", "MIDI", "CC 7 = 1 · ch 1"}},
        // Outside text in the message may hold the separator itself.
        {LogThrottle::row("10.0.0.9", "OSC", "/cue\x1F" "1\x1F" "go"), {"10.0.0.9", "OSC", "/cue\x1F" "1\x1F" "go"}},
        {LogThrottle::row("", "", ""), {"", "", ""}},
        {"Desk\x1FMIDI", {"Desk", "", "MIDI"}},
        {"no separator at all", {"", "", "no separator at all"}},
    };
    for (const auto& c : cases) EXPECT_EQ(LogThrottle::splitRow(c.row), c.want) << c.row;
}

// The lazy form decides as the plain one does, and makes a row's text only
// for the row it shows folded, the newest held: a fader's stream of held
// rows builds no text until one of them is shown.
TEST(LogThrottle, TheLazyFormMakesTextOnlyForTheRowShownFolded) {
    LogThrottle plain;
    LogThrottle lazy;
    std::vector<int> made;
    for (int i = 0; i < 10; ++i) {
        const bool fired = i == 7;
        const auto at = t0 + i * 70ms;
        const Decision expected = plain.decide("cc/Desk/1/7", at, fired, rowFor(i));
        const Decision got = lazy.decideLazily("cc/Desk/1/7", at, fired, [&made, i] {
            made.push_back(i);
            return rowFor(i);
        });
        EXPECT_EQ(got, expected) << i;
    }
    // Shown: 0 (first), 5 (a window on), 7 (fired); held: the rest, of which
    // 1-4 and 6 went with the row shown after them.
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(lazy.due(t0 + 2s), plain.due(t0 + 2s));
    EXPECT_EQ(made, (std::vector<int>{9}));
}

TEST(LogThrottle, AKeyThatShowsBetweenHoldsIsFoldedOnceAndMayBeForgotten) {
    LogThrottle t;
    t.decide("k", t0, false, "a");
    t.decide("k", t0 + 10ms, false, "b");    // held
    t.decide("k", t0 + 20ms, true, "c");     // fired: shown with b
    t.decide("k", t0 + 30ms, false, "d");    // held again
    t.decide("k", t0 + 40ms, false, "e");
    EXPECT_EQ(t.due(t0 + 1s), (std::vector<Folded>{{"k", "e", 2}}));
    EXPECT_TRUE(t.due(t0 + 2s).empty());

    // Held, then shown, then forgotten among 300 idle keys: nothing is left
    // that due() could still reach.
    t.decide("gone", t0, false, "a");
    t.decide("gone", t0 + 10ms, false, "b");
    t.decide("gone", t0 + 20ms, true, "c");
    for (int i = 0; i < 300; ++i) t.decide("idle/" + std::to_string(i), t0, false, "r");
    t.decide("late", t0 + 61s, false, "r");
    EXPECT_EQ(t.trackedCount(), 1u);
    EXPECT_TRUE(keyRows(t.due(t0 + 62s)).empty());
}

// A flood of new keys (one sender's unique OSC addresses) keeps a bounded
// number of keys and bytes and shows the rows its family's pace allows, the
// first row of each key it takes spending the pace like any other. The rows
// of the keys not taken are counted in one row after one that says the
// flood; those of keys taken beyond the pace in the family's "not shown" row.
TEST(LogThrottle, AFloodOfNewKeysIsBoundedAndCountedInOneRow) {
    struct Case { int keys; std::size_t keyBytes; };
    const Case cases[] = {{100000, 24}, {500, 60000}};
    for (const auto& c : cases) {
        LogThrottle t({osc});
        int shown = 0;
        for (int i = 0; i < c.keys; ++i) {
            std::string address = "/" + std::to_string(i);
            address.resize(c.keyBytes, 'x');
            const auto at = t0 + std::chrono::microseconds(i * 5);
            if (t.decide("osc/" + address, at, false, LogThrottle::row("osc-in", "OSC", address)).show) ++shown;
        }
        EXPECT_LE(t.trackedCount(), LogThrottle::maxKeys) << c.keys;
        EXPECT_LE(t.trackedBytes(), LogThrottle::maxBytes) << c.keys;
        // Under a second of flood: the family's burst and a second's pace.
        EXPECT_LE(shown, static_cast<int>(LogThrottle::sharedRowBurst + LogThrottle::sharedRowsPerSecond) + 1)
            << c.keys;
        const auto rows = t.due(t0 + 2s);
        ASSERT_EQ(rows.size(), 3u) << c.keys;
        EXPECT_EQ(rows[0], (Folded{"osc/", LogThrottle::row("osc-in", "OSC", LogThrottle::floodText()), 1}));
        const long long notTaken = standsFor(rows[1]);
        EXPECT_GT(notTaken, 0) << c.keys;
        EXPECT_EQ(rows[1], (Folded{"osc/\x7F", LogThrottle::row("osc-in", "OSC", LogThrottle::moreText(notTaken)), 1}));
        // Every message is counted once.
        EXPECT_EQ(rows[2], (Folded{"osc/\x7F\x7F",
                                   LogThrottle::row("osc-in", "OSC",
                                                    LogThrottle::heldBackText(c.keys - shown - notTaken,
                                                                              LogThrottle::messages())),
                                   1}))
            << c.keys;
        EXPECT_EQ(LogThrottle::moreText(3536), "\u2026 and 3536 more messages");
    }
}

TEST(LogThrottle, RowsOfKeysNotKeptStillShowWhenTheyFireAndAFloodIsSaidOnceUntilCalm) {
    LogThrottle t({osc});
    // The rows shown of a flood of `count` new keys.
    auto flood = [&](platform::MonoTime from, int count, const std::string& tag) {
        int shown = 0;
        for (int i = 0; i < count; ++i)
            shown += t.decide("osc/" + tag + std::to_string(i), from + std::chrono::microseconds(i), false,
                              LogThrottle::row("osc-in", "OSC", tag))
                         .show;
        return shown;
    };
    const auto counted = [](const std::vector<Folded>& rows) {
        long long n = 0;
        for (const auto& r : rows) n += standsFor(r);
        return n;
    };
    const int first = flood(t0, 1000, "/a/");
    // A new key that fires a cue shows at once, kept or not.
    EXPECT_EQ(t.decide("osc/go", t0 + 10ms, true, "r"), (Decision{true, 1}));
    auto rows = t.due(t0 + 1s);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(LogThrottle::splitRow(rows[0].row).message, LogThrottle::floodText());
    EXPECT_EQ(counted(rows), 1000 - first);

    // The same flood again within the minute: only the counts.
    const int shown = flood(t0 + 2s, 1000, "/b/");
    EXPECT_LE(shown, 9);  // two seconds' pace of new keys
    rows = t.due(t0 + 3s);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(LogThrottle::splitRow(rows[0].row).message.find("a flood of new "), std::string::npos);
    EXPECT_EQ(counted(rows), 1000 - shown);
    // Nothing more to say while it is calm; after a calm minute a flood is new.
    EXPECT_TRUE(t.due(t0 + 4s).empty());
    EXPECT_TRUE(t.due(t0 + 64s).empty());
    flood(t0 + 65s, 1000, "/c/");
    rows = t.due(t0 + 66s);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(LogThrottle::splitRow(rows[0].row).message, LogThrottle::floodText());
}

// Forgetting the keys of a burst is spread over the calls after it: no
// single call forgets more than forgetPerCall of them.
TEST(LogThrottle, ForgettingABurstIsSpreadOverCalls) {
    LogThrottle t;
    // The most keys there may be, taken at the pace new keys are taken.
    // The most keys there may be, taken at the pace new keys are taken and
    // each shown again every 25 s, so none is forgotten meanwhile.
    const auto pace = std::chrono::milliseconds(static_cast<int>(1000 / LogThrottle::newKeysPerSecond));
    std::vector<std::string> keys;
    platform::MonoTime at = t0;
    for (std::size_t i = 0; i < LogThrottle::maxKeys; ++i) {
        at += pace;
        keys.push_back("k/" + std::to_string(i));
        t.decide(keys.back(), at, false, "r");
        if (i % 100 == 99) {
            at += 1s;
            for (const auto& k : keys) t.decide(k, at, false, "r");
        }
    }
    ASSERT_EQ(t.trackedCount(), LogThrottle::maxKeys);

    const auto late = at + 61s;
    std::size_t before = t.trackedCount();
    int calls = 0;
    while (t.trackedCount() > 0 && calls < 100) {
        t.due(late + std::chrono::milliseconds(calls));
        ++calls;
        EXPECT_LE(before - t.trackedCount(), LogThrottle::forgetPerCall);
        before = t.trackedCount();
    }
    EXPECT_EQ(t.trackedCount(), 0u);
    EXPECT_GE(calls, static_cast<int>(LogThrottle::maxKeys / LogThrottle::forgetPerCall));
}

// A flood from the network that cycles through 2,000 addresses costs a few
// rows a second in all, not a few per address; what is not shown is counted,
// and a message that fires a cue always shows at once.
TEST(LogThrottle, AFloodThroughManyAddressesCostsAFewRowsASecondInAll) {
    LogThrottle t({osc, {"status", {"status query", "status queries"}}});
    constexpr int addresses = 2000;
    constexpr int perSecond = 20000;
    constexpr int seconds = 5;
    std::vector<long long> rowsIn(seconds + 1, 0);
    long long sent = 0;
    long long accounted = 0;
    auto flush = [&](platform::MonoTime at, int second) {
        for (const auto& folded : t.due(at)) {
            ++rowsIn[std::min(second, seconds)];
            accounted += standsFor(folded);
        }
    };
    for (int i = 0; i < perSecond * seconds; ++i) {
        const auto at = t0 + std::chrono::microseconds(i * (1000000 / perSecond));
        const int second = i / perSecond;
        // The program asks for the folded rows once a second.
        if (i > 0 && i % perSecond == 0) flush(at, second);
        const bool fires = i % (perSecond / 4) == 0;
        const std::string address = fires ? "/go" : "/flood/" + std::to_string(i % addresses);
        ++sent;
        const Decision d = t.decide("osc/" + address, at, fires, LogThrottle::row("10.0.0.9", "OSC", address));
        if (fires) EXPECT_TRUE(d.show) << i;
        if (d.show) {
            ++rowsIn[second];
            accounted += d.stands;
        }
    }
    // After the flood, everything held comes out and is counted.
    for (int n = 1; n <= 5; ++n) flush(t0 + std::chrono::seconds(seconds) + n * 2s, seconds);
    EXPECT_EQ(accounted, sent);

    // The first second shows the first rows of the keys taken at once and
    // the bursts. After it, each second: the shared pace and the count of
    // what it held back, the pace of new keys, the count of the rows of keys
    // not taken, and the 4 fired. A pace may give one more in a second than
    // its rate, from the part of a row it had saved.
    const auto pace = static_cast<long long>(LogThrottle::sharedRowsPerSecond) + 1;
    const auto newKeys = static_cast<long long>(LogThrottle::newKeysPerSecond) + 1;
    EXPECT_LE(rowsIn[0], static_cast<long long>(LogThrottle::keepKeys + LogThrottle::newKeyBurst +
                                                LogThrottle::sharedRowBurst) +
                             pace + 1 + newKeys + 1 + 1 + 4);
    for (int s = 1; s < seconds; ++s) EXPECT_LE(rowsIn[s], pace + 1 + newKeys + 1 + 4) << "second " << s;
}

// One key's stream is within its family's pace: it shows as it would unpaced.
TEST(LogThrottle, ASingleStreamShowsTheSameUnderTheSharedPace) {
    LogThrottle shared({osc});
    LogThrottle alone({{"osc", LogThrottle::messages(), false, LogThrottle::addresses()}});
    for (int i = 0; i < 1000; ++i) {
        const auto at = t0 + i * 10ms;
        const std::string row = LogThrottle::row("10.0.0.9", "OSC", "/fader " + std::to_string(i));
        EXPECT_EQ(shared.decide("osc/fader", at, i % 97 == 0, row), alone.decide("osc/fader", at, i % 97 == 0, row))
            << i;
        if (i % 10 == 0) EXPECT_EQ(shared.due(at), alone.due(at)) << i;
    }
    EXPECT_EQ(shared.due(t0 + 20s), alone.due(t0 + 20s));
}

namespace {
std::string padded(std::string text, std::size_t size) {
    text.resize(size, 'x');
    return text;
}
}  // namespace

// However its keys come and go, a paced family shows no more than its burst
// and a second's pace of rows in the first second of a flood, and a
// second's pace in each later one, beside the rows that say and count what
// it held back; every row is counted once. Sixty 65,000-byte keys repeating
// 300 times a second overflow the bytes kept, so keys are forgotten and
// come back new; a device's lines, each different, make a new key of every
// row; 600 keys of 8 KB cycling overflow the bytes too.
TEST(LogThrottle, AFamilysPaceHoldsHoweverItsKeysChurn) {
    struct Case {
        const char* what;
        const char* family;
        int keys;  // cycled; 0 for a new key every row
        std::size_t bytes;  // of each key and row
        int perSecond;
    };
    const Case cases[] = {
        {"sixty long addresses repeating", "osc", 60, 65000, 300},
        {"a device's lines, each new", "hdk Deck", 0, 40, 2000},
        {"600 keys of 8 KB cycling", "osc", 600, 8000, 1000},
    };
    constexpr int seconds = 20;
    // Beside a family's own rows, each second may bring the row that says
    // its flood, the count of its keys not taken and the count of the rows
    // its pace held back. A pace may give one more in a second than its
    // rate, from the part of a row it had saved.
    constexpr long long countRows = 3;
    const auto pace = static_cast<long long>(LogThrottle::sharedRowsPerSecond) + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogThrottle t({osc});
        std::vector<long long> rowsIn(seconds + 1, 0);  // the last: what comes out after the flood
        long long sent = 0;
        long long accounted = 0;
        std::size_t mostBytes = 0;
        const auto take = [&](platform::MonoTime at, int second) {
            for (const auto& folded : t.due(at)) {
                ++rowsIn[std::min(second, seconds)];
                accounted += standsFor(folded);
            }
        };
        const long long total = static_cast<long long>(c.perSecond) * seconds;
        for (long long i = 0; i < total; ++i) {
            const auto at = t0 + std::chrono::microseconds(i * 1000000 / c.perSecond);
            const int second = static_cast<int>(i / c.perSecond);
            // The program collects the folded rows once a second.
            if (i > 0 && i % c.perSecond == 0) take(at, second);
            const std::string key =
                padded(std::string(c.family) + "/" + std::to_string(c.keys ? i % c.keys : i) + "/", c.bytes);
            ++sent;
            const Decision d = t.decide(key, at, false, LogThrottle::row("peer", "OSC", key));
            if (d.show) {
                ++rowsIn[second];
                accounted += d.stands;
            }
            mostBytes = std::max(mostBytes, t.trackedBytes());
        }
        EXPECT_LE(mostBytes, LogThrottle::maxBytes);
        // After the flood, everything held comes out and is counted.
        for (int n = 1; n <= 5; ++n) take(t0 + std::chrono::seconds(seconds + n), seconds);
        EXPECT_EQ(accounted, sent);
        EXPECT_LE(rowsIn[0], static_cast<long long>(LogThrottle::sharedRowBurst) + pace + countRows);
        for (int s = 1; s < seconds; ++s) EXPECT_LE(rowsIn[s], pace + countRows) << "second " << s;
    }
}

// A few huge addresses fill the byte budget with far fewer keys than are
// ever pruned. The table must not stay shut: once it is full, a new key
// takes the place of those shown least recently, so after the flood a new
// address, a repeated status query and a bundle's left-out row each show
// with their own text again, not as "… and N more messages".
TEST(LogThrottle, ABudgetFilledByAFewHugeAddressesShutsNoNewKeyOut) {
    LogThrottle t({osc, {"status", {"status query", "status queries"}}, {"eos", {"Eos cue row", "Eos cue rows"}}});
    const auto osc = [](const std::string& message) { return LogThrottle::row("osc-in", "OSC", message); };
    // Two seconds of huge addresses resent round the clock, collected once
    // a second; then, within the third, 1 KB addresses sent once each.
    constexpr std::size_t huge = 65000;
    const int hugeKeys = static_cast<int>(LogThrottle::maxBytes / huge) + 4;
    platform::MonoTime at = t0;
    for (int i = 0; i < 200; ++i) {
        at = t0 + std::chrono::milliseconds(10 * i);
        const std::string address = padded("/huge/" + std::to_string(i % hugeKeys) + "/", huge);
        t.decide("osc/" + address, at, false, osc(address));
        if (i % 100 == 99) t.due(at);
    }
    t.due(t0 + 2500ms);
    for (int i = 0; i < 200; ++i) {
        at = t0 + 2500ms + std::chrono::milliseconds(i);
        const std::string address = padded("/small/" + std::to_string(i) + "/", 1000);
        t.decide("osc/" + address, at, false, osc(address));
    }
    // Too few keys for idle ones to be forgotten.
    ASSERT_LE(t.trackedCount(), LogThrottle::keepKeys);

    // A calm minute, the collector running every second.
    for (int s = 1; s <= 60; ++s) t.due(at + std::chrono::seconds(s));
    at += 61s;

    const std::string fresh = padded("/fresh/", 1000);
    const std::string query = "/parlane/status (status query from 10.0.0.9 over UDP)";
    const std::string leftOut = "a packet from 10.0.0.9 on en0 held more than 64 messages \u2014 36 more left out";
    struct Case { std::string key; std::string message; };
    const Case cases[] = {
        {"osc/" + fresh, fresh},
        {"status/10.0.0.9/udp", query},
        {"osc-bundle/en0", leftOut},
    };
    for (const auto& c : cases) EXPECT_EQ(t.decide(c.key, at, false, osc(c.message)), (Decision{true, 1})) << c.key;
    // The status query asked again and again is folded under its own key.
    for (int i = 1; i <= 64; ++i) t.decide("status/10.0.0.9/udp", at + std::chrono::milliseconds(i), false, osc(query));
    EXPECT_EQ(t.due(at + 1s), (std::vector<Folded>{{"status/10.0.0.9/udp", osc(query), 64}}));
    EXPECT_LE(t.trackedBytes(), LogThrottle::maxBytes);
}

// Once the table is full, new keys come at the pace of new keys, each in
// the place of the key shown least recently; a key holding a row keeps its
// place until the row is shown.
TEST(LogThrottle, AFullTableTakesNewKeysAtThePaceAndKeepsHeldRows) {
    // Families whose rows are not paced: a key's first row shows whenever
    // the key is taken, so the rows shown tell the pace of new keys.
    LogThrottle t({{"k", LogThrottle::plainRows(), false}, {"n", LogThrottle::plainRows(), false}});
    // Keys of 100 KB: the oldest holds a row, the others were shown once.
    const auto big = [](int i, const char* family = "k/") {
        return padded(family + std::to_string(i) + "/", 100000);
    };
    t.decide(big(0), t0, false, "first");
    t.decide(big(0), t0 + 1ms, false, "held");
    int kept = 1;
    while (t.decide(big(kept), t0 + 2ms, false, "r").show) ++kept;
    ASSERT_LT(static_cast<std::size_t>(kept), LogThrottle::keepKeys);

    // Once the pace has gathered its burst again, a second of new keys as
    // large, 200 of them: the burst and a second's pace are taken, no more.
    const auto from = t0 + 20s;
    int shown = 0;
    for (int i = 0; i < 200; ++i)
        shown += t.decide(big(i, "n/"), from + std::chrono::milliseconds(5 * i), false, "row").show;
    EXPECT_LE(shown, static_cast<int>(LogThrottle::newKeyBurst + LogThrottle::newKeysPerSecond) + 1);
    EXPECT_GE(shown, static_cast<int>(LogThrottle::newKeyBurst));
    EXPECT_LE(t.trackedBytes(), LogThrottle::maxBytes);
    const auto rows = t.due(from + 2s);
    EXPECT_NE(std::find(rows.begin(), rows.end(), Folded{big(0), "held", 1}), rows.end());
}

// A count row names what it counts, in the singular for one; the row that
// says a flood names the keys, and its rows where they are called otherwise.
TEST(LogThrottle, CountRowsNameWhatTheyCount) {
    const LogThrottle::Noun queries{"status query", "status queries"};
    struct Case {
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {LogThrottle::moreText(1, LogThrottle::messages()), "\u2026 and 1 more message"},
        {LogThrottle::moreText(2, LogThrottle::messages()), "\u2026 and 2 more messages"},
        {LogThrottle::moreText(1, queries), "\u2026 and 1 more status query"},
        {LogThrottle::heldBackText(1, LogThrottle::messages()),
         "\u2026 and 1 more message not shown \u2014 messages from the network arrive faster than 5 rows a second "
         "can tell"},
        {LogThrottle::floodText(LogThrottle::messages(), LogThrottle::addresses()),
         "a flood of new addresses \u2014 beyond a few a second their messages are not shown one by one but counted "
         "in one \u201C\u2026 and N more messages\u201D row a second"},
        {LogThrottle::floodText(queries, std::nullopt),
         "a flood of new status queries \u2014 beyond a few a second they are not shown one by one but counted in "
         "one \u201C\u2026 and N more status queries\u201D row a second"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.want);
}

namespace {
// The program's families of network rows, as the engine names them.
LogThrottle::Family sacnFamily{"sacn", {"sACN source row", "sACN source rows"}};
LogThrottle::Family statusFamily{"status", {"status query", "status queries"}};

// The rows a throttle shows, at once and folded, with the time each came.
struct Shown {
    platform::MonoTime at;
    Folded row;
};
}  // namespace

// Desk feedback (100 messages a second through 50 addresses, none firing)
// runs while a backup desk takes universes 1–4 over for 30 s every two
// minutes: every takeover and every return is said, at once, in its own
// words; what OSC's pace holds back is counted in OSC's own rows.
TEST(LogThrottle, EachFamilyHasAPaceOfItsOwn) {
    LogThrottle t({osc, sacnFamily});
    constexpr int cycles = 10;
    constexpr int universes = 4;
    std::vector<Shown> shown;
    const auto oscRow = [](int i) { return LogThrottle::row("osc-in", "OSC", "/fb/" + std::to_string(i % 50)); };
    const auto dmx = [](const std::string& message) { return LogThrottle::row("dmx", "system", message); };
    const auto active = [](int u, const char* cid) {
        return "sACN universe " + std::to_string(u) + " on en0: active source now " + cid + "\u2026";
    };
    // What the receiver says at a moment of the cycle, one row per universe.
    const auto sacn = [&](platform::MonoTime at, const std::string& kind, const std::string& message, int u) {
        const std::string key = "sacn/" + kind + "/en0/" + std::to_string(u);
        const Decision d = kind == "active" ? t.decideState(key, at, false, dmx(message))
                                            : t.decide(key, at, false, dmx(message));
        if (d.show) shown.push_back({at, {key, dmx(message), d.stands}});
    };
    const int seconds = cycles * 120;
    for (int ms = 0; ms < seconds * 1000; ms += 10) {
        const auto at = t0 + std::chrono::milliseconds(ms);
        const int inCycle = ms % 120000;
        for (int u = 1; u <= universes; ++u) {
            if (inCycle == 60000) {
                sacn(at, "source", "sACN universe " + std::to_string(u) + ": source \u201CBackup\u201D prio 120", u);
                sacn(at, "active", active(u, "bbbbbbbb"), u);
            }
            if (inCycle == 92500) sacn(at, "active", active(u, "aaaaaaaa"), u);
        }
        const int message = ms / 10;
        const Decision d = t.decide("osc/fb/" + std::to_string(message % 50), at, false, oscRow(message));
        if (d.show) shown.push_back({at, {"osc", oscRow(message), d.stands}});
        if (ms % 1000 == 0)
            for (const auto& folded : t.due(at)) shown.push_back({at, folded});
    }
    const auto said = [&](const std::string& message) {
        std::vector<platform::MonoTime> at;
        for (const auto& s : shown)
            if (LogThrottle::splitRow(s.row.row).message == message) at.push_back(s.at);
        return at;
    };
    for (int u = 1; u <= universes; ++u) {
        const auto returns = said(active(u, "aaaaaaaa"));
        const auto takeovers = said(active(u, "bbbbbbbb"));
        ASSERT_EQ(returns.size(), static_cast<std::size_t>(cycles)) << u;
        ASSERT_EQ(takeovers.size(), static_cast<std::size_t>(cycles)) << u;
        for (int c = 0; c < cycles; ++c) {
            EXPECT_EQ(returns[c], t0 + std::chrono::milliseconds(c * 120000 + 92500)) << u;
            EXPECT_EQ(takeovers[c], t0 + std::chrono::milliseconds(c * 120000 + 60000)) << u;
        }
    }
    for (const auto& s : shown) {
        const LogThrottle::Row row = LogThrottle::splitRow(s.row.row);
        if (row.message.starts_with("\u2026 and ")) EXPECT_EQ(row.source, "osc-in") << row.message;
    }
}

// Sixty repeating 65 KB addresses at 300 a second fill the table with held
// rows. A status query from a new host (a state), a packet's left-out row (a
// state) and a quiet family's new key still each get their own row, a
// state's latest within 2 s of it, and the bounds hold.
TEST(LogThrottle, AStatesLatestIsShownWithinTwoSecondsWhateverFillsTheTable) {
    LogThrottle t({osc, statusFamily, {"osc-bundle", {"packet left out in part", "packets left out in part"}}});
    const std::string huge(65000, 'x');
    const auto rowOf = [](const std::string& message) { return LogThrottle::row("osc-in", "OSC", message); };
    std::vector<Shown> shown;
    long long sent = 0;
    long long accounted = 0;
    std::size_t mostBytes = 0;
    const auto count = [&](platform::MonoTime at, const Folded& folded) {
        shown.push_back({at, folded});
        // The rows of the addresses, and the rows that count them.
        if (!folded.key.starts_with("osc/")) return;
        const std::string message = LogThrottle::splitRow(folded.row).message;
        if (message.starts_with("\u2026 and ")) accounted += std::stoll(message.substr(std::string("\u2026 and ").size()));
        else if (!message.starts_with("a flood of new ")) accounted += folded.stands;
    };
    // (time of the change, key, message) of each state said, and of the quiet key.
    struct Change {
        platform::MonoTime at;
        std::string key;
        std::string message;
    };
    std::vector<Change> changes;
    for (int ms = 0; ms < 30000; ms += 10) {
        const auto at = t0 + std::chrono::milliseconds(ms);
        for (int n = 0; n < 3; ++n) {
            const int i = ms / 10 * 3 + n;
            const std::string address = "/huge/" + std::to_string(i % 60) + "/" + huge;
            ++sent;
            const Decision d = t.decide("osc/" + address, at, false, rowOf(address));
            if (d.show) count(at, {"osc/" + address, rowOf(address), d.stands});
        }
        if (ms % 1500 == 750) {
            // A query from a host not heard before, and a packet that left
            // out a number of messages of its own.
            const int k = ms / 1500;
            const std::string host = "10.0.0." + std::to_string(k + 1);
            changes.push_back({at, "status/" + host + "/udp",
                               "/parlane/status (status query from " + host + " over UDP)"});
            changes.push_back({at, "osc-bundle/en0",
                               "a packet from 10.0.0.9 on en0 held more than 64 messages \u2014 " +
                                   std::to_string(k + 1) + " more left out"});
            for (auto c = changes.end() - 2; c != changes.end(); ++c) {
                const Decision d = t.decideState(c->key, at, false, rowOf(c->message));
                if (d.show) count(at, {c->key, rowOf(c->message), d.stands});
            }
            // A quiet family's new key: an Eos cue.
            changes.push_back({at, "eos/Ion/1/" + std::to_string(k), "Ion: cue 1/" + std::to_string(k) + " fire"});
            const Decision d = t.decide(changes.back().key, at, false, rowOf(changes.back().message));
            if (d.show) count(at, {changes.back().key, rowOf(changes.back().message), d.stands});
        }
        if (ms % 1000 == 0)
            for (const auto& folded : t.due(at)) count(at, folded);
        mostBytes = std::max(mostBytes, t.trackedBytes());
    }
    for (int s = 1; s <= 5; ++s)
        for (const auto& folded : t.due(t0 + 30s + std::chrono::seconds(s))) count(t0 + 30s, folded);

    EXPECT_LE(mostBytes, LogThrottle::maxBytes);
    EXPECT_EQ(accounted, sent);
    for (const auto& c : changes) {
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const Shown& s) {
            return s.row.key == c.key && LogThrottle::splitRow(s.row.row).message == c.message;
        });
        ASSERT_NE(it, shown.end()) << c.message;
        EXPECT_LE(it->at - c.at, 2s) << c.message;
    }
}

// A hub's routing as states, one key per output, its rows made lazily: at
// 100 and 1,000 blocks a second changing every output for 30 s, and at
// 1,000 changes a second over 4 outputs, each output's final route is shown
// within 2 s of its last change with the count of what it stands for, every
// change is counted once, and no key shows more than once a window. A salvo
// over 40 known outputs shows at once, past the family's pace.
TEST(LogThrottle, EachOutputsRouteAsAStateShowsItsLatestWhateverTheRate) {
    struct Rate {
        int outputs, blocksPerSecond;
    };
    for (const Rate r : {Rate{16, 100}, Rate{16, 1000}, Rate{4, 250}}) {
        SCOPED_TRACE(std::to_string(r.outputs) + " outputs at " + std::to_string(r.blocksPerSecond));
        LogThrottle t;
        const auto key = [](int o) { return "vh Hub/route/" + std::to_string(o); };
        const auto row = [](int o, long long in) {
            return LogThrottle::row("Hub", "VH", "out " + std::to_string(o) + " \u2190 in " + std::to_string(in));
        };
        std::map<std::string, std::vector<platform::MonoTime>> shownAt;
        std::map<std::string, std::pair<platform::MonoTime, std::string>> lastShown;
        long long stands = 0, changes = 0;
        const auto shown = [&](const std::string& k, platform::MonoTime at, const std::string& text, int n) {
            shownAt[k].push_back(at);
            lastShown[k] = {at, text};
            stands += n;
        };
        const auto step = std::chrono::microseconds(1000000 / r.blocksPerSecond);
        auto at = t0;
        auto nextTick = t0 + 1s;
        long long block = 0;
        for (; at < t0 + 30s; at += step, ++block) {
            for (int o = 1; o <= r.outputs; ++o) {
                ++changes;
                const Decision d = t.decideStateLazily(key(o), at, false, [=] { return row(o, block + o); });
                if (d.show) shown(key(o), at, row(o, block + o), d.stands);
            }
            if (at >= nextTick) {
                for (const auto& f : t.due(at)) shown(f.key, at, f.row, f.stands);
                nextTick += 1s;
            }
        }
        const auto last = at - step;
        for (; at <= last + 3s; at += 1s)
            for (const auto& f : t.due(at)) shown(f.key, at, f.row, f.stands);
        EXPECT_EQ(stands, changes);
        for (int o = 1; o <= r.outputs; ++o) {
            SCOPED_TRACE(o);
            ASSERT_TRUE(lastShown.count(key(o)));
            EXPECT_EQ(lastShown[key(o)].second, row(o, block - 1 + o));
            EXPECT_LE(lastShown[key(o)].first - last, 2s);
            const auto& times = shownAt[key(o)];
            for (std::size_t i = 1; i < times.size(); ++i)
                EXPECT_TRUE(LogThrottle::passed(times[i - 1], times[i], LogThrottle::window));
        }
        // Two salvos over 40 outputs, the second over outputs all known.
        for (const auto salvo : {last + 5s, last + 10s}) {
            int atOnce = 0;
            for (int o = 1; o <= 40; ++o)
                atOnce += t.decideStateLazily(key(o), salvo, false, [=] { return row(o, 0); }).show ? 1 : 0;
            EXPECT_EQ(atOnce, 40);
        }
    }
}

// A state's row may stand for lines its caller folded on their way: shown
// at once it carries them all, held it adds them to what it stands for.
TEST(LogThrottle, AStatesRowCarriesTheLinesFoldedBeforeIt) {
    LogThrottle t;
    const std::string key = "hdk Deck/fault/error reply";
    EXPECT_EQ(t.decideState(key, t0, false, "a", LogThrottle::window, 40), (Decision{true, 40}));
    EXPECT_EQ(t.decideState(key, t0 + 10ms, false, "b", LogThrottle::window, 7), (Decision{false, 0}));
    EXPECT_EQ(t.decideState(key, t0 + 20ms, false, "c"), (Decision{false, 0}));
    EXPECT_EQ(t.due(t0 + 1s), (std::vector<Folded>{{key, "c", 8}}));
    EXPECT_EQ(t.decideState(key, t0 + 2s, false, "d", LogThrottle::window, 3), (Decision{true, 3}));
}
