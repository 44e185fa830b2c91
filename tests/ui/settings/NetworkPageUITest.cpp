// The network page's plain decisions: categories and row order, captions,
// the chips a rule shows and the rule they write back, category tags, the
// virtual-network note, interface titles and the beacon popup.
#include "ui/settings/NetworkPageUI.h"

#include <gtest/gtest.h>

namespace {

using namespace NetworkPageUI;

// Order matters where a name fits several tests: "en0.100" begins like the port "en0" but counts
// as a vlan. "veth0" contains "eth" yet lands in other, so a match somewhere inside the name is
// not enough. An empty name falls through to other as well.
TEST(NetworkPageCategories, FirstMatchingTestDecides) {
    const struct {
        const char* name;
        int order;
        const char* label;
    } cases[] = {
        {"eth0", 0, "ports"},
        {"enp3s0", 0, "ports"},
        {"wlan0", 0, "ports"},
        {"wlp2s0", 0, "ports"},
        {"en0", 0, "ports"},
        {"vlan0", 1, "vlans"},
        {"en0.100", 1, "vlans"},
        {"eth0.100", 1, "vlans"},
        {"wg0", 2, virtualLabel.c_str()},
        {"zt5u4abc", 2, virtualLabel.c_str()},
        {"tun0", 2, virtualLabel.c_str()},
        // A tunnel's vlan is still a tunnel: the virtual test comes first.
        {"wg0.5", 2, virtualLabel.c_str()},
        {"utun3", 2, virtualLabel.c_str()},
        {"bridge100", 4, "bridges"},
        {"br0", 4, "bridges"},
        {"virbr0", 4, "bridges"},
        {"docker0", 4, "bridges"},
        {"lo", 5, "loopback"},
        {"lo0", 5, "loopback"},
        {"veth0", 6, "other"},
        {"awdl0", 6, "other"},
        {"anpi0", 6, "other"},
        {"", 6, "other"},
    };
    for (const auto& c : cases) {
        const auto got = ifaceCategory(c.name);
        EXPECT_EQ(got.order, c.order) << c.name;
        // The table holds plain character pointers, some of them into virtualLabel, so this must
        // compare text and not addresses.
        EXPECT_EQ(got.label, c.label) << c.name;
    }
}

// The braces fill NetInterface by position: name, display name, address, mask. Reordering those
// members would silently put the strings in the wrong fields.
NetInterface netPageIface(std::string name, std::string display, std::string ip) {
    return {std::move(name), std::move(display), std::move(ip), "255.255.255.0"};
}

TEST(NetworkPageRows, SortedByCategoryThenPlainNameWithAbsentRulesAndTheInternetMark) {
    const std::vector<NetInterface> known{
        netPageIface("lo", "Loopback", "127.0.0.1"),        netPageIface("eth2", "eth2", "127.0.2.1"),
        netPageIface("wg0", "office vpn", "127.9.0.1"),     netPageIface("eth10", "stage", "127.0.10.1"),
        netPageIface("eth1", "eth1", "127.0.1.1"),          netPageIface("br0", "br0", "127.1.0.1"),
        netPageIface("eth0.100", "eth0.100", "127.100.0.1")};
    // "eth7" has two rules and no interface, "eth1" has both a rule and an interface. Either way
    // one row is expected: seven known interfaces plus the absent "eth7" make eight.
    const std::vector<IfaceRule> rules{IfaceRule{.name = "eth7"}, IfaceRule{.name = "eth1"},
                                       IfaceRule{.name = "eth7", .osc = false}};
    // The map supplies a display name for an interface that is absent, here "FOH" for "eth7"; the
    // last argument names the row that gets the INTERNET mark.
    const auto got = rows(known, rules, {{"eth7", "FOH"}}, std::string("eth10"));
    std::vector<std::string> names, captions;
    for (const auto& r : got) names.push_back(r.name), captions.push_back(r.caption);
    // Names compare character by character, not by their number, so "eth10" comes before "eth2".
    // Category goes first: "eth0.100" follows all the ports although its name would sort ahead of
    // them.
    EXPECT_EQ(names, (std::vector<std::string>{"eth1", "eth10", "eth2", "eth7", "eth0.100", "wg0", "br0", "lo"}));
    // A row caption repeats the display name even when it equals the interface name.
    // ifaceMenuTitle, tested further down, drops it in that case.
    EXPECT_EQ(captions[0], "eth1 \u2014 eth1 \u2014 127.0.1.1");
    EXPECT_EQ(captions[1], "eth10 \u2014 stage \u2014 127.0.10.1  \u00b7 INTERNET");
    EXPECT_EQ(captions[3], "eth7 \u2014 FOH \u2014 NOT PRESENT");
    EXPECT_TRUE(got[5].isVirtual);

    // Grouping relies on rows already sorted by category. The eight rows form ports, vlans,
    // virtual, bridges and loopback; a category without rows gets no entry, so positions here are
    // not the order numbers from ifaceCategory.
    const auto cats = categories(got);
    ASSERT_EQ(cats.size(), 5U);
    EXPECT_EQ(cats[0].label, "ports");
    EXPECT_EQ(cats[0].members, (std::vector<std::string>{"eth1", "eth10", "eth2", "eth7"}));
    EXPECT_EQ(cats[2].label, virtualLabel);
    EXPECT_TRUE(cats[2].isVirtual);
    EXPECT_FALSE(cats[0].isVirtual);
    EXPECT_EQ(cats[4].label, "loopback");
}

TEST(NetworkPageRows, AbsentWithoutServiceNameNoRouteAndOutsideNamesShownPlain) {
    // The line break in the display name must come out as a visible backslash and n, while the
    // markup stays as typed: the caption is plain text, not HTML.
    const std::vector<NetInterface> known{netPageIface("eth0", "desk\n<b>net</b>", "127.0.0.1"),
                                          netPageIface("sta\u00dfe 1", "", "127.0.3.1")};
    // With no service names, an absent interface shows "?" in place of its display name, and with
    // no internet interface given no row may carry the mark.
    const auto got = rows(known, {IfaceRule{.name = "eth7"}, IfaceRule{.name = "x\ty"}}, {}, std::nullopt);
    ASSERT_EQ(got.size(), 4U);
    for (const auto& r : got) EXPECT_EQ(r.caption.find("INTERNET"), std::string::npos) << r.caption;
    EXPECT_EQ(got[0].caption, "eth0 \u2014 desk\\n<b>net</b> \u2014 127.0.0.1");
    EXPECT_EQ(got[1].caption, "eth7 \u2014 ? \u2014 NOT PRESENT");
    // Names with blanks, non-ASCII letters or control characters keep their
    // own name as the rule's key; only the caption is escaped.
    EXPECT_EQ(got[2].name, "sta\u00dfe 1");
    // The key has to keep the real tab. Were the escaped form stored, the rule would no longer
    // match the interface it was written for.
    EXPECT_EQ(got[3].name, "x\ty");
    EXPECT_EQ(got[3].caption, "x\\ty \u2014 ? \u2014 NOT PRESENT");
}

TEST(NetworkPageRows, NoInterfaceNoRuleNoCategory) { EXPECT_TRUE(categories(rows({}, {}, {}, std::nullopt)).empty()); }

// A tag packs a category index and a choice as 2 * index, plus 1 for none. With three categories,
// tag 5 is index 2 and none, while tag 6 would be index 3 and is refused, as is a negative tag.
TEST(NetworkPageTags, EvenIsAllOddIsNoneOutsideIsNothing) {
    const struct {
        int tag;
        std::size_t count;
        std::optional<std::size_t> index;
        bool all;
    } cases[] = {{0, 3, 0, true},           {1, 3, 0, false},           {4, 3, 2, true},
                 {5, 3, 2, false},          {6, 3, std::nullopt, true}, {-1, 3, std::nullopt, true},
                 {0, 0, std::nullopt, true}};
    for (const auto& c : cases) {
        const auto got = tagTarget(c.tag, c.count);
        ASSERT_EQ(got.has_value(), c.index.has_value()) << c.tag;
        // For refused tags the table's "all" value means nothing, so those cases end here, before
        // either optional is read.
        if (!got) continue;
        EXPECT_EQ(got->index, *c.index) << c.tag;
        EXPECT_EQ(got->all, c.all) << c.tag;
        // Going back through categoryTag must give the same number, which ties the two functions
        // to one encoding.
        EXPECT_EQ(categoryTag(int(got->index), got->all), c.tag);
    }
}

TEST(NetworkPageChips, RuleToChipsAndBack) {
    // No rule: ON, nothing heard or sent.
    EXPECT_EQ(chipsOf(nullptr), (Chips{true, {false, false, false}, {false, false, false}}));
    // An older receive-only rule: TX follows rxOnly where it is not set.
    IfaceRule old{.name = "eth0",
                  .enabled = std::nullopt,
                  .osc = true,
                  .artnet = false,
                  .sacn = true,
                  .rxOnly = true,
                  .txOsc = std::nullopt,
                  .txArtnet = true,
                  .txSacn = std::nullopt};
    // Chips hold the master switch, then RX and TX, both in the order OSC, Art-Net, sACN. An unset
    // "enabled" reads as on. rxOnly turns the unset TX OSC and TX sACN off, but the explicit
    // txArtnet wins and stays on.
    EXPECT_EQ(chipsOf(&old), (Chips{true, {true, false, true}, {false, true, false}}));
    IfaceRule off{.name = "eth1", .enabled = false};
    // Switching the master off leaves the other six chips as they were, so turning it on again
    // restores the same choice.
    EXPECT_EQ(chipsOf(&off), (Chips{false, {true, true, true}, {true, true, true}}));

    // RX and TX are exact opposites here, so mixing up the two groups in either direction would
    // show.
    const Chips chips{false, {true, false, true}, {false, true, false}};
    const auto rule = ruleOf("eth0", chips);
    EXPECT_EQ(rule.name, "eth0");
    EXPECT_FALSE(rule.rxOnly);
    // These are optionals, so the test asks whether a value is present, not whether it is true:
    // "enabled" holds false here and still passes. With all of them set, reading the rule back
    // never needs the rxOnly fallback.
    ASSERT_TRUE(rule.enabled && rule.txOsc && rule.txArtnet && rule.txSacn);
    EXPECT_EQ(chipsOf(&rule), chips);
}

TEST(NetworkPageChips, RulesWithoutARowStayInFrontUnchanged) {
    const IfaceRule gone{.name = "eth7", .osc = false, .rxOnly = true};
    const IfaceRule gone2{.name = "wg9", .enabled = false};
    const std::vector<IfaceRule> stored{IfaceRule{.name = "eth0"}, gone, IfaceRule{.name = "lo"}, gone2};
    // Rules for the rows shown are rebuilt from their chips and follow in the order passed in,
    // "lo" before "eth0", not in the stored order. The two rules without a row keep their stored
    // order ahead of them.
    const auto got = rulesFrom(stored, {{"lo", Chips{true, {true, true, true}, {}}}, {"eth0", Chips{}}});
    ASSERT_EQ(got.size(), 4U);
    // This rule must pass through untouched. Rebuilding it from chips would clear rxOnly and fill
    // in the optional fields.
    EXPECT_EQ(got[0], gone);
    EXPECT_EQ(got[1], gone2);
    EXPECT_EQ(got[2], ruleOf("lo", Chips{true, {true, true, true}, {}}));
    EXPECT_EQ(got[3], ruleOf("eth0", Chips{}));
}

TEST(NetworkPageTexts, ChipTipsNoteTitlesAndRereadLine) {
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the "0" would become part of the escape character's code.
    const auto tips = chipTexts(
        "eth\x1b"
        "0");
    EXPECT_EQ(tips[0].title, "ON");
    EXPECT_EQ(tips[0].tooltip,
              "master switch \u2014 off: Parlane ignores eth\\x1B0 completely (no RX, no TX) \u00b7 "
              "right-click for this wire\u2019s full report");
    EXPECT_EQ(tips[6].title, "SACN");
    EXPECT_EQ(tips[6].tooltip,
              "TX: sACN out via eth\\x1B0 may send \u00b7 right-click for this wire\u2019s full report");

    EXPECT_EQ(virtualNote(false, 1), "off \u2014 1 interface, nothing is heard or sent on them");
    EXPECT_EQ(virtualNote(false, 3), "off \u2014 3 interfaces, nothing is heard or sent on them");
    // Zero takes the plural; the singular is for exactly one.
    EXPECT_EQ(virtualNote(false, 0), "off \u2014 0 interfaces, nothing is heard or sent on them");
    EXPECT_EQ(virtualNote(true, 3), "");

    // A title drops empty parts, and drops the display name when it equals the interface name
    // regardless of case, as with "ETH0". The whole name is compared, so "eth0x" is kept.
    const struct {
        NetInterface iface;
        const char* title;
    } titles[] = {
        {netPageIface("eth0", "ETH0", "127.0.0.1"), "eth0 \u2014 127.0.0.1"},
        {netPageIface("eth0", "stage", ""), "eth0 \u2014 stage"},
        {netPageIface("eth0", "", ""), "eth0"},
        {netPageIface("eth0", "eth0x", "127.0.0.1"), "eth0 \u2014 eth0x \u2014 127.0.0.1"},
        {netPageIface("zt0", "band\r\nnet", "127.9.0.1"), "zt0 \u2014 band\\r\\nnet \u2014 127.9.0.1"},
    };
    for (const auto& t : titles) EXPECT_EQ(ifaceMenuTitle(t.iface), t.title);

    EXPECT_EQ(rereadMessage({}), "interfaces re-read \u00b7 none found");
    EXPECT_EQ(rereadMessage({netPageIface("eth0", "", "127.0.0.1"), netPageIface("lo", "", "127.0.0.1")}),
              "interfaces re-read \u00b7 eth0 127.0.0.1  \u00b7  lo 127.0.0.1");
}

TEST(NetworkPageBeacon, PopupListsPermittedInterfacesAndKeepsTheStoredChoice) {
    // "lo" appears in none of the expected lists, and "wg0" is offered as a normal entry just when
    // virtual networks are on. The rest keep the order given here.
    const std::vector<NetInterface> here{netPageIface("eth0", "stage", "127.0.0.1"),
                                         netPageIface("lo", "", "127.0.0.1"), netPageIface("eth1", "", "127.0.1.1"),
                                         netPageIface("wg0", "", "127.9.0.1")};
    MachineConfig virtualOff;
    virtualOff.virtualNetworks = false;
    MachineConfig virtualOn;
    virtualOn.virtualNetworks = true;
    // Entry 0 stands for all interfaces and has an empty value, so "eth1" is selected at 2. A
    // stored choice that cannot be offered is added at the end with its reason, so opening the
    // popup does not lose it. Several stored names become one joined entry, while a text with
    // separators alone counts as no choice.
    const struct {
        std::optional<std::string> stored;
        const MachineConfig* machine;
        std::vector<std::string> items;
        int selected;
        std::string value;
    } cases[] = {
        {std::nullopt, &virtualOff, {beaconAll, "eth0 \u2014 stage \u2014 127.0.0.1", "eth1 \u2014 127.0.1.1"}, 0, ""},
        {"eth1", &virtualOff, {beaconAll, "eth0 \u2014 stage \u2014 127.0.0.1", "eth1 \u2014 127.0.1.1"}, 2, "eth1"},
        {"wg0",
         &virtualOn,
         {beaconAll, "eth0 \u2014 stage \u2014 127.0.0.1", "eth1 \u2014 127.0.1.1", "wg0 \u2014 127.9.0.1"},
         3,
         "wg0"},
        {"eth9",
         &virtualOff,
         {beaconAll, "eth0 \u2014 stage \u2014 127.0.0.1", "eth1 \u2014 127.0.1.1", "eth9  (not present)"},
         3,
         "eth9"},
        {"wg0",
         &virtualOff,
         {beaconAll, "eth0 \u2014 stage \u2014 127.0.0.1", "eth1 \u2014 127.0.1.1", "wg0  (virtual networks off)"},
         3,
         "wg0"},
        {"eth0 eth1",
         &virtualOff,
         {beaconAll, "eth0 \u2014 stage \u2014 127.0.0.1", "eth1 \u2014 127.0.1.1", "eth0, eth1"},
         3,
         "eth0, eth1"},
        {" , ", &virtualOff, {beaconAll, "eth0 \u2014 stage \u2014 127.0.0.1", "eth1 \u2014 127.0.1.1"}, 0, ""},
    };
    for (const auto& c : cases) {
        const auto got = beaconPopup(c.stored, here, *c.machine);
        EXPECT_EQ(got.popup.items, c.items) << c.stored.value_or("(none)");
        EXPECT_EQ(got.popup.selected, c.selected) << c.stored.value_or("(none)");
        // The values run parallel to the items: the visible text carries addresses and remarks,
        // the value at the same index is what gets stored.
        EXPECT_EQ(got.values[std::size_t(got.popup.selected)], c.value);
        std::string lines;
        for (const auto& item : c.items) lines += "\n" + item;
        // Each item brings its own leading line break, so the extra one here leaves a blank line
        // between the heading and the list.
        EXPECT_EQ(got.popup.tooltip, beaconTipHead + "\n" + lines);
    }
}

TEST(NetworkPageBeacon, WireLineSaysWhereAndPointsToShowOnlyWhenOn) {
    EXPECT_EQ(beaconWireLine(true, {}), "Watchkeep beacon: nothing sent yet \u00b7 choose the wire on SHOW");
    // Being off takes precedence over the wires passed in.
    EXPECT_EQ(beaconWireLine(false, {"eth0"}), "Watchkeep beacon: off");
    EXPECT_EQ(
        beaconWireLine(true, {"lo"}),
        "Watchkeep beacon: this computer only \u2014 no other machine can hear it \u00b7 choose the wire on SHOW");
}

TEST(NetworkPageControls, FillShowsDefaultsReadClampsAndTrims) {
    Controls c;
    c.fill(Settings{}, MachineConfig{});
    EXPECT_EQ(c.priority.text, "100");
    EXPECT_EQ(c.sourceName.text, "");
    EXPECT_FALSE(c.legacy.on);
    EXPECT_TRUE(c.v4.on);
    EXPECT_FALSE(c.v6.on);

    // Once applied, the field shows the priority in force: the clamped
    // value, or the default when the text stored nothing.
    const struct {
        // Numbers are clamped to 0 to 200, so "250" stores 200. The text is not trimmed first: "
        // 5" does not count as a number, stores nothing and brings back 100, unlike the source
        // name below.
        const char* typed;
        std::optional<std::int64_t> stored;
        const char* shown;
    } prios[] = {{"250", 200, "200"},        {"999", 200, "200"},       {"-1", 0, "0"},
                 {"150", 150, "150"},        {"+7", 7, "7"},            {" 5", std::nullopt, "100"},
                 {"", std::nullopt, "100"},  {"x", std::nullopt, "100"}};
    for (const auto& p : prios) {
        Settings s;
        c.priority.text = p.typed;
        // readShow works both ways: it fills the settings and rewrites the field, which is why the
        // text is set anew for each case.
        c.readShow(s);
        EXPECT_EQ(s.sacnPriority, p.stored) << p.typed;
        EXPECT_EQ(c.priority.text, p.shown) << p.typed;
        ASSERT_TRUE(s.sacnIPv4 && s.sacnIPv6 && s.artnetLegacyBroadcast);  // booleans always set
    }
    const struct {
        const char* typed;
        std::optional<std::string> stored;
    } names[] = {
        {"  FOH rack \t\n", "FOH rack"}, {" \r\n\t ", std::nullopt}, {"", std::nullopt}, {"B\u00fchne", "B\u00fchne"}};
    for (const auto& n : names) {
        MachineConfig m;
        // A name already stored shows that a blank field clears it and does not merely leave it
        // alone. Trimming affects the ends; the blank inside "FOH rack" stays.
        m.sacnSourceName = "old";
        c.sourceName.text = n.typed;
        c.readMachine(m);
        EXPECT_EQ(m.sacnSourceName, n.stored) << n.typed;
    }
}

}  // namespace
