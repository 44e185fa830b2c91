// The machine record: its strict reader, the virtual-network choice, the
// effective rules, and loading and saving through the user defaults,
// including what happens to a record that cannot be read.
#include "model/MachineConfig.h"

#include "model/JsonCodec.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace machine_config_test {

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

namespace {

// A private defaults store in a temporary home, and the record's statics
// put back afterwards.
class MachineConfigStore : public ::testing::Test {
protected:
    // The flag and the store pointer are static and outlive a test, so each test starts by
    // resetting both. The temporary home is a member and already exists here, before the path is
    // asked for.
    void SetUp() override {
        MachineConfig::loadFailed = false;
        defaults = std::make_unique<platform::UserDefaults>(platform::UserDefaults::standardPath());
        MachineConfig::setStore(defaults.get());
    }
    void TearDown() override {
        // The static pointer is cleared before the fixture destroys the store it refers to.
        MachineConfig::setStore(nullptr);
        MachineConfig::loadFailed = false;
    }
    // Replaces the store with a fresh one reading the same file, as the next
    // launch would.
    void relaunch() {
        // The assignment destroys the old store while the static pointer still refers to it, so
        // setStore() has to follow at once.
        defaults = std::make_unique<platform::UserDefaults>(platform::UserDefaults::standardPath());
        MachineConfig::setStore(defaults.get());
    }

    // Declared before the store so that it is destroyed after it; members go in reverse order.
    testsupport::TempHome home;
    std::unique_ptr<platform::UserDefaults> defaults;
};

const std::string kKey(MachineConfig::defaultsKey);
const std::string kBadKey(MachineConfig::badCopyKey);

// Switches set to false matter here as much as those set to true: a writer that took false for
// "unset" would lose them, and the round trip would show it. One binding is left at its defaults
// for the same reason.
MachineConfig sample() {
    MachineConfig m;
    m.ifaceRules = {IfaceRule{"eth0", true, true, false, true, false, true, false, true},
                    IfaceRule{.name = "wg0", .rxOnly = true}};
    m.sacnSourceName = "FOH rack";
    m.virtualNetworks = false;
    m.slotInterfaces = {{"universe 1", "eth0"}, {"QLab", "eth1"}};
    m.midiBindings = {{"Desk", MIDIBinding{"Desk In", "Desk Out", true, false}}, {"Sound", MIDIBinding{}}};
    m.launchAtLogin = true;
    m.startInMenuBar = false;
    return m;
}

} // namespace

// The three collections must be present even when empty, while the other fields may be missing or
// null. Unknown keys are ignored.
TEST(MachineConfig, ReadsStrictlyTheThreeRequiredKeys) {
    auto minimal = decodeText<MachineConfig>(
        R"({"ifaceRules": [], "slotInterfaces": {}, "midiBindings": {}, "sacnSourceName": null, "other": 1})");
    ASSERT_TRUE(minimal.ok()) << minimal.error.description();
    EXPECT_EQ(*minimal.value, MachineConfig{});
    EXPECT_EQ(encodeText(*minimal.value, Style::compact).text,
              R"({"ifaceRules":[],"midiBindings":{},"slotInterfaces":{}})");

    // A list element appears in the path by index and a map entry by its key, as in
    // midiBindings.Desk.rx. For an empty object the first required key is reported, and a wrong
    // type at the top level has an empty path.
    struct Case { const char* text; const char* path; };
    const Case cases[] = {
        {"{}", "ifaceRules"},
        {R"({"slotInterfaces": {}, "midiBindings": {}})", "ifaceRules"},
        {R"({"ifaceRules": [], "midiBindings": {}})", "slotInterfaces"},
        {R"({"ifaceRules": [], "slotInterfaces": {}})", "midiBindings"},
        {R"({"ifaceRules": null, "slotInterfaces": {}, "midiBindings": {}})", "ifaceRules"},
        {R"({"ifaceRules": [{"osc": 1}], "slotInterfaces": {}, "midiBindings": {}})", "ifaceRules[0].osc"},
        {R"({"ifaceRules": [], "slotInterfaces": {"u1": 5}, "midiBindings": {}})", "slotInterfaces.u1"},
        {R"({"ifaceRules": [], "slotInterfaces": {}, "midiBindings": {"Desk": {"rx": "on"}}})",
         "midiBindings.Desk.rx"},
        {R"({"ifaceRules": [], "slotInterfaces": {}, "midiBindings": {}, "virtualNetworks": "no"})",
         "virtualNetworks"},
        {R"([])", ""},
    };
    for (const auto& c : cases) {
        auto r = decodeText<MachineConfig>(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error.path, c.path) << c.text;
    }
}

