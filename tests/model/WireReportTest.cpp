/*
 * Checks how the age of the last arrival, the switches and the counters of a network interface
 * become a status text. Times are built backwards from one fixed moment, so results do not depend
 * on when the tests run. The early tests pin the building blocks: the activity dot, the age
 * wording, the universe lists and the heading. The last test feeds whole inputs through the report
 * and compares complete texts, so a change to a building block's wording usually shows up there as
 * well.
 */
#include "model/WireReport.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::MonoTime;

namespace {

// Lies well past the clock's epoch, so that even the oldest age subtracted below, 7200 s, stays on
// the positive side.
const MonoTime now = MonoTime{} + 100000s;

// Turns an age in seconds into a moment. The explicit cast lets fractions such as 2.9 s be
// subtracted from a clock that counts in ticks.
MonoTime before(std::chrono::duration<double> d) {
    return now - std::chrono::duration_cast<platform::MonoClock::duration>(d);
}

} // namespace

// The switch wins over any arrival: a message 1 s old still gives off. With the switch on, live
// needs an age from zero up to but not including the window, so with a window of 3 an age of 2.9 s
// is live and exactly 3 s is quiet. An arrival later than now is quiet too.
TEST(WireReport, ActivityByAgeAndSwitch) {
    struct Case { bool on; std::optional<MonoTime> last; double window; WireActivity want; };
    const Case cases[] = {
        {false, before(1s), 3, WireActivity::off},
        {true, std::nullopt, 3, WireActivity::quiet},
        {true, before(2.9s), 3, WireActivity::live},
        {true, now, 3, WireActivity::live},
        {true, before(3s), 3, WireActivity::quiet},
        {true, now + 1s, 3, WireActivity::quiet},  // in the future
        {true, before(24s), 25, WireActivity::live},
        {true, platform::distantPastMono(), 3, WireActivity::quiet},
    };
    for (const auto& c : cases) {
        // The -1 in the failure label marks a row without an arrival.
        EXPECT_EQ(WireReport::activity(c.on, c.last, now, c.window), c.want)
            << c.on << " " << (c.last ? platform::seconds(now - *c.last) : -1) << " " << c.window;
    }
}

// The raw names must survive a round trip. Parsing is case-sensitive, and text it does not know,
// including an empty one, gives no value instead of a default.
TEST(WireReport, RawValuesAndGlyphs) {
    for (auto a : {WireActivity::off, WireActivity::quiet, WireActivity::live})
        EXPECT_EQ(wireActivityFromRaw(rawValue(a)), a);
    EXPECT_EQ(rawValue(WireActivity::quiet), "quiet");
    EXPECT_EQ(wireActivityFromRaw("Live"), std::nullopt);
    EXPECT_EQ(wireActivityFromRaw(""), std::nullopt);
    EXPECT_EQ(glyph(WireActivity::off), "\u25CB");
    EXPECT_EQ(glyph(WireActivity::quiet), "\u25CC");
    EXPECT_EQ(glyph(WireActivity::live), "\u25C9");
}

// Seconds are rounded and never shown below 1, so 0.4 reads "1 s ago". The unit is picked before
// rounding, which is why 59.6 reads "60 s ago" and not "1 min ago". Minutes are cut down instead:
// 3599 s is 59.98 minutes and reads 59. A negative age reads "just now".
TEST(WireReport, AgoTexts) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "1 s ago"},       {0.4, "1 s ago"},       {1.5, "2 s ago"},
        {59.4, "59 s ago"},     {59.6, "60 s ago"},     {60, "1 min ago"},
        {3599, "59 min ago"},   {3600, "over an hour ago"}, {-1, "just now"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WireReport::ago(before(std::chrono::duration<double>(c.first)), now), c.second) << c.first;
    EXPECT_EQ(WireReport::ago(platform::distantPastMono(), now), "over an hour ago");
}

