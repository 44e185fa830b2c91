// The DMX part's configuration: what the receiver listens to and watches,
// what the sender may send where, and the rows for faults, silenced mappings
// and missing interfaces. The machine is the test's own: only the loopback
// interface is real, so the receiver opens sockets there or nowhere.
#include "GlueApp.h"
#include "GlueShow.h"
#include "model/SACNSourceName.h"

#include <gtest/gtest.h>

#include <limits>

using namespace glueshow;
using Rows = std::vector<GlueRow>;
using Names = std::set<std::string>;

namespace {

// The number counts the presence interfaces, so these rows change only when that count does, not
// when one interface replaces another.
const std::string watching0 = "watching 0 interface(s) for Art-Net activity (passive; sACN only where allowed)";
const std::string watching1 = "watching 1 interface(s) for Art-Net activity (passive; sACN only where allowed)";

std::vector<std::string> namesOf(const std::vector<NetInterface>& ifaces) {
    std::vector<std::string> out;
    for (const auto& i : ifaces) out.push_back(i.name);
    return out;
}

// Calls settle() before config(), so the expectations compare what the receiver holds once it has
// settled, not what it holds the moment applyDMXConfig() returns.
DMXReceiver::Config received(GlueApp& app) {
    app.dmxRx.settle();
    return app.dmxRx.config();
}

// Only the rows of one protocol word.
Rows only(const Rows& rows, const std::string& proto) {
    // Keeps the order of the rows, since the tests compare the order in which faults were written
    // as well as their texts.
    Rows out;
    for (const auto& r : rows)
        if (r.proto == proto) out.push_back(r);
    return out;
}

}  // namespace

// Listening uses the first rule of an interface; every net is taken by its
// canonical word; disabled cues and the remote gate are listened for; cues
// naming no alias and disabled or invalid camera links are not.
TEST(DMXGlueConfig, ReceiverGetsTheShowsUniversesAndChannelsByCanonicalWord) {
    GlueRig rig;
    auto& app = rig.app;
    app.ifaces = {loopback()};
    // The same interface is switched on and then off. Listening goes by the first rule, so lo
    // stays in all three interface lists below; for sending, the later rule would count too.
    app.machine.ifaceRules = {rule("lo"), off("lo")};
    auto& s = app.doc.settings;
    // A word that is not sACN in some letter case counts as Art-Net, so "Other" shares the key
    // artnet/1 with A. P and Q name the same universe, which the set holds once.
    s.dmxAliases = {alias("A", "artnet", 1), alias("B", "Other", 1), alias("S", "SACN", 7), alias("P", "sacn", 9),
                    alias("Q", "sAcN", 9)};
    app.machine.slotInterfaces = {{"P", "lo"}, {"Q", ""}};
    // The disabled cue on channel 6 is listened for like the enabled one on channel 5. "ghost"
    // names no alias, so there is no universe to put its channel 7 under.
    app.doc.entries = {levelCue("A", 5), levelCue("B", 6, false), levelCue("ghost", 7), levelCue("S", 3)};
    // No alias has Art-Net universe 2; the gate alone brings in both the universe and its channel
    // 10.
    s.remoteDMX = RemoteDMX{"ArtNet", 2, 10};
    // Only the first link counts and adds channel 4 to sacn/7. Channel 9 is dropped because its
    // link is disabled, channel 11 because its link is invalid.
    s.cameraLinks = std::vector<CameraLink>{link("S", 4), link("A", 9, false), link("A", 11, true, "nope")};
    app.applyDMXConfig();

    const auto c = received(app);
    EXPECT_EQ(namesOf(c.artIfaces), std::vector<std::string>{"lo"});
    EXPECT_EQ(namesOf(c.sacnIfaces), std::vector<std::string>{"lo"});
    EXPECT_EQ(namesOf(c.presenceIfaces), std::vector<std::string>{"lo"});
    EXPECT_EQ(c.artUniverses, (std::set<int>{1, 2}));
    // Universes come from the aliases, whether a trigger uses them or not: 9 is here although the
    // channels below have no sacn/9 entry.
    EXPECT_EQ(c.sacnUniverses, (std::set<int>{7, 9}));
    EXPECT_EQ(c.channels,
              (std::map<std::string, std::set<int>>{{"artnet/1", {5, 6}}, {"artnet/2", {10}}, {"sacn/7", {3, 4}}}));
    EXPECT_EQ(c.artPort, 6454);
    EXPECT_EQ(c.sacnPort, 5568);
    // "Q" is pinned to nothing, so every interface's sACN matters.
    EXPECT_EQ(c.sacnWatched, std::nullopt);
    // The knownIfaces the rest of the program reads are the ones just listed.
    EXPECT_EQ(app.knownIfaces, app.ifaces);
}

