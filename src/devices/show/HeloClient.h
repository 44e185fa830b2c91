#pragma once
// The client of one AJA HELO recorder and streamer. What exists so far is
// the command the action runner sends through; the connection arrives with
// the device clients, and until then a client refuses every command as not
// connected.
//
// command() is virtual so that a test can stand in for a HELO. It is called
// from the action queue and answers at once.
#include "devices/show/HELOState.h"
#include "net/SendOutcome.h"

#include <optional>
#include <string>

class HeloClient {
public:
    HeloClient(std::string name, std::string host) : name(std::move(name)), host(std::move(host)) {}
    virtual ~HeloClient() = default;
    HeloClient(const HeloClient&) = delete;
    HeloClient& operator=(const HeloClient&) = delete;

    // The 10-second tick's check; nothing to supervise until the client connects.
    virtual void supervise() {}

    const std::string name;
    const std::string host;

    // What the client last read of the HELO: whether it answers, and the
    // state of its record and stream engines (none until read). A copy
    // taken under the client's lock; until the connection is built a client
    // answers nothing.
    struct Snapshot {
        enum class State { connecting, connected, failed };
        State state = State::connecting;
        std::optional<HELO::EngineState> record;
        std::optional<HELO::EngineState> stream;
    };
    virtual Snapshot snapshot() const { return {}; }

    virtual SendOutcome command(HELO::Command command) {
        (void)command;
        return SendOutcome::refused("HELO '" + name + "' not connected — nothing sent");
    }
};
