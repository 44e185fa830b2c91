// The network page's activity decisions without widgets: the TX dots follow
// the growth of the sent counts as the display saw it, the RX dots and the
// row labels follow the evidence, the default-route line sums what went out
// unpinned, outside names stay plain one-line text, and an idle page is told
// to write nothing.
#include "ui/settings/IfaceActivity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using IfaceActivity::Ink;
using IfaceActivity::LabelLook;
using IfaceActivity::RowSwitches;
using platform::MonoTime;

// Far enough from the clock's zero that tests can also use times before it: activityAt(-100) is
// still 9,900 s.
const MonoTime kActivityT0 = MonoTime{} + 10'000s;

// Takes seconds from the base time, fractions and negatives included, so 3.9 is 10,003.9 s.
MonoTime activityAt(double s) { return kActivityT0 + platform::fromSeconds(s); }

// Only the time is set. Nothing has been sent or heard until a test adds it.
IfaceActivity::Evidence activityEvidenceAt(double s) {
    IfaceActivity::Evidence e;
    e.now = activityAt(s);
    return e;
}

// One refresh of one row with chips; its dots and label.
struct ActivityOneRow {
    // Stays at its default when the refresh returned no dots.
    IfaceActivity::Dots dots;
    std::optional<IfaceActivity::LabelChange> label;
};

ActivityOneRow activityRefreshOne(const std::string& iface, const RowSwitches& sw, const IfaceActivity::Evidence& e,
                                  IfaceActivity::TxSeen& seen, const OSCArrivals& osc = {}) {
    // The row says that its label shows nothing yet, so the refresh hands back text, ink and
    // tooltip and leaves none out as unchanged.
    std::vector<IfaceActivity::Row> rows{{iface, sw, std::nullopt}};
    // The fourth argument stands for a page without the default-route line. `seen` is the
    // caller's, so what one call notes is there for the next.
    auto r = IfaceActivity::refresh(rows, e, osc, std::nullopt, seen);
    ActivityOneRow out;
    if (!r.dots.empty()) out.dots = r.dots.front();
    if (!r.labels.empty()) out.label = r.labels.front();
    return out;
}

// ---- TX dots

// A step of the sent-packet ledger as the display meets it: at `t` the
// counts of eth0 are `sent`; the TX dots expected then.
struct ActivityTxStep {
    double t;
    // Running totals, not what was added since the last step.
    IfaceActivity::Sent sent;
    // In chip order: OSC, Art-Net, sACN. The switches and the RX dots use the same order.
    std::array<WireActivity, 3> tx;
};

struct ActivityTxCase {
    const char* what;
    RowSwitches sw;
    std::vector<ActivityTxStep> steps;
};

constexpr auto kDotQuiet = WireActivity::quiet;
constexpr auto kDotLive = WireActivity::live;
constexpr auto kDotOff = WireActivity::off;