TEST(DMXGlueConfig, SACNWatchIsThePinsOfTheSACNAliasesUnlessOneIsUnpinnedOrTheGateListensToSACN) {
    struct Case {
        const char* name;
        std::vector<DMXAlias> aliases;
        std::map<std::string, std::string> pins;
        std::optional<std::string> remote;
        // An absent set means that sACN matters on every interface, an empty one that it matters
        // on none. The two must not be mixed up when the value is passed on.
        std::optional<Names> want;
    };
    // One alias that may use any interface is enough to lift the limit for all of them, and so is
    // a gate on sACN, whatever the pins say. A pin to an empty name counts as no pin. Art-Net
    // aliases have no say, pinned or not.
    const std::vector<Case> cases = {
        {"no sACN alias", {alias("A", "artnet", 1)}, {}, std::nullopt, Names{}},
        {"Art-Net alias unpinned, sACN pinned",
         {alias("A", "artnet", 1), alias("S", "sacn", 1)},
         {{"S", "lo"}},
         std::nullopt,
         Names{"lo"}},
        {"any letter case",
         {alias("S", "sACN", 1), alias("T", "SACN", 2)},
         {{"S", "eth1"}, {"T", "eth2"}},
         "artnet",
         Names{"eth1", "eth2"}},
        {"one unpinned", {alias("S", "sacn", 1), alias("T", "sacn", 2)}, {{"S", "eth1"}}, std::nullopt, std::nullopt},
        {"pinned to empty", {alias("S", "sacn", 1)}, {{"S", ""}}, std::nullopt, std::nullopt},
        {"gate on sACN", {alias("S", "sacn", 1)}, {{"S", "eth1"}}, "sacn", std::nullopt},
        {"gate on sACN by another spelling", {}, {}, "Sacn", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SACNWatch::wires(c.aliases, c.pins, c.remote), c.want) << c.name;

    // The same through the configuration: the gate on sACN makes the watch
    // absent although every sACN alias is pinned.
    GlueRig rig;
    rig.app.doc.settings.dmxAliases = {alias("S", "sacn", 1)};
    rig.app.machine.slotInterfaces = {{"S", "lo"}};
    rig.app.applyDMXConfig();
    EXPECT_EQ(received(rig.app).sacnWatched, (Names{"lo"}));
    // The alias is still pinned to lo. The gate has no pin of its own, so the watch can no longer
    // be limited to that interface.
    rig.app.doc.settings.remoteDMX = RemoteDMX{"SACN", 3, 1};
    rig.app.applyDMXConfig();
    EXPECT_EQ(received(rig.app).sacnWatched, std::nullopt);
}

TEST(DMXGlueConfig, PresenceRowOnTheFirstCallAndWhenTheCountChanges) {
    GlueRig rig;
    auto& app = rig.app;
    app.machine.virtualNetworks = false;
    // With no interface at all the first call still writes its row, with the number 0: the count
    // is compared with "nothing written yet", not with zero.
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{sys(watching0)});
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{});

    app.ifaces = {loopback()};
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{sys(watching1)});
    // A virtual interface while virtual networks are off is not watched.
    app.ifaces = {loopback(), {"tun0", "tun0", "127.0.0.9", ""}};
    // The count stays at 1, so no row is written; the name check below shows that the one watched
    // is still lo and not tun0.
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{});
    EXPECT_EQ(namesOf(received(app).presenceIfaces), std::vector<std::string>{"lo"});
}

// Sending is off where the first rule says so, where any rule of the name is
// off, and on the default route when its interface is off.
TEST(DMXGlueConfig, TransmitOffSets) {
    // An unset transmit switch follows rxOnly: off when the interface only receives, on otherwise.
    // A set one wins over rxOnly, which is how the "receive only, sACN sent" case still sends
    // sACN.
    auto withTx = [](IfaceRule r, std::optional<bool> art, std::optional<bool> sacn, bool rxOnly = false) {
        r.txArtnet = art;
        r.txSacn = sacn;
        r.rxOnly = rxOnly;
        return r;
    };
    struct Case {
        const char* name;
        std::vector<IfaceRule> rules;
        std::optional<std::string> route;
        // The empty name stands for sending by the default route. It joins a set when the
        // interface that route uses is in the set, so an unpinned send can be looked up without
        // knowing the route.
        Names art;
        Names sacn;
    };
    // A present interface without a rule counts as off, while an absent one is listed only if a
    // rule turns it off. With rules on and then off for lo, sending is off, although listening
    // would go by the first rule. In the last case the route is eth6, whose sACN is off, so the
    // sACN set holds "" and eth6, and the Art-Net set stays empty.
    const std::vector<Case> cases = {
        {"no rule: never enabled", {}, std::nullopt, {"lo"}, {"lo"}},
        {"no rule on the default route", {}, "lo", {"", "lo"}, {"", "lo"}},
        {"everything on", {rule("lo")}, "lo", {}, {}},
        {"Art-Net off", {withTx(rule("lo"), false, std::nullopt)}, std::nullopt, {"lo"}, {}},
        {"receive only, sACN sent", {withTx(rule("lo"), std::nullopt, true, true)}, "lo", {"", "lo"}, {}},
        {"first rule on, a later one off", {rule("lo"), off("lo")}, std::nullopt, {"lo"}, {"lo"}},
        {"a later one not sending sACN", {rule("lo"), withTx(rule("lo"), true, false)}, "lo", {}, {"", "lo"}},
        {"absent interface's rule off", {rule("lo"), off("eth5")}, std::nullopt, {"eth5"}, {"eth5"}},
        {"absent default route off", {rule("lo"), off("eth5")}, "eth5", {"", "eth5"}, {"", "eth5"}},
        {"absent interface not sending sACN",
         {rule("lo"), withTx(rule("eth6"), std::nullopt, false)},
         "eth6",
         {},
         {"", "eth6"}},
    };
    for (const auto& c : cases) {
        GlueRig rig;
        rig.app.ifaces = {loopback()};
        rig.app.route = c.route;
        rig.app.machine.ifaceRules = c.rules;
        rig.app.applyDMXConfig();
        const auto t = rig.app.dmxTx.transmit();
        EXPECT_EQ(t.artTxOff, c.art) << c.name;
        EXPECT_EQ(t.sacnTxOff, c.sacn) << c.name;
        // A switched-off interface stays in the list of interfaces; only the two sets keep it from
        // being sent on.
        EXPECT_EQ(t.interfaces, std::vector<std::string>{"lo"}) << c.name;
    }
}

