#pragma once
// The client of one Blackmagic Videohub router. What exists so far is what
// the action runner and the port texts use: the published port labels and
// the route commands. The connection arrives with the device clients; until
// then a client never connects and refuses every route as not connected.
//
// The route commands are virtual so that a test can stand in for a router.
// Commands are called from the action queue and never wait for the device:
// nothing means the routes were queued for sending, a text says why not.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class VideohubClient {
public:
    enum class State { disabled, connecting, connected, failed };

    // The published state; labels are kept by port counted from 0.
    struct Snapshot {
        State state = State::disabled;
        std::int64_t outputs = 0;  // port counts from the device block, 0 until known
        std::int64_t inputs = 0;
        std::map<std::int64_t, std::string> inputLabels;
        std::map<std::int64_t, std::string> outputLabels;
        std::map<std::int64_t, std::int64_t> routing;  // output → input, both counted from 0
    };

    // (output, input), both counted from 1.
    using Route = std::pair<std::int64_t, std::int64_t>;

    explicit VideohubClient(std::string name) : name(std::move(name)) {}
    virtual ~VideohubClient() = default;
    VideohubClient(const VideohubClient&) = delete;
    VideohubClient& operator=(const VideohubClient&) = delete;

    const std::string name;

    // A copy of the published state; any thread.
    Snapshot snapshot() const {
        std::lock_guard l(snapLock_);
        return snap_;
    }
    // The published connection state alone, without copying the labels and
    // routes; any thread.
    State state() const {
        std::lock_guard l(snapLock_);
        return snap_.state;
    }

    // The routes in list order, as one block.
    virtual std::optional<std::string> route(const std::vector<Route>& routes) {
        (void)routes;
        return "videohub not connected";
    }
    std::optional<std::string> route(std::int64_t output, std::int64_t input) { return route({{output, input}}); }

protected:
    // What the connection read; a test's stand-in router publishes its own.
    void publish(Snapshot s) {
        std::lock_guard l(snapLock_);
        snap_ = std::move(s);
    }

private:
    mutable std::mutex snapLock_;
    Snapshot snap_;
};