TEST(IfaceActivityTx, DotsLightOnlyWhenTheDisplaySawTheCountGrow) {
    RowSwitches allOn;
    RowSwitches masterOff;
    // The switch for the whole interface. It outranks the chips, which are still on here.
    masterOff.ifaceOn = false;
    RowSwitches sacnTxOff;
    // Index 2 is sACN, so only the third dot may change.
    sacnTxOff.txOn[2] = false;
    // The three seconds run from the refresh that noticed the growth, and their end is excluded.
    // Growth noticed at 1 s is still live at 3.9 s and quiet at 4 s. After a long gap the same
    // holds: a count found higher at 600 s goes quiet at 603 s, whenever the packets really left.
    // A total present at the first refresh lights nothing, but a kind that turns up later counts
    // as having grown from zero.
    const std::vector<ActivityTxCase> cases{
        {"a count already there when first met is old news",
         allOn,
         {{0, {{"sACN levels", 500}, {"OSC", 3}}, {kDotQuiet, kDotQuiet, kDotQuiet}},
          {1, {{"sACN levels", 500}, {"OSC", 3}}, {kDotQuiet, kDotQuiet, kDotQuiet}}}},
        {"growth lights for three seconds after the refresh that saw it",
         allOn,
         {{0, {{"sACN levels", 5}}, {kDotQuiet, kDotQuiet, kDotQuiet}},
          {1, {{"sACN levels", 9}}, {kDotQuiet, kDotQuiet, kDotLive}},
          {2, {{"sACN levels", 9}}, {kDotQuiet, kDotQuiet, kDotLive}},
          {3.9, {{"sACN levels", 9}}, {kDotQuiet, kDotQuiet, kDotLive}},
          {4, {{"sACN levels", 9}}, {kDotQuiet, kDotQuiet, kDotQuiet}}}},
        {"a kind the ledger did not have yet at the first refresh counts from zero",
         allOn,
         {{0, {{"OSC", 1}}, {kDotQuiet, kDotQuiet, kDotQuiet}},
          {1, {{"OSC", 1}, {"ArtPoll", 4}}, {kDotQuiet, kDotLive, kDotQuiet}},
          {4, {{"OSC", 1}, {"ArtPoll", 4}}, {kDotQuiet, kDotQuiet, kDotQuiet}}}},
        {"any kind of a chip lights it",
         allOn,
         {{0, {{"ArtDmx levels", 1}, {"ArtPollReply", 1}}, {kDotQuiet, kDotQuiet, kDotQuiet}},
          {1, {{"ArtDmx levels", 1}, {"ArtPollReply", 2}}, {kDotQuiet, kDotLive, kDotQuiet}},
          {2, {{"ArtDmx levels", 1}, {"ArtPollReply", 2}, {"sACN-terminated", 0}}, {kDotQuiet, kDotLive, kDotQuiet}},
          {3, {{"ArtDmx levels", 1}, {"ArtPollReply", 2}, {"sACN-terminated", 3}}, {kDotQuiet, kDotLive, kDotLive}}}},
        {"growth while the page was hidden lights at the next refresh",
         allOn,
         {{0, {{"OSC", 2}}, {kDotQuiet, kDotQuiet, kDotQuiet}},
          {600, {{"OSC", 40}}, {kDotLive, kDotQuiet, kDotQuiet}},
          {603, {{"OSC", 40}}, {kDotQuiet, kDotQuiet, kDotQuiet}}}},
        {"master off: every dot off while packets go out",
         masterOff,
         {{0, {{"OSC", 1}, {"sACN levels", 1}}, {kDotOff, kDotOff, kDotOff}},
          {1, {{"OSC", 2}, {"sACN levels", 2}}, {kDotOff, kDotOff, kDotOff}}}},
        {"a TX chip off shows off while its count grows",
         sacnTxOff,
         {{0, {{"sACN levels", 1}}, {kDotQuiet, kDotQuiet, kDotOff}},
          {1, {{"sACN levels", 7}}, {kDotQuiet, kDotQuiet, kDotOff}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One memory for each case, carried through its steps: the growth is the difference
        // between what one step noted and the next one brings.
        IfaceActivity::TxSeen seen;
        for (const auto& step : c.steps) {
            SCOPED_TRACE("at " + std::to_string(step.t) + " s");
            auto e = activityEvidenceAt(step.t);
            e.sent["eth0"] = step.sent;
            // Goes from 1 at 0 s to 2 at 1 s, so eth1 grows while eth0 may stand still. It must
            // not light a dot on eth0's row.
            e.sent["eth1"] = {{"OSC", static_cast<std::int64_t>(step.t) + 1}};  // another row's growth
            EXPECT_EQ(activityRefreshOne("eth0", c.sw, e, seen).dots.tx, step.tx);
        }
    }
}

TEST(IfaceActivityTx, WhatWasSeenOutlivesTheRowsThatSawIt) {
    // The page is rebuilt between two refreshes: its new rows and labels
    // meet the same memory, so growth seen before is not met afresh.
    IfaceActivity::TxSeen seen;
    auto e = activityEvidenceAt(0);
    e.sent["eth0"] = {{"OSC", 1}};
    // Called only to note the count 1. Nothing could light yet, so the result is dropped.
    activityRefreshOne("eth0", {}, e, seen);
    e = activityEvidenceAt(1);
    e.sent["eth0"] = {{"OSC", 2}};
    // The helper builds a new row each time, as a rebuilt page does. The growth from 1 to 2 shows
    // only because `seen` was carried over.
    auto rebuilt = activityRefreshOne("eth0", {}, e, seen);
    EXPECT_EQ(rebuilt.dots.tx[0], kDotLive);
    ASSERT_TRUE(rebuilt.label);
    EXPECT_TRUE(rebuilt.label->text && rebuilt.label->ink && rebuilt.label->tooltip) << "a new label is written whole";
    // The memory holds the last count and the time at which the growth was noticed, here 2 at 1 s.
    EXPECT_EQ(seen.seen.at("eth0").at("OSC"), (IfaceActivity::TxSeen::Seen{2, activityAt(1)}));
}

// ---- RX dots and the row label

struct ActivityLabelCase {
    const char* what;
    RowSwitches sw;
    std::optional<DMXReceiver::Presence> presence;
    std::optional<OSCArrivals::Entry> osc;
    IfaceActivity::Sent sent;
    std::array<WireActivity, 3> rx;
    // Only the middle of the label. The arrow in front and the DMX count behind are added where
    // the case is checked.
    std::string body;
    // The sum of the level packets of both nets. With 7 sACN levels, 3 ArtDmx levels and 50
    // ArtPoll it is 10, as polls carry no levels.
    std::int64_t dmxOut;
    // DMX sent gives the warning ink whatever is heard. Without it, anything heard or sent gives
    // ok, and a wholly silent interface is faint.
    Ink ink;
};

// Both times are seconds from the base time, not ages. One that is left out stays unset, as for an
// interface that never heard such a packet.
DMXReceiver::Presence activitySacnPresence(std::optional<double> levelsAt, std::optional<double> announcedAt,
                                           std::set<int> universes) {
    DMXReceiver::Presence p;
    if (levelsAt) p.lastSACN = activityAt(*levelsAt);
    if (announcedAt) p.lastSACNAnnounce = activityAt(*announcedAt);
    p.sacnUniverses = std::move(universes);
    return p;
}

TEST(IfaceActivityLabel, TheLabelSumsUpWhatIsHeardAndHowMuchDMXWentOut) {
    // The cases write their times as now minus an age, so the age can be read straight from the
    // table.
    const double now = 100;
    RowSwitches masterOff;
    masterOff.ifaceOn = false;
    RowSwitches sacnRxOff;
    sacnRxOff.rxOn[2] = false;
    DMXReceiver::Presence art;
    art.lastArtNet = activityAt(now - 1);
    art.artUniverses = {1, 2};
    art.artSources = {"desk"};
    DMXReceiver::Presence artAndSacn = art;
    // At 2.5 s old the levels still count as live, so this one shows Art-Net and sACN together.
    artAndSacn.lastSACN = activityAt(now - 2.5);
    artAndSacn.sacnUniverses = {7};
    OSCArrivals::Entry osc{activityAt(now - 0.5), {"10.0.0.9:9000"}, 12};
    // The count of 12 is still there, but at 30 s old the entry neither lights the dot nor appears
    // in the label.
    OSCArrivals::Entry oldOsc{activityAt(now - 30), {"10.0.0.9:9000"}, 12};
    const std::string none = "\u2014 nothing heard";
    // An announcement counts for less than 25 s: at 24 s it shows, at 25 s it is gone. It never
    // lights the RX dot and appears with a hollow mark, and when levels are live too only the live
    // part is written. A chip that is off hides what was announced. With the whole interface off
    // nothing counts as heard, yet the 7 packets sent stay in the count and keep the warning ink.
    const std::vector<ActivityLabelCase> cases{
        {"no evidence at all", {}, {}, {}, {}, {kDotQuiet, kDotQuiet, kDotQuiet}, none, 0, Ink::faint},
        {"OSC arriving", {}, {}, osc, {}, {kDotLive, kDotQuiet, kDotQuiet}, "\u25C9 OSC 12", 0, Ink::ok},
        {"OSC heard long ago", {}, {}, oldOsc, {}, {kDotQuiet, kDotQuiet, kDotQuiet}, none, 0, Ink::faint},
        {"sACN levels",
         {},
         activitySacnPresence(now - 1, {}, {1}),
         {},
         {},
         {kDotQuiet, kDotQuiet, kDotLive},
         "\u25C9 SACN u1",
         0,
         Ink::ok},
        {"sACN announced only, within 25 s",
         {},
         activitySacnPresence({}, now - 24, {1}),
         {},
         {},
         {kDotQuiet, kDotQuiet, kDotQuiet},
         "\u25CC SACN u1 (announced)",
         0,
         Ink::ok},
        {"sACN announced only, 25 s ago",
         {},
         activitySacnPresence({}, now - 25, {1}),
         {},
         {},
         {kDotQuiet, kDotQuiet, kDotQuiet},
         none,
         0,
         Ink::faint},
        {"levels and announcements give only the live part",
         {},
         activitySacnPresence(now - 1, now - 1, {1, 2}),
         {},
         {},
         {kDotQuiet, kDotQuiet, kDotLive},
         "\u25C9 SACN u1, 2",
         0,
         Ink::ok},
        {"announcements on an interface not listening for sACN",
         sacnRxOff,
         activitySacnPresence({}, now - 1, {1}),
         {},
         {},
         {kDotQuiet, kDotQuiet, kDotOff},
         none,
         0,
         Ink::faint},
        {"several protocols in chip order",
         {},
         artAndSacn,
         osc,
         {},
         {kDotLive, kDotLive, kDotLive},
         "\u25C9 OSC 12 \u00B7 \u25C9 ART-NET u1, 2 \u00B7 \u25C9 SACN u7",
         0,
         Ink::ok},
        {"sent without DMX levels", {}, {}, {}, {{"OSC", 4}}, {kDotQuiet, kDotQuiet, kDotQuiet}, none, 0, Ink::ok},
        {"DMX levels sent: both nets count",
         {},
         {},
         {},
         {{"sACN levels", 7}, {"ArtDmx levels", 3}, {"ArtPoll", 50}},
         {kDotQuiet, kDotQuiet, kDotQuiet},
         none,
         10,
         Ink::warning},
        {"master off hears nothing but keeps its count",
         masterOff,
         artAndSacn,
         osc,
         {{"sACN levels", 7}},
         {kDotOff, kDotOff, kDotOff},
         none,
         7,
         Ink::warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IfaceActivity::TxSeen seen;
        auto e = activityEvidenceAt(now);
        // Filled in only when the case has something, so the others test an interface missing from
        // the maps and not one with an empty entry.
        if (c.presence) e.presence["eth0"] = *c.presence;
        if (!c.sent.empty()) e.sent["eth0"] = c.sent;
        OSCArrivals arrivals;
        if (c.osc) arrivals.byIface["eth0"] = *c.osc;
        auto r = activityRefreshOne("eth0", c.sw, e, seen, arrivals);
        EXPECT_EQ(r.dots.rx, c.rx);
        // The row agrees with the report of the same evidence.
        const auto in = IfaceActivity::wireInput("eth0", c.sw, {}, e.presence, arrivals, e.sent, e.now);
        const auto lines = WireReport::rx(in);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i].dot, c.rx[i]) << lines[i].chip;
        // Works out the label from the report's input, a second way to the same result. It is
        // compared below with what the refresh returned, so the row and the report cannot drift
        // apart.
        const auto fromInput = IfaceActivity::labelLook(in);
        ASSERT_TRUE(r.label);
        const std::string n = std::to_string(c.dmxOut);
        EXPECT_EQ(r.label->text, "\u00BB " + c.body + "    \u2191 DMX out: " + n);
        EXPECT_EQ(r.label->ink, c.ink);
        // The tooltip has the same body and count as the text but another separator, no arrow in
        // front, and the hint about the full report.
        EXPECT_EQ(r.label->tooltip,
                  c.body + "  \u00B7  \u2191 DMX out: " + n + " \u2014 click, or right-click, for the full report");
        EXPECT_EQ(fromInput, (LabelLook{*r.label->text, *r.label->ink, *r.label->tooltip}));
    }
}

TEST(IfaceActivityLabel, ARowWithoutChipsGetsItsLabelButNoDots) {
    IfaceActivity::TxSeen seen;
    auto e = activityEvidenceAt(0);
    e.sent["eth9"] = {{"OSC", 1}};
    // The first empty part is what marks a row without chips; the second says that its label shows
    // nothing yet.
    std::vector<IfaceActivity::Row> rows{{"eth9", std::nullopt, std::nullopt}};
    auto r = IfaceActivity::refresh(rows, e, {}, std::nullopt, seen);
    EXPECT_TRUE(r.dots.empty());
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_EQ(r.labels[0].iface, "eth9");
    // eth9 did send a packet, yet no count was noted for it, since TX dots are the only use of
    // this memory.
    EXPECT_TRUE(seen.seen.empty()) << "only chips note what they have seen";
}

// ---- The default-route line

TEST(IfaceActivityDefaultRoute, SumsWhatLeftWithoutAPinnedInterface) {
    const std::string head = "sent via the default route: ";
    // Packets that left through a named interface are left out: 5 OSC on eth0 alone still reads
    // "nothing", and beside 12 unpinned ones the line says 12. Several kinds come in the order of
    // their names, capitals first, and not in the order they were entered.
    const std::vector<std::pair<IfaceActivity::Ledger, std::string>> cases{
        {{}, head + "nothing"},
        {{{"", {}}}, head + "nothing"},
        {{{"eth0", {{"OSC", 5}}}}, head + "nothing"},
        {{{"", {{"OSC", 12}}}, {"eth0", {{"OSC", 5}}}}, head + "12 OSC"},
        {{{"", {{"sACN levels", 3}, {"OSC", 12}, {"ArtPoll", 1}}}},
         head + "1 ArtPoll \u00B7 12 OSC \u00B7 3 sACN levels"},
    };
    for (const auto& [ledger, want] : cases) EXPECT_EQ(IfaceActivity::defaultRouteText(ledger), want);
}

TEST(IfaceActivityDefaultRoute, TheLineIsReplacedOnlyWhenItDiffers) {
    IfaceActivity::TxSeen seen;
    auto e = activityEvidenceAt(0);
    e.sent[""] = {{"OSC", 12}};
    const std::string line = "sent via the default route: 12 OSC";
    // The text on the page is handed in. It differs from the new one, so the whole new line comes
    // back.
    EXPECT_EQ(IfaceActivity::refresh({}, e, {}, std::string("sent via the default route: nothing"), seen).defaultRoute,
              line);
    // Equal text returns nothing, which tells the page to leave the line alone.
    EXPECT_FALSE(IfaceActivity::refresh({}, e, {}, line, seen).defaultRoute);
    EXPECT_FALSE(IfaceActivity::refresh({}, e, {}, std::nullopt, seen).defaultRoute) << "a page without the line";
}

// ---- Writes

// A small page: what its labels and line show, fed back after each refresh
// as the widgets would hold it; counts every write.
struct ActivityPageStandIn {
    std::vector<IfaceActivity::Row> rows;
    // The line exists but has no text yet, so the first refresh writes it. Without a value here
    // the refresh would take the page for one that has no such line.
    std::optional<std::string> line = std::string();
    int writes = 0;

    void apply(const IfaceActivity::Refresh& r) {
        if (r.defaultRoute) {
            line = *r.defaultRoute;
            ++writes;
        }
        for (const auto& c : r.labels) {
            auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& x) { return x.iface == c.iface; });
            // A refresh may only change labels of rows it was given. A name that is not among them
            // is a failure, not a change to skip.
            ASSERT_NE(row, rows.end());
            // A new label starts from an empty look. Its first change brings all three parts, so
            // no default is left standing.
            LabelLook look = row->shown.value_or(LabelLook{});
            // The comma ties the assignment and the count to the same condition, so a part that
            // was not sent is neither changed nor counted.
            if (c.text) look.text = *c.text, ++writes;
            if (c.ink) look.ink = *c.ink, ++writes;
            if (c.tooltip) look.tooltip = *c.tooltip, ++writes;
            // What was written becomes what the row shows, and the next refresh compares against
            // that. Without this step the page would never come to rest.
            row->shown = look;
        }
    }
};