// The sender takes the show's settings on every call, the priority as
// stored (the sender holds it to its range).
TEST(DMXGlueConfig, SenderTakesTheTransmitSettingsOnEveryCall) {
    GlueRig rig;
    auto& app = rig.app;
    app.applyDMXConfig();
    auto t = app.dmxTx.transmit();
    EXPECT_EQ(t.priority, 100);
    EXPECT_FALSE(t.legacyBroadcast);
    EXPECT_TRUE(t.sacnIPv4);
    EXPECT_FALSE(t.sacnIPv6);
    EXPECT_EQ(t.sourceName, SACNSourceName::bytes(std::nullopt));
    EXPECT_EQ(t.interfaces, std::vector<std::string>{});

    struct Case {
        std::int64_t stored;
        int held;
    };
    // The range is 0 to 200. The last value must be limited while it still has 64 bits: cut to a
    // 32-bit int first, 2^32 + 100 would become a harmless-looking 100 instead of 200.
    const std::vector<Case> priorities = {{150, 150}, {300, 200}, {-5, 0}, {(std::int64_t{1} << 32) + 100, 200}};
    for (const auto& c : priorities) {
        app.doc.settings.sacnPriority = c.stored;
        app.applyDMXConfig();
        EXPECT_EQ(app.dmxTx.transmit().priority, c.held) << c.stored;
    }

    auto& s = app.doc.settings;
    s.artnetLegacyBroadcast = true;
    s.sacnIPv4 = false;
    s.sacnIPv6 = true;
    // The source name belongs to the machine, while the other settings changed here belong to the
    // show; one call has to bring over both.
    app.machine.sacnSourceName = "Stage left";
    app.ifaces = {loopback()};
    app.applyDMXConfig();
    t = app.dmxTx.transmit();
    EXPECT_TRUE(t.legacyBroadcast);
    EXPECT_FALSE(t.sacnIPv4);
    EXPECT_TRUE(t.sacnIPv6);
    EXPECT_EQ(t.sourceName, SACNSourceName::bytes("Stage left"));
    EXPECT_EQ(t.interfaces, std::vector<std::string>{"lo"});
}

// A fresh machine without rules and a show that listens to and sends on an
// unpinned Art-Net alias: after settling, the send and listen faults once
// each; the silenced row at once; each resolved once.
TEST(DMXGlueConfig, FaultsAreWrittenOnceAndResolvedOnceAndWaitForSettling) {
    GlueRig rig;
    auto& app = rig.app;
    app.ifaces = {loopback()};
    app.route = "lo";
    app.doc.settings.dmxAliases = {alias("A", "artnet", 1)};
    app.doc.entries = {levelCue("A", 1), sendCue("A")};
    const std::string listen =
        "Art-Net triggers exist but no interface allows Art-Net (Settings \u2192 network) \u2014 not listening";
    const std::string send = "DMX alias \u201cA\u201d: TX ART-NET is off on lo \u2014 nothing will be sent";
    const std::string silenced = "silenced in Settings: no interface allows Art-Net \u2014 Art-Net triggers";

    // Settling: the silenced row comes at once, the faults wait.
    app.applyDMXConfig();
    // The order of the rows is part of what is checked: the presence row comes first, then the
    // silenced mappings.
    EXPECT_EQ(app.takeRows(), (Rows{sys(watching1), fault(silenced)}));
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{});

    app.endSettling();
    app.applyDMXConfig();
    // Only the two faults that waited are new. The silenced row was written during settling and is
    // remembered, so it does not come again.
    EXPECT_EQ(app.takeRows(), (Rows{fault(listen), fault(send)}));
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{});
    EXPECT_EQ(app.lastDMXFaults, (Names{listen, send}));

    // This one rule removes all three causes, as lo may now both hear and send Art-Net.
    app.machine.ifaceRules = {rule("lo")};
    app.applyDMXConfig();
    // Each ended row is repeated in full behind "resolved: ", the faults in the order of their
    // texts and the silenced mapping after them.
    EXPECT_EQ(app.takeRows(),
              (Rows{sys("resolved: " + listen), sys("resolved: " + send), sys("resolved: " + silenced)}));
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{});
    EXPECT_EQ(received(app).artUniverses, std::set<int>{1});
}

