#pragma once
// The client of one Meyer Sound GALAXY processor. What exists so far are the
// commands the action runner sends through; the connection arrives with the
// device clients, and until then a client refuses every command as not
// connected.
//
// The commands are virtual so that a test can stand in for a processor.
// They are called from the action queue and never wait for the device:
// nothing means the line was queued, a text says why not.
#include "model/GalaxyDevice.h"

#include <cstdint>
#include <optional>
#include <string>

class GalaxyClient {
public:
    explicit GalaxyClient(GalaxyDevice device) : device(std::move(device)) {}
    virtual ~GalaxyClient() = default;
    GalaxyClient(const GalaxyClient&) = delete;
    GalaxyClient& operator=(const GalaxyClient&) = delete;

    // The 10-second tick's check; nothing to supervise until the client connects.
    virtual void supervise() {}

    const GalaxyDevice device;

    virtual std::optional<std::string> setControl(const std::string& path, const std::string& value) {
        (void)path;
        (void)value;
        return notConnected();
    }
    virtual std::optional<std::string> recall(std::int64_t snapshot, std::optional<std::int64_t> exclusion) {
        (void)snapshot;
        (void)exclusion;
        return notConnected();
    }

private:
    std::string notConnected() const { return "galaxy '" + device.name + "' not connected"; }
};