TEST(IfaceActivityWrites, AnIdlePageWritesNothingOverFiveRefreshes) {
    ActivityPageStandIn page;
    page.rows = {{"eth0", RowSwitches{}, {}}, {"eth1", RowSwitches{}, {}}, {"wg0", std::nullopt, {}}};
    IfaceActivity::TxSeen seen;
    OSCArrivals osc;
    // Already 100 s old at the first refresh, so its dot and label part do not expire during the
    // five seconds that follow.
    osc.byIface["eth1"] = {activityAt(-100), {"10.0.0.9:9000"}, 4};
    auto e = activityEvidenceAt(0);
    // Levels and announcements are 50 s old, past both limits. No label has a reason to change as
    // the clock moves on.
    e.presence["eth0"] = activitySacnPresence(-50, -50, {1, 2, 3});
    e.sent = {{"", {{"OSC", 3}}}, {"eth0", {{"sACN levels", 900}}}, {"eth1", {{"OSC", 2}}}};
    page.apply(IfaceActivity::refresh(page.rows, e, osc, page.line, seen));
    // Three labels with three parts each, plus the line, make ten writes.
    EXPECT_EQ(page.writes, 1 + 3 * 3) << "the first refresh writes the line and every label whole";
    page.writes = 0;
    for (int s = 1; s <= 5; ++s) {
        // Only the clock moves; the evidence and the counts stay as they were.
        e.now = activityAt(s);
        page.apply(IfaceActivity::refresh(page.rows, e, osc, page.line, seen));
    }
    EXPECT_EQ(page.writes, 0);

    // One OSC message on eth1, which had sent before: its text and tooltip
    // change, its ink stays.
    osc.byIface["eth1"] = {activityAt(5.5), {"10.0.0.9:9000"}, 5};
    e.now = activityAt(6);
    const auto r = IfaceActivity::refresh(page.rows, e, osc, page.line, seen);
    // eth0 and wg0 are left out entirely. A row with nothing to change does not come back with an
    // empty change.
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_EQ(r.labels[0].iface, "eth1");
    EXPECT_EQ(r.labels[0].text, "\u00BB \u25C9 OSC 5    \u2191 DMX out: 0");
    EXPECT_FALSE(r.labels[0].ink);
    EXPECT_TRUE(r.labels[0].tooltip);
}