// The fault texts of sending and listening aliases, after settling. Every
// alias's universe is listened for, so a rule lets the loopback hear it
// unless the case is about listening. A case's show sends on its first
// alias unless it lists cues of its own.
TEST(DMXGlueConfig, FaultTexts) {
    // Listening stays on, so a case with this rule gives the transmit fault alone, without a
    // listen fault beside it.
    IfaceRule noSACN = rule("lo");
    noSACN.txSacn = false;
    // Hears neither net but may send on both, so a case with this rule gives the listen fault
    // alone.
    IfaceRule deaf = rule("lo");
    deaf.artnet = deaf.sacn = false;
    const auto aLevel = levelCue("a", 1);
    struct Case {
        const char* name;
        std::vector<DMXAlias> aliases;
        std::map<std::string, std::string> pins;
        std::vector<IfaceRule> rules;
        std::optional<std::string> route;
        Names faults;
        std::vector<CueEntry> entries = {};
        std::optional<RemoteDMX> remote = std::nullopt;
        std::vector<CameraLink> links = {};
    };
    // The checks have an order. A switched-off pinned interface is reported as such even when it
    // is absent. Only then does absence count: the send falls back to the default route, and the
    // text depends on whether that route exists and may send. An unpinned alias goes straight to
    // the route. In "unpinned, no default route" the alias s gives no fault, because lo is present
    // and allowed. Interface names in a listen fault are sorted: the rules name eth2 before eth1,
    // the text says eth1, eth2.
    const std::vector<Case> cases = {
        {"pinned, sACN off there, any spelling",
         {alias("s", "Sacn", 1)},
         {{"s", "lo"}},
         {noSACN},
         std::nullopt,
         {"DMX alias \u201cs\u201d: TX SACN is off on lo \u2014 nothing will be sent"}},
        {"pinned to an absent interface",
         {alias("a", "artnet", 1)},
         {{"a", "eth9"}},
         {rule("lo"), rule("eth9")},
         "lo",
         {"DMX alias \u201ca\u201d: interface eth9 is not present \u2014 sending via default route"}},
        {"pinned to an absent interface, sACN off on the default route",
         {alias("s", "sacn", 1)},
         {{"s", "eth9"}},
         {noSACN, rule("eth9")},
         "lo",
         {"DMX alias \u201cs\u201d: interface eth9 is not present, and TX SACN is off on the default route lo "
          "\u2014 nothing will be sent"}},
        {"pinned to an absent interface, no default route",
         {alias("a", "artnet", 1)},
         {{"a", "eth9"}},
         {rule("lo"), rule("eth9")},
         std::nullopt,
         {"DMX alias \u201ca\u201d: interface eth9 is not present and there is no default route \u2014 nothing "
          "will be sent"}},
        {"unpinned, no default route",
         {alias("a", "artnet", 1), alias("s", "sacn", 2)},
         {{"s", "lo"}},
         {rule("lo")},
         std::nullopt,
         {"no default route \u2014 pin DMX alias a to an interface"},
         {sendCue("a"), sendCue("s")}},
        {"pinned to an absent interface that is off",
         {alias("a", "other", 1)},
         {{"a", "eth9"}},
         {rule("lo"), off("eth9")},
         std::nullopt,
         {"DMX alias \u201ca\u201d: TX ART-NET is off on eth9 \u2014 nothing will be sent"}},
        {"unpinned on a switched-off default route",
         {alias("a", "artnet", 1)},
         {{"a", ""}},
         {rule("lo"), off("lo")},
         "lo",
         {"DMX alias \u201ca\u201d: TX ART-NET is off on lo \u2014 nothing will be sent"}},
        {"unpinned without a default route, the unnamed one off",
         {alias("a", "artnet", 1)},
         {},
         {rule("lo"), off("")},
         std::nullopt,
         {"DMX alias \u201ca\u201d: TX ART-NET is off on the default route \u2014 nothing will be sent"}},
        {"unpinned, sending allowed", {alias("a", "artnet", 1)}, {}, {rule("lo")}, "lo", {}},
        {"listening allowed only on absent interfaces",
         {alias("a", "artnet", 1), alias("s", "sacn", 2)},
         {},
         {deaf, rule("eth2"), rule("eth1")},
         "lo",
         {"Art-Net is allowed only on eth1, eth2, which is not present \u2014 not listening",
          "sACN is allowed only on eth1, eth2, which is not present \u2014 not listening"},
         {aLevel, levelCue("s", 2)}},
        {"listening allowed nowhere",
         {alias("a", "artnet", 1)},
         {},
         {deaf},
         "lo",
         {"Art-Net triggers exist but no interface allows Art-Net (Settings \u2192 network) \u2014 not listening"},
         {sendCue("a"), aLevel}},
        {"a show that only sends listens to nothing", {alias("a", "artnet", 1)}, {}, {deaf}, "lo", {}},
        {"the remote gate listens",
         {alias("a", "artnet", 1)},
         {},
         {deaf},
         "lo",
         {"sACN triggers exist but no interface allows sACN (Settings \u2192 network) \u2014 not listening"},
         {sendCue("a")},
         RemoteDMX{"sacn", 5, 1}},
        {"a camera link listens",
         {alias("a", "artnet", 1)},
         {},
         {deaf},
         "lo",
         {"Art-Net triggers exist but no interface allows Art-Net (Settings \u2192 network) \u2014 not listening"},
         {},
         std::nullopt,
         {link("a", 3)}},
    };
    for (const auto& c : cases) {
        GlueRig rig;
        auto& app = rig.app;
        // Ends settling before the first configuration, so that the faults are written by a single
        // call.
        app.endSettling();
        app.ifaces = {loopback()};
        app.route = c.route;
        app.machine.ifaceRules = c.rules;
        app.machine.slotInterfaces = c.pins;
        app.doc.settings.dmxAliases = c.aliases;
        app.doc.settings.remoteDMX = c.remote;
        app.doc.settings.cameraLinks = c.links;
        // The camera link case lists no cues but does have a link, so its show stays without a
        // sending cue and the listen fault comes from the link alone.
        app.doc.entries = c.entries.empty() && c.links.empty() ? std::vector<CueEntry>{sendCue(c.aliases.front().name)}
                                                               : c.entries;
        app.applyDMXConfig();
        EXPECT_EQ(app.lastDMXFaults, c.faults) << c.name;
        // Nor is a show that hears nothing silenced for want of hearing.
        if (c.faults.empty()) EXPECT_EQ(app.lastSilenced, std::vector<std::string>{}) << c.name;
        Rows want;
        // The set hands out its texts in sorted order, so this also checks that the rows are
        // written in that order.
        for (const auto& f : c.faults) want.push_back(fault(f));
        auto faults = only(app.takeRows(), "FAULT");
        // Silenced mappings and missing interfaces are written under the same FAULT word. Some
        // cases cause them as well, and they are left out here because only the send and listen
        // faults are compared.
        std::erase_if(faults, [](const GlueRow& r) {
            return r.message.starts_with("silenced") || r.message.starts_with("missing");
        });
        EXPECT_EQ(faults, want) << c.name;
    }
}

