#pragma once
// A Videohub client with its times cut short, and a record of everything it
// says, for the tests that run it against a fake router (tests/peers/
// videohub_fake.py or the bare tcp_fake.py) on this machine.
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
// waits by 50, so a hung connect still takes longer than a refused one.
inline VideohubClient::Timing quick() {
    VideohubClient::Timing t;
    t.retryBase = 0.06;
    t.retryCap = 0.6;
    t.connectDeadline = 0.2;
    t.supervisionGrace = 0.6;
    t.pingEvery = 0.1;
    t.silence = 0.25;
    t.routeExpiry = 0.05;
    t.lookupRetry = 0.02;
    return t;
}

// What the client said, in order, each with when it was said.
// Shared with the client's callbacks, so a callback still running on the
// client's queue as a test ends finds it alive.
class Heard : public std::enable_shared_from_this<Heard> {
public:
    struct Said {
        std::string what;  // "log: <text>", "<kind>: <text>", "state: <state>", "route: 1←3 external"
        std::chrono::steady_clock::time_point at;
    };
    void wire(VideohubClient& c) {
        auto self = shared_from_this();
        c.onLog = [self](const std::string& t) { self->add("log: " + t); };
        c.onEvent = [self](const std::string& k, const std::string& t) { self->add(k + ": " + t); };
        c.onRouteChange = [self](std::int64_t o, std::int64_t i, bool external) {
            self->add("route: " + std::to_string(o) + "←" + std::to_string(i) + (external ? " external" : " ours"));
        };
        c.onState = [self, &c] { self->add(std::string("state: ") + VideohubClient::rawValue(c.state())); };
    }
    void add(std::string what) {
        std::lock_guard l(m_);
        said_.push_back({std::move(what), std::chrono::steady_clock::now()});
    }
    std::vector<Said> all() const {
        std::lock_guard l(m_);
        return said_;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& s : all()) out.push_back(s.what);
        return out;
    }
    int count(const std::string& what) const {
        const auto t = texts();
        return static_cast<int>(std::count(t.begin(), t.end(), what));
    }
    int countPrefix(const std::string& prefix) const {
        int n = 0;
        for (const auto& t : texts()) n += t.rfind(prefix, 0) == 0;
        return n;
    }
    bool has(const std::string& what) const { return count(what) > 0; }
    // Waits, bounded, until the client has said it (count times at least).
    bool waitFor(const std::string& what, int times = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
        return testsupport::waitUntil([&] { return count(what) >= times; }, timeout);
    }
    bool waitForPrefix(const std::string& prefix, int times = 1,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
        return testsupport::waitUntil([&] { return countPrefix(prefix) >= times; }, timeout);
    }
    void clear() {
        std::lock_guard l(m_);
        said_.clear();
    }

private:
    mutable std::mutex m_;
    std::vector<Said> said_;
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