TEST(WireReport, UniverseAndArtAddressTexts) {
    // Up to three universes are listed one by one. An unbroken run of four shrinks to its ends,
    // while a set with gaps is still listed at six members. At seven the text gives just lowest
    // and highest, so "u1-13" does not promise that the even ones are there.
    const std::pair<std::set<int>, const char*> sets[] = {
        {{}, ""},
        {{7}, "u7"},
        {{1, 2, 3}, "u1, 2, 3"},
        {{1, 2, 3, 4}, "u1-4"},
        {{1, 2, 3, 5}, "u1, 2, 3, 5"},
        {{1, 3, 5, 7, 9, 11}, "u1, 3, 5, 7, 9, 11"},
        {{1, 3, 5, 7, 9, 11, 13}, "u1-13"},
    };
    for (const auto& c : sets) EXPECT_EQ(WireReport::universes(c.first), c.second);

    // Below 16 net and sub are both zero and left out. Above that the number is split by 256 and
    // 16: 291 is 1 * 256 + 2 * 16 + 3, hence net 1, sub 2, uni 3. The last row, 127 * 256 + 15 *
    // 16 + 15, has all three parts at their top.
    EXPECT_EQ(WireReport::artAddress(0), "u0");
    EXPECT_EQ(WireReport::artAddress(15), "u15");
    EXPECT_EQ(WireReport::artAddress(16), "u16 (net 0\u00B7sub 1\u00B7uni 0)");
    EXPECT_EQ(WireReport::artAddress(291), "u291 (net 1\u00B7sub 2\u00B7uni 3)");
    EXPECT_EQ(WireReport::artAddress(32767), "u32767 (net 127\u00B7sub 15\u00B7uni 15)");
}

// One live line is enough for HEARD, and one quiet line for LISTENING when none is live.
TEST(WireReport, HeadingFollowsTheLiveliestDot) {
    using L = WireReport::Line;
    const auto off = WireActivity::off, quiet = WireActivity::quiet, live = WireActivity::live;
    EXPECT_EQ(WireReport::heardHeading({L{"OSC", off, ""}, L{"ART-NET", quiet, ""}, L{"SACN", live, ""}}), "HEARD");
    EXPECT_EQ(WireReport::heardHeading({L{"OSC", off, ""}, L{"ART-NET", quiet, ""}, L{"SACN", off, ""}}), "LISTENING");
    EXPECT_EQ(WireReport::heardHeading({L{"OSC", off, ""}, L{"ART-NET", off, ""}, L{"SACN", off, ""}}),
              "NOT LISTENING");
}