// A disabled cue's trigger is listened for; a disabled cue's level setting
// still counts as sending.
TEST(DMXGlueConfig, DisabledCuesConfigureTheReceiverAndCountAsSending) {
    GlueRig rig;
    auto& app = rig.app;
    app.endSettling();
    app.ifaces = {loopback()};
    app.route = "lo";
    app.doc.settings.dmxAliases = {alias("A", "artnet", 4)};
    // Both cues are disabled: the first has a trigger, the second sends.
    app.doc.entries = {levelCue("A", 12, false), sendCue("A", false)};
    app.applyDMXConfig();
    const auto c = received(app);
    // The universe is handed over although no rule lets lo hear Art-Net; which interfaces are used
    // is kept apart from which universes are wanted.
    EXPECT_EQ(c.artUniverses, std::set<int>{4});
    EXPECT_EQ(c.channels, (std::map<std::string, std::set<int>>{{"artnet/4", {12}}}));
    EXPECT_TRUE(
        app.lastDMXFaults.contains("DMX alias \u201cA\u201d: TX ART-NET is off on lo \u2014 nothing will be sent"));
}

TEST(DMXGlueConfig, MissingInterfacesWaitForSettlingAndAreWrittenOnceAndResolvedOnce) {
    GlueRig rig;
    auto& app = rig.app;
    app.ifaces = {loopback()};
    app.machine.ifaceRules = {rule("lo")};
    auto& s = app.doc.settings;
    s.dmxAliases = {alias("A", "artnet", 1), alias("B", "sacn", 1)};
    // DMX aliases and OSC destinations share this one table of pins. "spare" is the name of
    // neither, so its pin asks for nothing; eth7 is missed below only because the beacon names it.
    app.machine.slotInterfaces = {{"A", "eth9"}, {"B", "lo"}, {"desk", "eth8"}, {"spare", "eth7"}};
    OSCDestination desk;
    desk.name = "desk";
    s.oscDestinations = {desk};
    s.beaconInterfaces = "eth7, lo";
    // The name of the network service is put in front of the interface it belongs to; eth9 and
    // eth7 have none and appear bare.
    app.services = {{"eth8", "Office LAN"}};
    // All missing interfaces go into one row, in the order DMX, OSC, beacon, each with what
    // depends on it. B and the beacon's lo are present and so not listed.
    const std::string entries =
        "eth9 (DMX \u2192 A) \u00b7 \u201cOffice LAN\u201d eth8 (OSC \u2192 desk) \u00b7 eth7 (Watchkeep beacon)";

    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{sys(watching1)});
    // While settling, a missing interface is neither written nor remembered. Were it remembered
    // here, the row after settling would be taken for an old one and never appear.
    EXPECT_EQ(app.lastMissingIfaces, std::vector<std::string>{});
    // The banner is refreshed by every call, with or without new rows, which is why the count is 3
    // after the third.
    EXPECT_EQ(app.bannerRefreshes, 1);

    app.endSettling();
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{fault("missing network interface: " + entries)});
    EXPECT_EQ(app.lastMissingIfaces.size(), 3u);
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{});
    EXPECT_EQ(app.bannerRefreshes, 3);

    // The beacon switched off no longer asks for its interfaces.
    s.beaconEnabled = false;
    // The interfaces did not come back; nothing asks for them any more. That ends the row just the
    // same, so both the pins and the beacon have to go.
    app.machine.slotInterfaces = {};
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{sys("resolved: network interface present again: " + entries)});
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{});
}

TEST(DMXGlueConfig, SilencedMappingsComeAtOnceAndResolveAtOnce) {
    GlueRig rig;
    auto& app = rig.app;
    app.machine.virtualNetworks = false;
    app.ifaces = {loopback(), {"tun0", "tun0", "127.0.0.9", ""}};
    IfaceRule lo = rule("lo");
    lo.txOsc = false;
    // Nothing can hear sACN either, but no alias, cue or gate here uses it, so no sACN row is
    // expected below.
    lo.osc = lo.artnet = lo.sacn = false;
    // Stored on, but off while virtual networks are.
    app.machine.ifaceRules = {lo, rule("tun0")};
    auto& s = app.doc.settings;
    // Both aliases are pinned to tun0, but only A has a cue that sends. Quiet is listened to, and
    // a pin silences sending only, so no row names it.
    s.dmxAliases = {alias("A", "artnet", 1), alias("Quiet", "artnet", 2)};
    app.machine.slotInterfaces = {{"A", "tun0"}, {"Quiet", "tun0"}, {"desk", "lo"}};
    OSCDestination desk;
    desk.name = "desk";
    s.oscDestinations = {desk};
    s.beaconInterfaces = "tun0";
    s.oscInEnabled = true;
    app.doc.entries = {sendCue("A"), levelCue("Quiet", 1)};
    // The rows come as DMX pins, OSC pins, beacon, then what listens. The pin on desk is reported
    // although no cue sends there. The rule for tun0 is on, yet it reads as OFF because virtual
    // networks are off.
    const Rows silenced = {
        fault("silenced in Settings: tun0 is OFF \u2014 DMX \u2192 A"),
        fault("silenced in Settings: TX OSC is off on lo \u2014 OSC \u2192 desk"),
        fault("silenced in Settings: Watchkeep beacon \u2014 tun0 is a virtual network, and those are off "
              "(Settings \u2192 network)"),
        fault("silenced in Settings: no interface allows Art-Net \u2014 Art-Net triggers"),
        fault("silenced in Settings: no interface allows OSC \u2014 OSC-in"),
    };

    app.applyDMXConfig();
    // The first call also writes the presence row, which is not a fault and is filtered out here.
    EXPECT_EQ(only(app.takeRows(), "FAULT"), silenced);
    EXPECT_EQ(app.lastSilenced.size(), silenced.size());
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{});

    // Still settling: clearing them is reported at once.
    app.ifaces = {loopback()};
    app.machine.slotInterfaces = {};
    s.beaconInterfaces.reset();
    lo.txOsc = true;
    // sACN stays off on lo. That must not keep a row alive, since nothing in this show depends on
    // it.
    lo.osc = lo.artnet = true;
    app.machine.ifaceRules = {lo};
    app.applyDMXConfig();
    Rows resolved;
    for (const auto& r : silenced) resolved.push_back(sys("resolved: " + r.message));
    // Compared unfiltered: tun0 was never counted as watched, so its going changes no count and
    // adds no presence row.
    EXPECT_EQ(app.takeRows(), resolved);
    EXPECT_EQ(app.lastSilenced, std::vector<std::string>{});
}

