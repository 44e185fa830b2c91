#pragma once
// A GALAXY client with its times cut short and a record of what it says, for
// the tests that run it against tests/peers/galaxy_fake.py or the bare
// tcp_fake.py on this machine.
#include "devices/DeviceHeard.h"
#include "devices/show/GalaxyClient.h"
#include "support/TcpFake.h"

namespace galtest {

// The program's times divided by 100, the read-back's by 4 (its query still
// comes well after the command, its expiry well after the query), the
// connect deadline, retry waits and silence by 50 or so.
inline GalaxyClient::Timing quick() {
    GalaxyClient::Timing t;
    t.retryBase = 0.06;
    t.retryCap = 0.6;
    t.connectDeadline = 0.2;
    t.supervisionGrace = 0.6;
    t.pingEvery = 0.1;
    t.silence = 0.6;
    t.queryAfter = 0.1;
    t.confirmWithin = 0.6;
    t.lookupRetry = 0.02;
    return t;
}

inline std::shared_ptr<GalaxyClient> client(devtest::Heard& heard, int port, GalaxyClient::Timing timing = quick(),
                                            const std::string& host = "127.0.0.1") {
    auto c = std::make_shared<GalaxyClient>(
        GalaxyDevice{.name = "Gal", .host = testsupport::requireLocal(host), .port = static_cast<std::uint16_t>(port)},
        timing);
    heard.wire(*c, [](const GalaxyClient& g) { return GalaxyClient::rawValue(g.state()); });
    heard.wireLog(*c);
    c->start();
    return c;
}

}  // namespace galtest