TEST(MachineConfig, EveryFieldRoundTrips) {
    MachineConfig m = sample();
    auto text = encodeText(m, Style::compact);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.text.find('\n'), std::string::npos);
    auto back = decodeText<MachineConfig>(text.text);
    ASSERT_TRUE(back.ok()) << back.error.description();
    EXPECT_EQ(*back.value, m);
}

// Without an explicit choice the answer comes from the rules: it is on when a virtual interface
// has a rule that is not disabled and still has some use. Receive-only with all three protocols
// off is no use, yet txArtnet alone is. The eth0 rule does not count because the name is not a
// virtual one.
TEST(MachineConfig, VirtualNetworksFollowTheRulesUntilChosen) {
    struct Case { IfaceRule rule; bool on; };
    const Case cases[] = {
        {IfaceRule{.name = "utun3", .enabled = true, .osc = false, .artnet = false, .sacn = true, .rxOnly = true}, true},
        {IfaceRule{.name = "utun3", .enabled = false}, false},
        {IfaceRule{.name = "utun3", .osc = false, .artnet = false, .sacn = false, .rxOnly = true}, false},
        {IfaceRule{.name = "utun3", .osc = false, .artnet = false, .sacn = false, .txArtnet = true}, true},
        {IfaceRule{.name = "wg0"}, true},
        {IfaceRule{.name = "eth0"}, false},
    };
    for (const auto& c : cases) {
        MachineConfig m;
        m.ifaceRules = {c.rule};
        EXPECT_EQ(m.virtualNetworksOn(), c.on) << c.rule.name;
        // Choosing the opposite of the derived answer tests the override in both directions.
        m.virtualNetworks = !c.on;
        EXPECT_EQ(m.virtualNetworksOn(), !c.on) << "the explicit choice wins";
    }
    EXPECT_FALSE(MachineConfig{}.virtualNetworksOn());
}

TEST(MachineConfig, VirtualRulesAreSwitchedOffOnlyInTheEffectiveRules) {
    MachineConfig m;
    m.ifaceRules = {IfaceRule{.name = "feth8a2c"}, IfaceRule{.name = "eth0"}, IfaceRule{.name = "wg0", .enabled = true}};
    m.virtualNetworks = false;

    // The result is a changed copy: both virtual rules come back disabled, even wg0 with its
    // explicit enabled = true, and eth0 is passed through untouched. The list keeps its length and
    // order.
    auto eff = m.effectiveRules();
    ASSERT_EQ(eff.size(), 3u);
    EXPECT_EQ(eff[0].enabled, false);
    EXPECT_EQ(eff[1], m.ifaceRules[1]);
    EXPECT_EQ(eff[2].enabled, false);
    EXPECT_FALSE(m.ifaceRules[0].enabled.has_value()) << "the stored rule keeps its own switch";
    EXPECT_FALSE(IfaceRule::mayReceive(eff, "feth8a2c", IfaceProtocol::sacn));
    EXPECT_FALSE(m.permits("feth8a2c"));
    // permits() judges by the name alone here: tailscale0 has no rule and is still refused as
    // virtual, while en0 and lo have none either and pass.
    EXPECT_FALSE(m.permits("tailscale0"));
    EXPECT_TRUE(m.permits("eth0"));
    EXPECT_TRUE(m.permits("en0"));
    EXPECT_TRUE(m.permits("lo"));

    m.virtualNetworks = true;
    EXPECT_EQ(m.effectiveRules(), m.ifaceRules);
    EXPECT_TRUE(IfaceRule::mayReceive(m.effectiveRules(), "feth8a2c", IfaceProtocol::sacn));
    EXPECT_TRUE(m.permits("feth8a2c"));
    EXPECT_TRUE(m.permits("eth0"));
}