// Works on plain lists, without a rig. The messages lack the "silenced in Settings: " prefix that
// the written rows have.
TEST(DMXGlueConfig, SilencedBySettings) {
    using Kind = DMXGlue::TxKind;
    auto tx = [](IfaceRule r, bool osc, bool art, bool sacn) {
        r.txOsc = osc;
        r.txArtnet = art;
        r.txSacn = sacn;
        return r;
    };
    // Leaves the transmit switches unset, so receiving only is what turns sending off.
    IfaceRule rxOnly = rule("eth3");
    rxOnly.rxOnly = true;
    // eth0 is on and then off. The first rule decides here, so a pin to eth0 gives no message,
    // whereas the sender's off sets count any rule of the name.
    const std::vector<IfaceRule> rules = {rule("eth0"), off("eth0"),
                                          off("eth1"),  tx(rule("eth2"), false, false, false),
                                          rxOnly,       tx(rule("eth4"), true, false, true)};
    // eth5 is present without a rule and is reported as never enabled. eth9 is absent and gives
    // nothing here, since a missing interface has a row of its own.
    const Names present = {"eth0", "eth1", "eth2", "eth3", "eth4", "eth5"};
    struct Case {
        DMXGlue::Pinned pinned;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {{"eth9", "DMX \u2192 A", Kind::artnet}, {}},
        {{"eth5", "DMX \u2192 A", Kind::artnet}, {"eth5 has never been enabled \u2014 DMX \u2192 A"}},
        {{"eth0", "DMX \u2192 A", Kind::sacn}, {}},
        {{"eth1", "OSC \u2192 desk", Kind::osc}, {"eth1 is OFF \u2014 OSC \u2192 desk"}},
        {{"eth2", "OSC \u2192 desk", Kind::osc}, {"TX OSC is off on eth2 \u2014 OSC \u2192 desk"}},
        {{"eth2", "DMX \u2192 A", Kind::artnet}, {"TX Art-Net is off on eth2 \u2014 DMX \u2192 A"}},
        {{"eth2", "DMX \u2192 S", Kind::sacn}, {"TX sACN is off on eth2 \u2014 DMX \u2192 S"}},
        {{"eth3", "DMX \u2192 S", Kind::sacn}, {"TX sACN is off on eth3 \u2014 DMX \u2192 S"}},
        {{"eth4", "DMX \u2192 S", Kind::sacn}, {}},
        {{"eth4", "DMX \u2192 A", Kind::artnet}, {"TX Art-Net is off on eth4 \u2014 DMX \u2192 A"}},
    };
    std::vector<DMXGlue::Pinned> all;
    std::vector<std::string> allWant;
    for (const auto& c : cases) {
        // Each pin is judged alone first; below, all of them together must give the same messages
        // joined in the order of the pins, so no pin may affect another.
        EXPECT_EQ(DMXGlue::silencedBySettings({c.pinned}, rules, present), c.want) << c.pinned.iface;
        all.push_back(c.pinned);
        allWant.insert(allWant.end(), c.want.begin(), c.want.end());
    }
    EXPECT_EQ(DMXGlue::silencedBySettings(all, rules, present), allWant);
}

