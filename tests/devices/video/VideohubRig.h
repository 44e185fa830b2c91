#pragma once
// A Videohub client with its times cut short, and a record of everything it
// says, for the tests that run it against a fake router (tests/peers/
// videohub_fake.py or the bare tcp_fake.py) on this machine.
#include "devices/DeviceHeard.h"
#include "devices/video/VideohubClient.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace vhtest {

// The program's times divided by 100; the connect deadline and the retry
// waits by 50, so a hung connect still takes longer than a refused one. A
// commanded route is awaited a fifth of the program's time: its
// confirmation crosses the fake and two threads, which on a busy machine
// takes longer than 50 ms, and a late one would count as another client's.
inline VideohubClient::Timing quick() {
    VideohubClient::Timing t;
    t.retryBase = 0.06;
    t.retryCap = 0.6;
    t.connectDeadline = 0.2;
    t.supervisionGrace = 0.6;
    t.pingEvery = 0.1;
    t.silence = 0.25;
    t.routeExpiry = 1.0;
    t.lookupRetry = 0.02;
    return t;
}

// What the client said, in order, each with when it was said: the device
// tests' record, with the router's route changes as "route: 1←3 external",
// and a route of ours that took effect late as "route: 1←3 late".
class Heard : public devtest::Heard {
public:
    void wire(VideohubClient& c) {
        wireLog(c);
        devtest::Heard::wire(c, [](const VideohubClient& client) { return VideohubClient::rawValue(client.state()); });
        auto self = shared_from_this();
        c.onRouteChange = [self](std::int64_t o, std::int64_t i, bool external, std::optional<double> late) {
            self->add("route: " + std::to_string(o) + "←" + std::to_string(i) +
                      (late       ? " late"
                       : external ? " external"
                                  : " ours"));
        };
    }
};

inline std::shared_ptr<VideohubClient> client(Heard& heard, const std::string& name = "Main",
                                              VideohubClient::Timing timing = quick()) {
    auto c = std::make_shared<VideohubClient>(name, timing);
    heard.wire(*c);
    return c;
}

// Bytes as the fakes' "send" command and --greet option take them.
inline std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

inline std::string at(int port) { return testsupport::requireLocal("127.0.0.1:" + std::to_string(port)); }

} // namespace vhtest