// ---- The report's input

TEST(IfaceActivityInput, TheReportInputGathersOneInterfacesEvidence) {
    RowSwitches sw;
    // The two directions get different patterns, so that a swap of RX and TX would show.
    sw.rxOn = {true, false, true};
    sw.txOn = {false, true, true};
    const std::vector<NetInterface> known{{"eth0", "Wired connection 1", "10.0.0.2", "255.255.255.0"}};
    // Levels at 1 s and announcements at 2 s, kept apart so that one taken for the other would be
    // noticed. eth1 has a universe of its own that must not reach eth0's input.
    IfaceActivity::Presences presence{{"eth0", activitySacnPresence(1, 2, {4})},
                                      {"eth1", activitySacnPresence(1, 1, {9})}};
    OSCArrivals osc;
    osc.byIface["eth0"] = {activityAt(3), {"a"}, 1};
    IfaceActivity::Ledger sent{{"eth0", {{"OSC", 2}}}, {"", {{"OSC", 9}}}};

    auto in = IfaceActivity::wireInput("eth0", sw, known, presence, osc, sent, activityAt(4));
    // Made of the connection's name and its address; the mask is not part of it.
    EXPECT_EQ(in.display, "Wired connection 1 \u00B7 10.0.0.2");
    EXPECT_EQ(in.rxOn, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(in.txOn, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(in.sacnUniverses, (std::set<int>{4}));
    EXPECT_EQ(in.sacnAnnounce, activityAt(2));
    ASSERT_TRUE(in.osc);
    EXPECT_EQ(in.osc->count, 1);
    // Only eth0's own 2 packets, without the 9 that went out unpinned.
    EXPECT_EQ(in.sent, (IfaceActivity::Sent{{"OSC", 2}}));
    EXPECT_EQ(in.now, activityAt(4));

    // A name with no row, not on the machine, never heard: on in every
    // direction, with nothing to say.
    auto gone = IfaceActivity::wireInput("eth7", std::nullopt, known, presence, osc, sent, activityAt(4));
    EXPECT_TRUE(gone.ifaceOn);
    EXPECT_EQ(gone.rxOn, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(gone.txOn, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(gone.display, "");
    EXPECT_FALSE(gone.osc || gone.artLast || gone.sacnLast);
    EXPECT_TRUE(gone.sent.empty());
    // With no display text the report's first line is the bare name, with no dash after it.
    EXPECT_EQ(WireReport::detail(gone).substr(0, 5), "eth7\n");
}

TEST(IfaceActivityInput, OutsideNamesStayOneLineOfPlainText) {
    // Names from the network and the system: a line feed or escape in one
    // must not start a line of its own in the report or the label.
    const std::string iface = "eth\x1B[31m0";
    // The accented letter and the quotes have to come through unchanged. Only the line feed is to
    // be written out as a backslash and an n.
    const std::vector<NetInterface> known{{iface, "Caf\u00E9 \"line\"\nFAKE", "10.0.0.2", ""}};
    DMXReceiver::Presence p;
    p.lastArtNet = activityAt(9);
    p.artUniverses = {1};
    p.artSources = {"node\r\nSENT BY PARLANE"};
    OSCArrivals osc;
    osc.byIface[iface] = {activityAt(9), {"<b>x</b>\tpad"}, 1};
    auto in = IfaceActivity::wireInput(iface, RowSwitches{}, known, {{iface, p}}, osc, {}, activityAt(10));
    const std::string report = WireReport::detail(in);
    const auto lines = std::count(report.begin(), report.end(), '\n');
    // A report of the same shape with harmless names: one known interface, one Art-Net universe
    // and source, one OSC sender, the same ages. Its line count is the measure, so the test need
    // not know how many lines a report has.
    auto plain = IfaceActivity::wireInput(
        "eth0", RowSwitches{}, {{"eth0", "x", "10.0.0.2", ""}},
        {{"eth0", DMXReceiver::Presence{activityAt(9), {1}, {"n"}, {}, {}, {}}}},
        [] {
            OSCArrivals o;
            o.byIface["eth0"] = {activityAt(9), {"s"}, 1};
            return o;
        }(),
        {}, activityAt(10));
    const std::string plainReport = WireReport::detail(plain);
    // If a line feed inside one of the names had got through, the first report would have more
    // lines than the plain one.
    EXPECT_EQ(lines, std::count(plainReport.begin(), plainReport.end(), '\n'));
    // The cast matters where char is signed: the UTF-8 bytes of the accented letter would be
    // negative there and fail the comparison, although they are no control characters.
    for (char c : report)
        if (c != '\n') EXPECT_GE(static_cast<unsigned char>(c), 0x20) << report;
    // The doubled backslashes stand for one in the report, so the escape and the line feed must
    // appear as visible text. The angle brackets looked for further down stay as they came, since
    // the report is plain text and not markup.
    EXPECT_NE(report.find("eth\\x1B[31m0 \u2014 Caf\u00E9 \"line\"\\nFAKE \u00B7 10.0.0.2"), std::string::npos)
        << report;
    EXPECT_NE(report.find("node\\r\\nSENT BY PARLANE"), std::string::npos) << report;
    EXPECT_NE(report.find("<b>x</b>\\tpad"), std::string::npos) << report;
}

}  // namespace