// The two questions differ for an interface without a rule. mayReceive() and maySend() need a rule
// and say no, whereas interfaceIsOn() says no only if a rule switches the interface off. Both
// settings of the virtual-network choice must give the same answers, since no name here is
// virtual.
TEST(MachineConfig, AnInterfaceWithoutARuleIsUnusableYetNotSwitchedOff) {
    MachineConfig m;
    m.ifaceRules = {IfaceRule{.name = "eth0", .enabled = false}, IfaceRule{.name = "eth1"},
                    IfaceRule{.name = "eth1", .enabled = false}};
    for (bool vn : {false, true}) {
        m.virtualNetworks = vn;
        auto eff = m.effectiveRules();
        EXPECT_FALSE(IfaceRule::mayReceive(eff, "eth2", IfaceProtocol::osc));
        EXPECT_FALSE(IfaceRule::maySend(eff, "eth2", IfaceProtocol::artnet));
        EXPECT_TRUE(m.interfaceIsOn("eth2"));
        EXPECT_FALSE(m.interfaceIsOn("eth0"));
        EXPECT_TRUE(m.interfaceIsOn("eth1")) << "the first rule of a name decides";
        EXPECT_TRUE(IfaceRule::mayReceive(eff, "eth1", IfaceProtocol::osc));
    }
}

// The argument says whether loading failed, and the result tells the caller whether to save. The
// choice itself is fixed in memory either way, derived from the rules at that moment.
TEST(MachineConfig, DecidingVirtualNetworksPinsOnceAndNeverAsksToSaveAfterAFailedLoad) {
    MachineConfig m;
    m.ifaceRules = {IfaceRule{.name = "utun3"}};
    EXPECT_FALSE(m.decideVirtualNetworks(true));
    EXPECT_EQ(m.virtualNetworks, true);
    // Without rules the derived answer would now be off, so the value staying true shows that it
    // was pinned by the first call.
    m.ifaceRules.clear();
    EXPECT_FALSE(m.decideVirtualNetworks(true));
    EXPECT_FALSE(m.decideVirtualNetworks(false));
    EXPECT_EQ(m.virtualNetworks, true);

    MachineConfig fresh;
    // With no rules the choice is pinned to false, and that is a change worth saving. The second
    // call finds it already made and asks for nothing.
    EXPECT_TRUE(fresh.decideVirtualNetworks(false));
    EXPECT_EQ(fresh.virtualNetworks, false);
    EXPECT_FALSE(fresh.decideVirtualNetworks(false));
}

// A missing record is a normal first start, not a failure, so the flag must stay down.
TEST_F(MachineConfigStore, NoStoredRecordGivesTheDefaultSilently) {
    EXPECT_EQ(MachineConfig::load(), MachineConfig{});
    EXPECT_FALSE(MachineConfig::loadFailed);
}

TEST_F(MachineConfigStore, SavedRecordLoadsBackAndStaysReadableInTheFile) {
    MachineConfig m = sample();
    ASSERT_TRUE(m.save());
    // The new store has to read the file, so the comparison proves that save() reached the disk
    // and not just the memory of the old store.
    relaunch();
    EXPECT_EQ(MachineConfig::load(), m);
    EXPECT_FALSE(MachineConfig::loadFailed);

    // The record sits in the defaults file as a JSON object, not as opaque bytes.
    auto stored = defaults->value(kKey);
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(stored->is_object());
    EXPECT_EQ((*stored)["slotInterfaces"]["universe 1"], "eth0");
    EXPECT_FALSE(defaults->value(kBadKey).has_value());
}