TEST(DMXGlueConfig, FaultRows) {
    struct Case {
        const char* name;
        Names current;
        Names logged;
        bool settling;
        std::vector<std::string> log;
        std::vector<std::string> resolved;
        Names remember;
    };
    // What is current but not yet logged is written, what was logged but is no longer current is
    // resolved. With a current and a, b, c logged, b and c are resolved and a is remembered. While
    // settling, a new b is neither written nor remembered, so the first call after settling still
    // finds it new. Resolving does not wait.
    const std::vector<Case> cases = {
        {"new after settling", {"b", "a"}, {}, false, {"a", "b"}, {}, {"a", "b"}},
        {"held", {"a"}, {"a"}, false, {}, {}, {"a"}},
        {"ended", {"a"}, {"c", "a", "b"}, false, {}, {"b", "c"}, {"a"}},
        {"new while settling: not remembered", {"a", "b"}, {"a"}, true, {}, {}, {"a"}},
        {"ended while settling: resolved at once", {}, {"b", "a"}, true, {}, {"a", "b"}, {}},
        {"nothing", {}, {}, true, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto r = DMXGlue::faultRows(c.current, c.logged, c.settling);
        EXPECT_EQ(r.log, c.log) << c.name;
        EXPECT_EQ(r.resolved, c.resolved) << c.name;
        EXPECT_EQ(r.remember, c.remember) << c.name;
    }
}

TEST(DMXGlueConfig, ListenFault) {
    struct Case {
        std::string proto;
        bool triggers;
        std::vector<std::string> allowed;
        // Those of the allowed interfaces that are there. As soon as one is, there is no fault,
        // whatever the allowed list holds: the third case names lo here with an empty allowed list
        // and expects none.
        std::vector<std::string> present;
        std::optional<std::string> want;
    };
    // With triggers and nothing present, the allowed list picks the text: empty means that no
    // interface allows the net, otherwise its names are sorted and listed.
    const std::vector<Case> cases = {
        {"Art-Net", false, {}, {}, std::nullopt},
        {"Art-Net", true, {"eth0"}, {"eth0"}, std::nullopt},
        {"sACN", true, {}, {"lo"}, std::nullopt},
        {"Art-Net",
         true,
         {},
         {},
         "Art-Net triggers exist but no interface allows Art-Net (Settings \u2192 network) \u2014 not listening"},
        {"sACN",
         true,
         {"wlan0", "eth1", "eth0"},
         {},
         "sACN is allowed only on eth0, eth1, wlan0, which is not present \u2014 not listening"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DMXGlue::dmxListenFault(c.proto, c.triggers, c.allowed, c.present), c.want) << c.proto;
}

// What depends on a net, for the "no interface allows" texts: the aliases
// are grouped by their canonical word.
TEST(DMXGlueConfig, Dependents) {
    struct Case {
        const char* name;
        std::vector<CueEntry> entries;
        std::vector<CameraLink> links;
        std::string net;
        std::string want;
    };
    // Triggers are named even when nothing depends on the net, so the text is never empty. Links
    // drop out only when disabled; an invalid one still counts here, although the receiver would
    // not listen for it.
    const std::vector<Case> cases = {
        {"neither", {}, {}, "sacn", "sACN triggers"},
        {"a trigger", {levelCue("S", 1)}, {}, "sacn", "sACN triggers"},
        {"a disabled cue's trigger", {levelCue("Other", 1, false)}, {}, "artnet", "Art-Net triggers"},
        {"a link, valid or not", {}, {link("S", 1, true, "nope")}, "sacn", "camera links"},
        {"a disabled link", {}, {link("S", 1, false)}, "sacn", "sACN triggers"},
        {"both", {levelCue("S", 1)}, {link("S", 2)}, "sacn", "sACN triggers and camera links"},
        {"the other net's", {levelCue("A", 1)}, {link("S", 2)}, "artnet", "Art-Net triggers"},
        {"a trigger naming no alias", {levelCue("ghost", 1)}, {link("Other", 2)}, "artnet", "camera links"},
    };
    for (const auto& c : cases) {
        GlueRig rig;
        // "dmx" is not sACN, so the alias Other belongs to Art-Net, and a link or trigger on it
        // counts there.
        rig.app.doc.settings.dmxAliases = {alias("S", "SACN", 1), alias("A", "artnet", 1), alias("Other", "dmx", 2)};
        rig.app.doc.entries = c.entries;
        rig.app.doc.settings.cameraLinks = c.links;
        // Reads the show directly, so no applyDMXConfig() call is needed before it.
        EXPECT_EQ(rig.app.dmxDependents(c.net), c.want) << c.name;
    }
}

// The sieve's plan: every DMX-level trigger's window on each alias of its
// name (enabled or not), the camera links' channels whole, the gate's
// channel; a trigger naming no alias, or a universe no receiver numbers,
// gives nothing. The configuration hands the plan to the sieve.
TEST(DMXGlueConfig, TheSieveKnowsEveryTriggersWindowAndTheChannelsHandedOnWhole) {
    GlueRig rig;
    auto& app = rig.app;
    app.ifaces = {loopback()};
    auto& s = app.doc.settings;
    // Two aliases share the name S, so whatever names S applies to universes 7 and 8 alike. The
    // universe of Far is one more than an int can hold, so its trigger gives no window instead of
    // one on a wrapped number.
    s.dmxAliases = {alias("A", "artnet", 1), alias("S", "SACN", 7), alias("S", "sacn", 8),
                    alias("Far", "sacn", std::int64_t(std::numeric_limits<int>::max()) + 1)};
    auto windowed = levelCue("S", 3);
    // levelCue leaves a window of the single level 100; raising the upper end makes it 100 to 200,
    // both included.
    std::get<trigger::DmxLevel>(windowed.trigger).hi = 200;
    app.doc.entries = {levelCue("A", 5), windowed, levelCue("A", 5, false), levelCue("ghost", 7), levelCue("Far", 1)};
    s.remoteDMX = RemoteDMX{"ArtNet", 2, 10};
    s.cameraLinks = std::vector<CameraLink>{link("S", 4)};

    const auto plan = app.dmxSievePlan();
    using Window = std::vector<std::pair<std::int64_t, std::int64_t>>;
    // A channel is keyed by whether it is sACN, its universe and its channel number. The two cues
    // on A, one of them disabled, have equal windows, and both are kept.
    const std::unordered_map<DMXChangeSieve::Channel, Window, DMXChangeSieve::ChannelHash> windows = {
        {{false, 1, 5}, {{100, 100}, {100, 100}}},
        {{true, 7, 3}, {{100, 200}}},
        {{true, 8, 3}, {{100, 200}}},
    };
    EXPECT_EQ(plan.windows, windows);
    EXPECT_EQ(plan.always, (std::unordered_set<DMXChangeSieve::Channel, DMXChangeSieve::ChannelHash>{
                               {true, 7, 4}, {true, 8, 4}}));
    // The gate's channel is held apart and appears in neither the windows nor the set handed on
    // whole.
    EXPECT_EQ(plan.gate, (DMXChangeSieve::Channel{false, 2, 10}));

    app.applyDMXConfig();
    // One moment serves for every call, so no result here depends on time passing.
    const auto at = platform::monoNow();
    const DMXChangeSieve::Handed edge{true, std::nullopt};
    EXPECT_EQ(app.dmxSieve.sift({"sacn", 7, 3, 150, "lo", at}), edge) << "first change of a trigger's channel";
    // Answers the change just handed on, under the key net/universe/channel/interface. From here
    // the sieve can hold back 160, which lies inside 100 to 200 like 150, while 201 is one past
    // the end and goes on.
    app.dmxSieve.judge("sacn/7/3/lo", at, false, [] { return std::string(); });
    EXPECT_EQ(app.dmxSieve.sift({"sacn", 7, 3, 160, "lo", at}), std::nullopt) << "same side of the window";
    EXPECT_EQ(app.dmxSieve.sift({"sacn", 7, 3, 201, "lo", at}), edge) << "out of the window";
}

// The supervision tick configures again every few seconds: a show whose
// triggers, links and gate are as they were leaves the sieve's plan and what
// it knows of each channel, so a level on the same side of every window goes
// no further than before the tick; a change of the triggers makes the next
// change of the channel go on to the main thread.
TEST(DMXGlueConfig, ATickWithTheShowAsItWasHandsNothingMoreToTheMainThread) {
    struct Case {
        std::string name;
        std::function<void(GlueApp&)> between;  // what changes before the second configuration
        bool handed;                            // the next change on the same side goes on
    };
    // Interface rules are no part of the plan, so changing them leaves the sieve as it was. The
    // new upper end of 250 keeps 170 inside the window, as 200 did; it goes on only because the
    // windows changed and the earlier judgement no longer holds.
    const std::vector<Case> cases = {
        {"nothing", [](GlueApp&) {}, false},
        {"the interfaces and their rules", [](GlueApp& app) { app.machine.ifaceRules = {off("lo")}; }, false},
        {"another window on the channel",
         [](GlueApp& app) { std::get<trigger::DmxLevel>(app.doc.entries[0].trigger).hi = 250; }, true},
        {"a camera link on the channel",
         [](GlueApp& app) { app.doc.settings.cameraLinks = std::vector<CameraLink>{link("S", 3)}; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlueRig rig;
        auto& app = rig.app;
        app.ifaces = {loopback()};
        app.doc.settings.dmxAliases = {alias("S", "sacn", 7)};
        auto windowed = levelCue("S", 3);
        std::get<trigger::DmxLevel>(windowed.trigger).hi = 200;
        app.doc.entries = {windowed};
        app.applyDMXConfig();

        const auto at = platform::monoNow();
        const DMXChangeSieve::Handed edge{true, std::nullopt};
        // Brings the sieve to the state under test: 150 is handed on and judged, then 160 is held
        // back. Without this a change handed on later would prove nothing, as the first one always
        // is.
        ASSERT_EQ(app.dmxSieve.sift({"sacn", 7, 3, 150, "lo", at}), edge);
        app.dmxSieve.judge("sacn/7/3/lo", at, false, [] { return std::string(); });
        ASSERT_EQ(app.dmxSieve.sift({"sacn", 7, 3, 160, "lo", at}), std::nullopt);

        c.between(app);
        app.applyDMXConfig();
        const auto next = app.dmxSieve.sift({"sacn", 7, 3, 170, "lo", at});
        // Being handed on is not enough: the change must also be marked as one that may move an
        // edge, which next holds only if it has a value.
        EXPECT_EQ(next.has_value() && next->mayMoveEdge, c.handed);
        app.dmxRx.settle();
    }
}

// A cue's unpinned OSC send leaves by the interface its route takes: a
// switch that blocks it there silences it as a pinned one is silenced, and a
// destination a cue sends to with no host is named for the banner. What no
// cue sends to is left out.
TEST(DMXGlueConfig, ACuesUnpinnedSendIsJudgedWhereItLeavesAndOneWithNoHostIsNamed) {
    GlueRig rig;
    auto& app = rig.app;
    app.ifaces = {loopback()};
    IfaceRule lo = rule("lo");
    lo.txOsc = false;
    app.machine.ifaceRules = {lo};
    auto& s = app.doc.settings;
    auto destination = [](std::string name, std::string host) {
        OSCDestination d;
        d.name = std::move(name);
        d.host = std::move(host);
        d.port = 53000;
        return d;
    };
    // The first and third are sent to by the cue below. "spare" has a host and "unused" has none,
    // but no cue sends to either, so neither may appear in any result.
    s.oscDestinations = {destination("desk", "127.0.0.1"), destination("spare", "127.0.0.2"),
                         destination("video", ""), destination("unused", "")};
    CueEntry go;
    // One send is among the actions and the other among the exit actions, so both lists have to be
    // searched.
    go.actions = {action::OscSend{"desk", "/go", {}}};
    go.exitActions = {action::OscSend{"video", "/stop", {}}};
    app.doc.entries = {go};
    const std::string blocked = "TX OSC is off on lo \u2014 OSC \u2192 desk";

    app.applyDMXConfig();
    EXPECT_EQ(only(app.takeRows(), "FAULT"), Rows{fault("silenced in Settings: " + blocked)});
    EXPECT_EQ(app.lastSilenced, std::vector<std::string>{blocked});
    // A destination without a host is kept in this list only. The one FAULT row above is the
    // blocked send, and filling in the host later writes no resolved row.
    EXPECT_EQ(app.lastHostless, std::vector<std::string>{"OSC \u2192 video"});

    // Switched on again, and the host filled in: all is well.
    lo.txOsc = true;
    app.machine.ifaceRules = {lo};
    // Index 2 is "video", the destination named without a host above.
    s.oscDestinations[2].host = "127.0.0.3";
    app.applyDMXConfig();
    EXPECT_EQ(app.takeRows(), Rows{sys("resolved: silenced in Settings: " + blocked)});
    EXPECT_EQ(app.lastSilenced, std::vector<std::string>{});
    EXPECT_EQ(app.lastHostless, std::vector<std::string>{});
}