// The whole report, byte for byte, for a table of interfaces.
TEST(WireReport, DetailTexts) {
    struct Case { const char* what; WireReport::Input in; std::string want; };
    // Each block sets just the fields its case is about. The expected texts show what the defaults
    // mean: interface on, and listening and sending on for all three protocols.
    std::vector<Case> cases;

    {
        WireReport::Input in;
        in.iface = "en0";
        in.display = "Dante";
        // Five senders, of which the report names three and sums up the rest as "and 2 more".
        in.osc = OSCArrivals::Entry{before(1s), {"10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.0.8", "10.0.0.9"}, 12};
        in.artLast = before(0.5s);
        in.artUniverses = {291, 0};
        in.artSources = {"10.0.0.9", "10.0.0.10"};
        in.sacnLast = before(2.9s);
        in.sacnUniverses = {1, 2, 3, 4};
        // The expected lines follow neither this order nor plain falling counts: 3000 comes before
        // 120, but 2 Eos before 4 OSC.
        in.sent = {{"OSC", 4}, {"ArtDmx levels", 120}, {"sACN levels", 3000}, {"Eos", 2}};
        in.now = now;
        cases.push_back({"everything live", in,
            "en0 \u2014 Dante\n"
            "\n"
            "HEARD\n"
            "  \u25C9 OSC  receiving \u2014 12 messages from 10.0.0.5, 10.0.0.6, 10.0.0.7 and 2 more\n"
            "  \u25C9 ART-NET  receiving 2 universes u0, u291 (net 1\u00B7sub 2\u00B7uni 3) from 10.0.0.10, 10.0.0.9\n"
            "  \u25C9 SACN  receiving 4 universes u1-4\n"
            "\n"
            "SENT BY PARLANE\n"
            "  3000 sACN levels\n"
            "  120 ArtDmx levels\n"
            "  2 Eos\n"
            "  4 OSC"});
    }
    {
        WireReport::Input in;
        in.iface = "eth1";
        // Recent OSC and sACN arrivals are set below on purpose: a switched-off interface must
        // hide them. What was already sent is still listed.
        in.ifaceOn = false;
        // The switches stand in the order OSC, Art-Net, sACN, so this names the last two as off.
        in.txOn = {true, false, false};
        in.osc = OSCArrivals::Entry{before(1s), {"10.0.0.5"}, 1};
        in.sacnLast = before(1s);
        in.sent = {{"OSC", 1}};
        in.now = now;
        cases.push_back({"switched off", in,
            "eth1\n"
            "This interface is switched OFF: Parlane neither hears nor sends here.\n"
            "\n"
            "NOT LISTENING\n"
            "  \u25CB OSC  the interface is off\n"
            "  \u25CB ART-NET  the interface is off\n"
            "  \u25CB SACN  the interface is off\n"
            "\n"
            "SENT BY PARLANE\n"
            "  1 OSC\n"
            "  TX is off for Art-Net, sACN"});
    }
    {
        WireReport::Input in;
        in.iface = "lo";
        in.display = "Loopback";
        in.osc = OSCArrivals::Entry{before(90s), {"127.0.0.1"}, 1};
        // There is an announcement but no sacnLast, which gives the "announced only" wording and
        // leaves the dot quiet.
        in.sacnAnnounce = before(10s);
        in.sacnUniverses = {1, 3, 5, 7, 9, 11, 13};
        in.now = now;
        cases.push_back({"quiet, and sACN only announced", in,
            "lo \u2014 Loopback\n"
            "\n"
            "LISTENING\n"
            "  \u25CC OSC  on, quiet \u2014 last heard 1 min ago\n"
            "  \u25CC ART-NET  on, nothing heard yet\n"
            "  \u25CC SACN  announced only: u1-13 \u2014 levels arrive once a cue names one\n"
            "\n"
            "SENT BY PARLANE\n"
            "  nothing sent on this interface"});
    }
    {
        WireReport::Input in;
        in.iface = "wg0";
        in.rxOn = {true, false};  // the missing sACN switch counts as off
        // An empty list means all three are off, yet the count of what was sent still prints.
        in.txOn = {};
        in.osc = OSCArrivals::Entry{before(0.2s), {"10.1.1.1"}, 1};
        in.artLast = before(1s);
        in.sacnLast = before(1s);
        in.sent = {{"sACN levels", 1}};
        in.now = now;
        cases.push_back({"short switch lists", in,
            "wg0\n"
            "\n"
            "HEARD\n"
            "  \u25C9 OSC  receiving \u2014 1 message from 10.1.1.1\n"
            "  \u25CB ART-NET  off \u2014 not listening for Art-Net here\n"
            "  \u25CB SACN  off \u2014 not listening for sACN here\n"
            "\n"
            "SENT BY PARLANE\n"
            "  1 sACN levels\n"
            "  TX is off for OSC, Art-Net, sACN"});
    }
    {
        WireReport::Input in;
        in.iface = "en1";
        in.rxOn = {false, true, true};
        in.osc = OSCArrivals::Entry{before(1s), {"10.0.0.5"}, 3};
        // Exactly at the edge of the window, so already quiet.
        in.artLast = before(3s);
        in.artUniverses = {5};
        in.sacnLast = before(7200s);
        in.sacnAnnounce = before(40s);  // the later of the two is the one told
        in.now = now;
        cases.push_back({"quiet after hearing", in,
            "en1\n"
            "\n"
            "LISTENING\n"
            "  \u25CB OSC  off \u2014 not listening for OSC here\n"
            "  \u25CC ART-NET  on, quiet \u2014 last heard 3 s ago\n"
            "  \u25CC SACN  on, quiet \u2014 last heard 40 s ago\n"
            "\n"
            "SENT BY PARLANE\n"
            "  nothing sent on this interface"});
    }
    {
        WireReport::Input in;
        in.iface = "en2";
        // With no senders known the "from" part is left out, and one universe takes the singular.
        in.artLast = before(1s);
        in.artUniverses = {7};
        // An age of zero counts as live, and the older announcement does not change the line.
        in.sacnLast = now;
        in.sacnAnnounce = before(100s);
        in.sacnUniverses = {1, 2, 3};
        in.now = now;
        cases.push_back({"one Art-Net universe without senders", in,
            "en2\n"
            "\n"
            "HEARD\n"
            "  \u25CC OSC  on, nothing heard yet\n"
            "  \u25C9 ART-NET  receiving 1 universe u7\n"
            "  \u25C9 SACN  receiving 3 universes u1, 2, 3\n"
            "\n"
            "SENT BY PARLANE\n"
            "  nothing sent on this interface"});
    }

    for (const auto& c : cases) EXPECT_EQ(WireReport::detail(c.in), c.want) << c.what;
}
