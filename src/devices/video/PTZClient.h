#pragma once
// The live connection to one PTZ camera speaking VISCA over TCP (port 5678
// unless the host names another). It asks the camera's power once per
// connection, recalls and stores presets and sends the camera home when a
// cue's step asks, reads the camera's replies and refusals, and publishes a
// small snapshot (state, pan, tilt, last refusal).
//
// Like every device client it owns a serial queue ("parlane.ptz.<name>") on
// which its socket, timers and working state live; readers on other threads
// copy the published snapshot under its lock. Callbacks run on the client's
// queue. The first connect is queued by start(), called once the callbacks
// are set. Work it hands to the queue and to Qt holds it weakly, so make it
// with std::make_shared.
//
// Every command written waits for the camera's acknowledgement: one with no
// answer in time, or still waiting when its connection is given up, is said
// as never confirmed. A camera that stalls or loses its link says nothing and
// sends no FIN, so the client asks its power again now and then (and at once
// after a command went unanswered); an inquiry with no answer in time is a
// camera that stopped answering: said once, and the client reconnects. TCP
// keep-alive stays on beneath as a last resort.
//
// The commands and supervise() are virtual so that a test can stand in for a
// camera; such a stand-in uses the Inert constructor, which makes no queue
// and connects to nothing.
#include "net/DeviceClient.h"
#include "devices/video/PTZAwaited.h"
#include "net/FaultOnce.h"
#include "net/SendOutcome.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QTcpSocket;

class PTZClient : public DeviceClientOf<PTZClient>, public std::enable_shared_from_this<PTZClient> {
public:
    enum class State { connecting, connected, failed, standby };
    static const char* rawValue(State state);

    struct Snapshot {
        State state = State::connecting;
        std::optional<int> pan;  // kept across reconnects
        std::optional<int> tilt;
        std::optional<std::string> lastRefusal;  // the camera's last refusal; cleared by a power answer
    };

    // The client's times in seconds; tests shorten them.
    struct Timing {
        double retryBase = 3.0;
        double retryCap = 30.0;
        double connectDeadline = 10.0;
        double supervisionGrace = 60.0;
        double powerGate = 5.0;   // no power answer by then: not a camera
        double answerWait = 5.0;  // a command or an inquiry unanswered this long is said
        double pollEvery = 10.0;  // the power is asked again this long after each answer
        double lookupRetry = 0.5;
        int keepAliveIdle = 10;  // whole seconds, as TCP takes them
        int keepAliveInterval = 5;
        int keepAliveProbes = 3;
    };

    static constexpr std::size_t readSize = 4096;
    static constexpr std::size_t bufferCap = 8192;

    PTZClient(std::string name, std::string host);
    PTZClient(std::string name, std::string host, Timing timing);
    ~PTZClient() override;
    PTZClient(const PTZClient&) = delete;
    PTZClient& operator=(const PTZClient&) = delete;

    const std::string name;
    const std::string host;

    std::function<void(const std::string& kind, const std::string& text)> onEvent;
    std::function<void()> onState;

    Snapshot snapshot() const {
        std::lock_guard l(snapLock_);
        return snap_;
    }

    // Decided at once on the caller's thread; "sent" means handed to the
    // client's queue, the camera's answer comes later.
    virtual SendOutcome recallPreset(std::int64_t preset);
    virtual SendOutcome storePreset(std::int64_t preset);
    virtual SendOutcome goHome();

    // Queues the first connect. Called once, right after the callbacks are
    // set: they are read on the client's queue from then on.
    void start();

    void supervise() override;
    void shutdown() override;
    void haltForQuit() override;

    // The published connection state (the device-client answers read it).
    State state() const { return snapshot().state; }

protected:
    struct Inert {};
    PTZClient(std::string name, std::string host, Inert);

private:
    using Bytes = std::vector<std::uint8_t>;
    void post(std::function<void(PTZClient&)> work);
    SendOutcome queueFrame(Bytes frame, std::string label, std::string what);
    void connect();
    void tearDown();
    void scheduleRetry();
    void connectionUp(std::uint64_t serial);
    void connectionEnded(std::uint64_t serial);
    void readable(std::uint64_t serial);
    void handle(const Bytes& frame);
    bool send(const Bytes& frame, const std::string& label);
    void sendCommand(const Bytes& frame, const std::string& label, const std::string& what);
    void commandOverdue(std::uint64_t serial, std::uint64_t id);
    void askPower();
    void armPoll();
    void silent();
    void failSaying(const std::string& fault);
    void neverConfirmed(const std::string& what, const std::string& why);
    void gateExpired();
    bool connectedNow() const;
    template <class F>
    void edit(F&& change) {
        std::lock_guard l(snapLock_);
        change(snap_);
    }
    void event(const std::string& kind, const std::string& text) const;
    void stateChanged() const;
    std::string notConnected() const { return "PTZ camera '" + name + "' not connected — nothing sent"; }
    std::string notAnswering() const { return "ptz '" + name + "': not answering at " + host; }

    mutable std::mutex snapLock_;
    Snapshot snap_;

    const Timing timing_;
    platform::QueuePtr queue_;

    Bytes buffer_;
    double retryDelay_;
    FaultOnce faults_;
    std::optional<platform::MonoTime> lastAttempt_;
    std::optional<platform::MonoTime> lastFailure_;  // when the last connection failed or dropped
    std::optional<platform::MonoTime> lastHeard_;    // when bytes last arrived
    bool retryPending_ = false;
    bool stopped_ = false;
    bool announced_ = false;
    QTcpSocket* conn_ = nullptr;
    bool tcpUp_ = false;
    std::uint64_t serial_ = 0;
    std::uint64_t retryGeneration_ = 0;
    std::uint64_t gateGeneration_ = 0;  // the power-answer gate of the current connection
    PTZAwaited awaited_;                // commands of the current connection awaiting an answer
    std::uint64_t inquiry_ = 0;         // the power inquiry awaiting an answer; 0 when none
    std::uint64_t inquiries_ = 0;
    std::uint64_t pollGeneration_ = 0;
};
