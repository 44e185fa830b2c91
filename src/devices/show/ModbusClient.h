#pragma once
// The client of one GPIO box on Modbus TCP. What exists so far are the relay
// commands the action runner sends through; the connection arrives with the
// device clients, and until then a client refuses every command as not
// connected and reports itself connecting, with no inputs read.
//
// The commands are virtual so that a test can stand in for a box. They are
// called from the action queue and answer at once. Relays count from 1.
#include "net/SendOutcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ModbusClient {
public:
    ModbusClient(std::string name, std::string host) : name(std::move(name)), host(std::move(host)) {}
    virtual ~ModbusClient() = default;
    ModbusClient(const ModbusClient&) = delete;
    ModbusClient& operator=(const ModbusClient&) = delete;

    // The 10-second tick's check; nothing to supervise until the client connects.
    virtual void supervise() {}

    const std::string name;
    const std::string host;

    // What the client last read of the box, under its lock.
    struct Snapshot {
        enum class State { connecting, connected, failed };
        State state = State::connecting;
        std::optional<std::vector<bool>> inputs;  // closed flags, input 1 first; none before a full read
        std::optional<std::vector<bool>> relays;  // energised flags, relay 1 first; none before a full read
    };
    virtual Snapshot snapshot() const { return {}; }

    virtual SendOutcome setRelay(std::int64_t relay, bool on) {
        (void)relay;
        (void)on;
        return notConnected();
    }
    virtual SendOutcome toggleRelay(std::int64_t relay) {
        (void)relay;
        return notConnected();
    }
    virtual SendOutcome pulseRelay(std::int64_t relay, std::int64_t ms) {
        (void)relay;
        (void)ms;
        return notConnected();
    }

private:
    SendOutcome notConnected() const {
        return SendOutcome::refused("GPIO box '" + name + "' not connected — nothing sent");
    }
};
