// A HELO reached through an interface switched off in the settings: the fake
// behind a veth pair in a network namespace of the test's own. The refusal
// is the client's failure, said once however often it retries, and its end
// is said once when the interface is switched on and the HELO answers.
#include "devices/show/HeloClientRig.h"
#include "net/VirtualGate.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Switches the HELO's interface off for requests while it lives.
struct HeloLinkSwitchedOff {
    HeloLinkSwitchedOff() {
        VirtualGate::setInterfaceIsOn([](const std::string& iface) { return iface != "hl0"; });
    }
    ~HeloLinkSwitchedOff() { VirtualGate::setInterfaceIsOn(std::nullopt); }
};

}  // namespace

TEST(HeloClientGate, ARefusalIsSaidOnceAsTheFailureAndItsEndOnce) {
    NetnsThread far;  // the HELO's side
    REQUIRE_NETNS(far);
    NetnsHere near;  // the test's thread, and the client's queue made from it
    REQUIRE_NETNS(near);
    for (const std::string& step :
         {"ip link add hl0 type veth peer name hl1 netns " + std::to_string(far.tid()),
          std::string("ip addr add 10.39.11.1/24 dev hl0"), std::string("ip link set hl0 up")})
        ASSERT_EQ(testsupport::shell(step), "") << step;
    ASSERT_TRUE(far.sh("ip addr add 10.39.11.2/24 dev hl1"));
    ASSERT_TRUE(far.sh("ip link set hl1 up"));
    testsupport::TcpFake fake({.script = "helo_fake.py", .args = {"--host", "10.39.11.2"}, .ns = &far});
    ASSERT_TRUE(fake.ok()) << fake.error();
    const std::string host = "10.39.11.2:" + std::to_string(fake.port());
    const std::string refusal =
        "not sent \u2014 10.39.11.2 is reached through hl0, which is switched off in Settings \u2192 network";

    std::optional<HeloLinkSwitchedOff> off;
    off.emplace();
    helotest::HeloRig rig("Rec", host, helotest::quick());
    ASSERT_TRUE(testsupport::waitUntil([&] { return rig.failedWith(refusal); }, testsupport::patience)) << rig.log.dump();
    ASSERT_TRUE(testsupport::waitUntil([&] { return rig.stateChanges.load() >= 6; }, testsupport::patience));  // retries went on
    EXPECT_EQ(rig.log.count("fault", "helo 'Rec': " + refusal), 1) << rig.log.dump();
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(fake.accepted(), 0);

    off.reset();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return rig.log.count("system", "resolved: helo 'Rec' is answering at " + host) == 1; }, 5s))
        << rig.log.dump();
    EXPECT_TRUE(rig.connected());
}
