// Interface rules: the lenient reader, the effective TX switches and the two
// questions asked of a list of rules.
#include "model/IfaceRule.h"
#include "model/JsonCodec.h"

#include <gtest/gtest.h>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

namespace {
// A failed read is recorded with the text and its error but does not stop the test: value_or hands
// back a default rule, so the checks that follow still have something to look at.
IfaceRule readRule(const char* text) {
    auto r = decodeText<IfaceRule>(text);
    EXPECT_TRUE(r.ok()) << text << " " << r.error.description();
    return r.value.value_or(IfaceRule{});
}
} // namespace

TEST(IfaceRule, NameOnlyIsOnHearsAndSendsEverything) {
    // No key is required, the name included: an empty object reads as a default rule.
    EXPECT_EQ(readRule("{}"), IfaceRule{});
    IfaceRule r = readRule(R"({"name": "eth0", "displayName": "Ethernet"})");
    EXPECT_EQ(r.name, "eth0");
    EXPECT_FALSE(r.enabled.has_value());
    EXPECT_TRUE(r.effEnabled());
    EXPECT_TRUE(r.osc && r.artnet && r.sacn);
    EXPECT_FALSE(r.rxOnly);
    EXPECT_TRUE(r.effTxOsc() && r.effTxArtnet() && r.effTxSacn());
    // The unset enabled and the unread displayName leave no key, while the plain switches are
    // written even at their defaults.
    EXPECT_EQ(encodeText(r, Style::compact).text,
              R"({"artnet":true,"name":"eth0","osc":true,"rxOnly":false,"sacn":true})");
}

TEST(IfaceRule, RxOnlySuppliesOnlyTheDefaultOfTheTxSwitches) {
    IfaceRule old = readRule(R"({"name": "eth1", "rxOnly": true})");
    // With no tx switch in the text, each of the three falls back to the opposite of rxOnly.
    EXPECT_FALSE(old.effTxOsc());
    EXPECT_FALSE(old.effTxArtnet());
    EXPECT_FALSE(old.effTxSacn());

    // An explicit tx switch wins over rxOnly: sACN is sent, and the two unset ones stay off.
    IfaceRule sacnOut = readRule(R"({"name": "eth1", "rxOnly": true, "txSacn": true})");
    EXPECT_FALSE(sacnOut.effTxOsc());
    EXPECT_FALSE(sacnOut.effTxArtnet());
    EXPECT_TRUE(sacnOut.effTxSacn());

    IfaceRule quiet = readRule(R"({"name": "eth1", "txOsc": false})");
    EXPECT_FALSE(quiet.effTxOsc());
    EXPECT_TRUE(quiet.effTxArtnet());
}

TEST(IfaceRule, EveryFieldRoundTripsAndWrongTypesFail) {
    const char* text = R"({"artnet":false,"enabled":false,"name":"wg0","osc":true,"rxOnly":false,)"
                       R"("sacn":false,"txArtnet":true,"txOsc":false,"txSacn":true})";
    IfaceRule r = readRule(text);
    // The values are positional: the third is osc and the two closing trues are txArtnet and
    // txSacn, so reordering the struct's members changes what is compared.
    EXPECT_EQ(r, (IfaceRule{"wg0", false, true, false, false, false, false, true, true}));
    EXPECT_EQ(encodeText(r, Style::compact).text, text);

    // Leniency covers absent keys, not wrong types: the number 1 does not pass for true.
    for (const char* bad : {R"({"name": 0})", R"({"osc": "yes"})", R"({"enabled": 1})", R"({"txSacn": []})"}) {
        EXPECT_FALSE(decodeText<IfaceRule>(bad).ok()) << bad;
    }
}

TEST(IfaceRule, NoRuleForbidsUseButDoesNotSwitchOff) {
    const std::vector<IfaceRule> rules{{.name = "eth0"}};
    EXPECT_EQ(IfaceRule::find(rules, "eth1"), nullptr);
    for (auto p : {IfaceProtocol::osc, IfaceProtocol::artnet, IfaceProtocol::sacn}) {
        EXPECT_TRUE(IfaceRule::mayReceive(rules, "eth0", p));
        EXPECT_TRUE(IfaceRule::maySend(rules, "eth0", p));
        EXPECT_FALSE(IfaceRule::mayReceive(rules, "eth1", p));
        EXPECT_FALSE(IfaceRule::maySend(rules, "eth1", p));
        // An empty list forbids use as well; it does not mean "no restrictions".
        EXPECT_FALSE(IfaceRule::mayReceive({}, "eth0", p));
    }
    // Having no rule is kept apart from being switched off: eth1 may not be used, yet switchedOff
    // is false for it.
    EXPECT_FALSE(IfaceRule::switchedOff(rules, "eth1"));
    EXPECT_FALSE(IfaceRule::switchedOff(rules, "eth0"));
}

TEST(IfaceRule, FirstRuleOfANameDecides) {
    IfaceRule off{.name = "eth0", .enabled = false};
    IfaceRule onOscOnly{.name = "eth0", .enabled = true, .artnet = false, .sacn = false, .txArtnet = false};
    const std::vector<IfaceRule> offFirst{off, onOscOnly};
    const std::vector<IfaceRule> onFirst{onOscOnly, off};

    // The addresses are compared, so find returns a pointer into the caller's vector, valid just
    // as long as that element stays in place.
    EXPECT_EQ(IfaceRule::find(offFirst, "eth0"), &offFirst[0]);
    EXPECT_FALSE(IfaceRule::mayReceive(offFirst, "eth0", IfaceProtocol::osc));
    EXPECT_TRUE(IfaceRule::switchedOff(offFirst, "eth0"));

    EXPECT_TRUE(IfaceRule::mayReceive(onFirst, "eth0", IfaceProtocol::osc));
    EXPECT_FALSE(IfaceRule::mayReceive(onFirst, "eth0", IfaceProtocol::sacn));
    // Sending does not consult the receive switch: sacn is false here, but txSacn is unset and
    // rxOnly is false, so sACN may still be sent.
    EXPECT_TRUE(IfaceRule::maySend(onFirst, "eth0", IfaceProtocol::sacn));
    EXPECT_FALSE(IfaceRule::maySend(onFirst, "eth0", IfaceProtocol::artnet));
    EXPECT_FALSE(IfaceRule::switchedOff(onFirst, "eth0"));
}
