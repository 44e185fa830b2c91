// A camera reached through an interface switched off in the settings: the
// fake camera behind a veth pair in a network namespace of the test's own.
// The refusal is said once however often the client retries, nothing is
// asked of the camera, and once the interface is on again the camera is
// identified with one resolved line and the value set meanwhile is written.
#include "devices/video/CameraRig.h"
#include "net/VirtualGate.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"

#include <gtest/gtest.h>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace camera_gate_netns_test {

namespace {

// Switches the camera's interface off for requests while it lives.
struct CameraLinkSwitchedOff {
    CameraLinkSwitchedOff() {
        VirtualGate::setInterfaceIsOn([](const std::string& iface) { return iface != "cg0"; });
    }
    ~CameraLinkSwitchedOff() { VirtualGate::setInterfaceIsOn(std::nullopt); }
};

}  // namespace

TEST(CameraGate, ARefusalIsSaidOnceAndTheCameraIsAskedOnlyOnceLetThrough) {
    NetnsThread far;  // the camera's side
    REQUIRE_NETNS(far);
    NetnsHere near;  // the test's thread, and the client's queue made from it
    REQUIRE_NETNS(near);
    for (const std::string& step :
         {"ip link add cg0 type veth peer name cg1 netns " + std::to_string(far.tid()),
          std::string("ip addr add 10.39.17.1/24 dev cg0"), std::string("ip link set cg0 up")})
        ASSERT_EQ(testsupport::shell(step), "") << step;
    ASSERT_TRUE(far.sh("ip addr add 10.39.17.2/24 dev cg1"));
    ASSERT_TRUE(far.sh("ip link set cg1 up"));
    testsupport::TcpFake fake({.script = "camera_fake.py", .args = {"--host", "10.39.17.2"}, .ns = &far});
    ASSERT_TRUE(fake.ok()) << fake.error();

    auto heard = std::make_shared<devtest::Heard>();
    const std::string at = "10.39.17.2:" + std::to_string(fake.port());
    const std::string refused =
        "fault-timing: camera 'Cam': not sent — 10.39.17.2 is reached through cg0, which is switched off in "
        "Settings → network";
    std::optional<CameraLinkSwitchedOff> off;
    off.emplace();
    CameraDef def;
    def.name = "Cam";
    def.host = at;
    auto cam = std::make_shared<CameraClient>(def, camtest::quick());
    heard->wire(*cam, [](const CameraClient& c) { return CameraClient::rawValue(c.state()); });
    cam->start();
    cam->set(camtest::param("gain"), 12);
    ASSERT_TRUE(heard->waitFor("state: failed", 4)) << heard->texts().size();
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(heard->count(refused), 1);
    EXPECT_EQ(heard->count("state: connecting"), 0);
    EXPECT_EQ(fake.accepted(), 0);

    off.reset();
    const std::string resolved = "system: resolved: camera 'Cam' is answering at " + at;
    ASSERT_TRUE(heard->waitFor(resolved));
    ASSERT_TRUE(fake.waitFor([&] { return camtest::count(fake, "PUT", "video/gain") == 1; }));
    EXPECT_EQ(camtest::requests(fake, "PUT", "video/gain")[0].json(), nlohmann::json::parse(R"({"gain":12})"));
    EXPECT_EQ(heard->count(resolved), 1);

    std::weak_ptr<CameraClient> gone = cam;
    cam->shutdown();
    cam.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gone.expired(); }));
}

}  // namespace camera_gate_netns_test