TEST_F(MachineConfigStore, UnreadableRecordResetsEverythingAndIsKeptAsideByTheFirstSave) {
    // Data in the form the store keeps it (compact, keys sorted).
    struct Case { const char* name; std::string data; };
    const Case cases[] = {
        {"not JSON", "{\"ifaceRules\": [{\"name\": \"eth0\"}"},
        {"no slotInterfaces", R"({"ifaceRules":[{"name":"eth0"}],"midiBindings":{"Desk":{"inPort":"X","rx":true}}})"},
        {"no midiBindings", R"({"ifaceRules":[],"slotInterfaces":{}})"},
        {"wrong type", R"({"ifaceRules":[{"enabled":"yes","name":"eth0"}],"midiBindings":{},"slotInterfaces":{}})"},
        {"not an object", R"(["eth0"])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MachineConfig::loadFailed = false;
        // The raw text goes in past the encoder, which could not produce such records. The copy
        // kept by the previous case is removed, or it could be mistaken for this one's.
        defaults->setBytes(kKey, c.data);
        defaults->remove(kBadKey);
        relaunch();

        MachineConfig m = MachineConfig::load();
        EXPECT_EQ(m, MachineConfig{});
        EXPECT_TRUE(MachineConfig::loadFailed);
        // Passing the flag on is what keeps the start-up code from saving: a save at this point
        // would replace the unread record with defaults.
        EXPECT_FALSE(m.decideVirtualNetworks(MachineConfig::loadFailed));
        EXPECT_EQ(defaults->bytes(kKey), c.data) << "launch does not save over it";

        m.ifaceRules = {IfaceRule{.name = "eth0"}};
        // The first successful save after a failed load does three things: the old bytes end up
        // under the second key, the new record takes their place, and the flag is cleared.
        ASSERT_TRUE(m.save());
        EXPECT_FALSE(MachineConfig::loadFailed);
        EXPECT_EQ(defaults->bytes(kBadKey), c.data);
        relaunch();
        EXPECT_EQ(defaults->bytes(kBadKey), c.data);
        EXPECT_EQ(MachineConfig::load(), m);
        EXPECT_FALSE(MachineConfig::loadFailed);

        // Later saves leave the kept copy alone.
        m.launchAtLogin = true;
        ASSERT_TRUE(m.save());
        EXPECT_EQ(defaults->bytes(kBadKey), c.data);
    }
}

TEST_F(MachineConfigStore, DamagedDefaultsFileCountsAsAFailedLoad) {
    // A good record is saved first, so the failure below can only come from the damage to the
    // file.
    ASSERT_TRUE(sample().save());
    {
        // The inner block closes the stream, which flushes the broken text before the store is
        // opened again.
        std::ofstream out(platform::UserDefaults::standardPath(), std::ios::trunc);
        out << "{\"Parlane.machineConfig\": {\"ifaceRules\": [";
    }
    relaunch();
    EXPECT_EQ(MachineConfig::load(), MachineConfig{});
    EXPECT_TRUE(MachineConfig::loadFailed);
    // The store has put the damaged file aside and therefore holds no record, yet load() must not
    // take this for a first start.
    EXPECT_TRUE(defaults->movedAside().has_value());
}

TEST_F(MachineConfigStore, ASaveThatDoesNotReachTheStoreKeepsTheFailure) {
    // A store whose folder is a plain file cannot be written, even by root.
    auto blocker = home.path() / "blocked";
    { std::ofstream(blocker) << "x"; }
    platform::UserDefaults unwritable(blocker / "defaults.json");
    MachineConfig::setStore(&unwritable);
    // The flag is raised by hand to stand for an earlier failed load. A save that fails must leave
    // it up, since the unread record has not been replaced.
    MachineConfig::loadFailed = true;
    EXPECT_FALSE(sample().save());
    EXPECT_TRUE(MachineConfig::loadFailed);
}

}  // namespace machine_config_test
