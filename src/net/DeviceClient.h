#pragma once
// What every device client answers, whatever its device and protocol: the
// questions the supervision tick, the reconciles, MAC following and the
// status views ask of a client without knowing its kind. Each kind's own
// commands and snapshot stay on its class.
#include <atomic>
#include <string>

class DeviceClient {
public:
    virtual ~DeviceClient() = default;
    DeviceClient(const DeviceClient&) = delete;
    DeviceClient& operator=(const DeviceClient&) = delete;

    // The name the show gives the device.
    virtual std::string clientName() const = 0;
    // The host text the client was made with ("address" or
    // "address:port"); a hub's is the one it was last configured to reach,
    // empty while it is disabled.
    virtual std::string clientHost() const = 0;
    // The supervision tick's check: restarts a client whose retries
    // stopped. Returns at once.
    virtual void supervise() = 0;
    // Stops the client for good (a hub: disconnects and stays disabled).
    virtual void shutdown() = 0;
    // At quit, once the quit is said: from its return the client sends
    // nothing more; what it still had queued is dropped, not sent, and its
    // connection is closed. Main thread; waits for the client's queue.
    virtual void haltForQuit() = 0;
    // Whether the device answers now, in its own protocol; any thread.
    virtual bool connected() const = 0;
    // The name of the published connection state ("connecting",
    // "connected", "failed", and the kind's own); any thread.
    virtual std::string stateWord() const = 0;

protected:
    DeviceClient() = default;
    // Set first by haltForQuit: work queued before it is dropped, not run.
    std::atomic<bool> halted_{false};
};

// The answers every client gives the same way, from its own `name`, `host`,
// `state()` and `rawValue`: a client derives from DeviceClientOf<itself>
// and overrides only what it answers otherwise.
template <class Client>
class DeviceClientOf : public DeviceClient {
public:
    std::string clientName() const override { return self().name; }
    // A client with no `host` of its own (the hub) answers this itself.
    std::string clientHost() const override {
        if constexpr (requires(const Client& c) { c.host; }) return self().host;
        else return {};
    }
    bool connected() const override { return self().state() == Client::State::connected; }
    std::string stateWord() const override { return std::string(Client::rawValue(self().state())); }

private:
    const Client& self() const { return static_cast<const Client&>(*this); }
};
