#pragma once
// The client of one PTZ camera driven over VISCA. What exists so far are
// the commands the action runner sends through; the connection arrives with
// the device clients, and until then a client refuses every command as not
// connected.
//
// The commands are virtual so that a test can stand in for a camera. They
// are called from the action queue and answer at once.
#include "net/SendOutcome.h"

#include <cstdint>
#include <string>

class PTZClient {
public:
    PTZClient(std::string name, std::string host) : name(std::move(name)), host(std::move(host)) {}
    virtual ~PTZClient() = default;
    PTZClient(const PTZClient&) = delete;
    PTZClient& operator=(const PTZClient&) = delete;

    // The 10-second tick's check; nothing to supervise until the client connects.
    virtual void supervise() {}

    const std::string name;
    const std::string host;

    virtual SendOutcome recallPreset(std::int64_t preset) {
        (void)preset;
        return notConnected();
    }
    virtual SendOutcome storePreset(std::int64_t preset) {
        (void)preset;
        return notConnected();
    }
    virtual SendOutcome goHome() { return notConnected(); }

private:
    SendOutcome notConnected() const {
        return SendOutcome::refused("PTZ camera '" + name + "' not connected — nothing sent");
    }
};
