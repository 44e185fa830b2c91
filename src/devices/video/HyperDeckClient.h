#pragma once
// The client of one HyperDeck recorder. What exists so far is the command
// the action runner sends through; the connection arrives with the device
// clients, and until then a client refuses every line as not connected.
//
// command() is virtual so that a test can stand in for a deck. It is called
// from the action queue and never waits for the deck: nothing means the
// line was queued, a text says why not.
#include <optional>
#include <string>
#include <utility>

class HyperDeckClient {
public:
    HyperDeckClient(std::string name, std::string host) : name(std::move(name)), host(std::move(host)) {}
    virtual ~HyperDeckClient() = default;
    HyperDeckClient(const HyperDeckClient&) = delete;
    HyperDeckClient& operator=(const HyperDeckClient&) = delete;

    // The 10-second tick's check; nothing to supervise until the client connects.
    virtual void supervise() {}

    const std::string name;
    const std::string host;

    // What the client last read of the deck: whether it answers, and its
    // transport status as the deck words it ("record", "play", "preview",
    // "stopped", ...). A copy taken under the client's lock; until the
    // connection is built a client answers nothing.
    struct Snapshot {
        enum class State { connecting, connected, failed };
        State state = State::connecting;
        std::string transport;
    };
    virtual Snapshot snapshot() const { return {}; }

    // One protocol line, without its line end.
    virtual std::optional<std::string> command(const std::string& line) {
        (void)line;
        return name + " not connected";
    }
};
