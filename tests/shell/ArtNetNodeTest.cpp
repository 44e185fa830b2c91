// A cue's DMX step to an Art-Net universe, with olad as the node across a
// veth pair: the node answers the program's ArtPoll, the program says it
// subscribed, and the node takes the levels by unicast ArtDmx.
#include "shell/DMXAppRig.h"
#include "support/OlaPeer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

struct ArtNetNode : shelltest::DMXAppRig {
    void SetUp() override {
        DMXAppRig::SetUp();
        ASSERT_TRUE(peer.ok()) << "network namespace: " << peer.error();
        // veth0 (10.93.1.1) here, where the application object lives; veth1
        // (10.93.1.2) in olad's namespace.
        ASSERT_EQ(testsupport::shell("ip link add veth0 type veth peer name veth1 netns " + std::to_string(peer.tid()) +
                                     " && ip addr add 10.93.1.1/24 brd + dev veth0 && ip link set veth0 up"),
                  "");
        ASSERT_TRUE(peer.sh("ip addr add 10.93.1.2/24 brd + dev veth1 && ip link set veth1 up"));
        ASSERT_TRUE(ola.start()) << ola.error();
    }
    void TearDown() override {
        DMXAppRig::TearDown();
        ola.stop();
    }
    // olad's own record of the universe reaches the levels.
    bool olaHolds(int universe, const std::vector<int>& levels) {
        return testsupport::waitUntil(
            [&] {
                const auto held = ola.dmx(universe);
                return held && held->size() >= levels.size() && std::equal(levels.begin(), levels.end(), held->begin());
            },
            testsupport::patience);
    }

    NetnsThread peer;
    OlaPeer ola{peer, {.plugins = {"artnet"}, .iface = "veth1"}};
};

}  // namespace

TEST_F(ArtNetNode, OladAnswersThePollSubscribesAndTakesTheLevelsByUnicast) {
    const auto artnet = ola.device("ArtNet");
    ASSERT_TRUE(artnet);
    ASSERT_TRUE(ola.patch(*artnet, 0, true, 5));  // the node outputs Art-Net universe 5

    ParlaneDocument show;
    show.settings.debounceMs = 0;
    show.settings.dmxAliases = {DMXAlias{.name = "node", .net = "artnet", .universe = 5}};
    CueEntry cue;
    cue.name = "Node levels";
    cue.trigger = trigger::OscAddress{"/node"};
    cue.actions = {action::DmxSet{.slot = "node", .channel = 1, .value = 77},
                   action::DmxSet{.slot = "node", .channel = 2, .value = 88}};
    show.entries = {cue};
    MachineConfig machine;
    machine.ifaceRules = {IfaceRule{.name = "veth0"}};
    machine.slotInterfaces = {{"node", "veth0"}};
    start(show, machine);
    app->setEnabled(true);
    app->runMatches(app->matchesFor(inevent::Osc{"/node"}).first);

    EXPECT_TRUE(rowComes("dmx", "system", "Art-Net universe 5 on veth0: node 10.93.1.2 subscribed", 10s))
        << allRows() << ola.log();
    EXPECT_TRUE(olaHolds(5, {77, 88, 0})) << allRows() << ola.log();
    EXPECT_EQ(rowsOf("dmx", "system", "Art-Net universe 5 on veth0: node 10.93.1.2 subscribed"), 1);
}
