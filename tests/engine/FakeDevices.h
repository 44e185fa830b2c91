/*
 * Turns device commands into short texts that a test can compare. Each recording client derives
 * from the real one and overrides its command methods: the override formats its arguments, adds
 * the text to the object's own heard, and reports success. Tests then read heard.all(), so the
 * wording and spacing of the texts are part of what they rely on. IdleGalaxy overrides nothing and
 * leaves the answer to the real client.
 */
#pragma once
// Device clients that accept every command and remember it, standing in for
// routers, decks, cameras, processors and boxes. The action queue calls them
// while the test reads what they heard, so the record is locked. Their hosts
// are on this machine (testsupport::requireLocal): should a command ever
// reach the real client underneath, it goes nowhere else.
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "support/TestSupport.h"

#include <mutex>
#include <string>
#include <vector>

namespace fakes {

// Entries keep the order in which add took the lock, and nothing removes them, so a test sees
// everything since the client was built.
class Heard {
public:
    void add(std::string what) {
        std::lock_guard l(m_);
        v_.push_back(std::move(what));
    }
    // Returns a copy made under the lock, so the caller can walk it while further commands are
    // being added.
    std::vector<std::string> all() const {
        std::lock_guard l(m_);
        return v_;
    }

private:
    // Mutable so that the const all() can lock it.
    mutable std::mutex m_;
    std::vector<std::string> v_;
};

// Starts out connected by publishing a snapshot with the given labels, so code that reads the
// hub's state or labels finds them without any router.
struct Hub : VideohubClient {
    explicit Hub(std::string name, std::map<std::int64_t, std::string> outputLabels = {},
                 std::map<std::int64_t, std::string> inputLabels = {})
        : VideohubClient(std::move(name), Inert{}) {
        Snapshot s;
        s.state = State::connected;
        s.outputLabels = std::move(outputLabels);
        s.inputLabels = std::move(inputLabels);
        publish(std::move(s));
    }
    using VideohubClient::route;
    // This override would hide the base's other overloads of route, which the using line above
    // brings back. All routes of one call become one entry: {1, 2} and {3, 4} give "route 1>2
    // 3>4", and an empty list gives "route".
    std::optional<std::string> route(const std::vector<Route>& routes) override {
        std::string what = "route";
        for (const auto& r : routes) what += " " + std::to_string(r.first) + ">" + std::to_string(r.second);
        heard.add(what);
        return std::nullopt;
    }
    Heard heard;
};

struct Deck : HyperDeckClient {
    explicit Deck(std::string name)
        : HyperDeckClient(std::move(name), testsupport::requireLocal("127.0.0.9"), Inert{}) {}
    // The line is kept exactly as it was passed in, with nothing added or checked.
    std::optional<std::string> command(const std::string& line) override {
        heard.add(line);
        return std::nullopt;
    }
    Heard heard;
};

struct Camera : PTZClient {
    explicit Camera(std::string name) : PTZClient(std::move(name), testsupport::requireLocal("127.0.0.8"), Inert{}) {}
    SendOutcome recallPreset(std::int64_t n) override { return said("recall " + std::to_string(n)); }
    SendOutcome storePreset(std::int64_t n) override { return said("store " + std::to_string(n)); }
    SendOutcome goHome() override { return said("home"); }
    // Shared ending of the three commands: record the text, then report it as sent. No preset
    // number is refused here.
    SendOutcome said(std::string what) {
        heard.add(std::move(what));
        return SendOutcome::sent();
    }
    Heard heard;
};

struct Box : ModbusClient {
    explicit Box(std::string name) : ModbusClient(std::move(name), testsupport::requireLocal("127.0.0.7")) {}
    SendOutcome setRelay(std::int64_t r, bool on) override {
        return said("relay " + std::to_string(r) + (on ? " on" : " off"));
    }
    SendOutcome toggleRelay(std::int64_t r) override { return said("toggle " + std::to_string(r)); }
    // Relay 3 for 400 ms is recorded as "pulse 3 400". No time passes and no switching off is
    // recorded afterwards.
    SendOutcome pulseRelay(std::int64_t r, std::int64_t ms) override {
        return said("pulse " + std::to_string(r) + " " + std::to_string(ms));
    }
    SendOutcome said(std::string what) {
        heard.add(std::move(what));
        return SendOutcome::sent();
    }
    Heard heard;
};

struct Helo : HeloClient {
    explicit Helo(std::string name) : HeloClient(std::move(name), testsupport::requireLocal("127.0.0.6")) {}
    SendOutcome command(HELO::Command c) override {
        heard.add(std::string(HELO::rawValue(c)));
        return SendOutcome::sent();
    }
    Heard heard;
};

struct Galaxy : GalaxyClient {
    explicit Galaxy(std::string name)
        : GalaxyClient(GalaxyDevice{.name = std::move(name), .host = testsupport::requireLocal("127.0.0.5")}, Inert{}) {}
    std::optional<std::string> setControl(const std::string& path, const std::string& value) override {
        heard.add(path + "=" + value);
        return std::nullopt;
    }
    // The exclusion is added only when present: snapshot 4 gives "recall 4", and with exclusion 0
    // it gives "recall 4 0", since the test is for presence and not for a non-zero value.
    std::optional<std::string> recall(std::int64_t snapshot, std::optional<std::int64_t> exclusion) override {
        heard.add("recall " + std::to_string(snapshot) + (exclusion ? " " + std::to_string(*exclusion) : ""));
        return std::nullopt;
    }
    Heard heard;
};

// A processor that never connects: every command is refused.
struct IdleGalaxy : GalaxyClient {
    // Has no host and no heard: commands run the real client's own code, so the refusal a test
    // sees is the real one.
    explicit IdleGalaxy(std::string name) : GalaxyClient(GalaxyDevice{.name = std::move(name)}, Inert{}) {}
};

} // namespace fakes
