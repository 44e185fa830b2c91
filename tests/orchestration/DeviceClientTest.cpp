// What every device client answers whatever its kind: its name, its host,
// whether it is connected and its state word, asked through DeviceClient
// of one client of each kind made without a device; and a hub, configured
// in place, says the host it was last told to reach.
#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DeviceClientCase {
    std::string kind;
    std::function<std::shared_ptr<DeviceClient>()> make;
    std::string host;
};

std::vector<DeviceClientCase> deviceClientCases() {
    GalaxyDevice galaxy;
    galaxy.name = "gal";
    galaxy.host = "127.0.0.1";
    return {
        {"hyperdeck", [] { return std::make_shared<HyperDeckClient>("deck", "127.0.0.1:9993"); }, "127.0.0.1:9993"},
        {"ptz", [] { return std::make_shared<PTZClient>("ptz", "127.0.0.1"); }, "127.0.0.1"},
        {"camera", [] { return std::make_shared<CameraClient>("cam", "127.0.0.2"); }, "127.0.0.2"},
        {"galaxy", [galaxy] { return std::make_shared<GalaxyClient>(galaxy); }, "127.0.0.1"},
        {"helo", [] { return std::make_shared<HeloClient>("helo", "127.0.0.3"); }, "127.0.0.3"},
        {"eos", [] { return EosClient::unstarted("eos", "127.0.0.4", {}); }, "127.0.0.4"},
        {"gpio", [] { return std::make_shared<ModbusClient>("gpio", "127.0.0.5:502"); }, "127.0.0.5:502"},
    };
}

}  // namespace

TEST(DeviceClient, EveryKindAnswersItsNameHostAndStateWithoutADevice) {
    for (const auto& c : deviceClientCases()) {
        SCOPED_TRACE(c.kind);
        const std::shared_ptr<DeviceClient> client = c.make();
        ASSERT_TRUE(client);
        EXPECT_FALSE(client->clientName().empty());
        EXPECT_EQ(client->clientHost(), c.host);
        // Nothing was started: not connected, and the state has its word.
        EXPECT_FALSE(client->connected());
        EXPECT_FALSE(client->stateWord().empty());
        EXPECT_NE(client->stateWord(), "connected");
        client->shutdown();
        EXPECT_FALSE(client->connected());
    }
}

TEST(DeviceClient, AHubSaysTheHostItWasLastConfiguredToReach) {
    const auto hub = std::make_shared<VideohubClient>("hub");
    const DeviceClient& asked = *hub;
    EXPECT_EQ(asked.clientName(), "hub");
    EXPECT_EQ(asked.clientHost(), "");
    EXPECT_EQ(asked.stateWord(), VideohubClient::rawValue(VideohubClient::State::disabled));
    // A port nothing listens on, on this machine.
    const std::string host = "127.0.0.1:" + std::to_string(testsupport::freeTcpPort());
    hub->configure(host, true);
    EXPECT_EQ(asked.clientHost(), host);
    hub->configure(host, false);
    EXPECT_EQ(asked.clientHost(), "");
    hub->configure(host, true);
    hub->shutdown();
    EXPECT_EQ(asked.clientHost(), "");
    EXPECT_FALSE(asked.connected());
}
