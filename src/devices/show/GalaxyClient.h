#pragma once
// The live connection to one Meyer Sound GALAXY processor over its ASCII
// control protocol on TCP (lines ended by a line feed). A cue's steps set a
// control ("<path>=<value>") or recall a snapshot; 0.4 s later the client
// asks the control back and reports whether the processor confirmed the
// value, reported another one, or did not answer by 2.4 s. It pings every 10
// s, reconnects after 35 s of silence, and shows every other line.
//
// The host is dialled as written and the port is the definition's own. The
// processor counts as connected as soon as TCP is up.
//
// Like every device client it owns a serial queue ("parlane.galaxy.<name>")
// on which its socket, timers and checks live; the state is published under a
// lock. Callbacks run on the client's queue. The first connect is queued by
// the constructor. Work it hands to the queue and to Qt holds it weakly, so
// make it with std::make_shared.
//
// The commands and supervise() are virtual so that a test can stand in for a
// processor; such a stand-in uses the Inert constructor, which makes no queue
// and connects to nothing.
#include "net/DeviceClient.h"
#include "model/GalaxyDevice.h"
#include "net/FaultOnce.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include "devices/show/GalaxyLines.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QTcpSocket;

class GalaxyClient : public DeviceClientOf<GalaxyClient>, public std::enable_shared_from_this<GalaxyClient> {
public:
    enum class State { connecting, connected, failed };
    static const char* rawValue(State state);

    // The client's times in seconds; tests shorten them.
    struct Timing {
        double retryBase = 3.0;
        double retryCap = 30.0;
        double connectDeadline = 10.0;
        double supervisionGrace = 60.0;
        double pingEvery = 10.0;
        double silence = 35.0;
        double queryAfter = 0.4;     // a set or recall is asked back this long after it
        double confirmWithin = 2.4;  // ... and reported unconfirmed this long after it
        double lookupRetry = 0.5;
    };

    static constexpr std::size_t readSize = 65536;
    // The control the processor's active snapshot number is read back from.
    static constexpr const char* activeSnapshotPath = "/project/snapshot/active/id";

    explicit GalaxyClient(GalaxyDevice device);
    GalaxyClient(GalaxyDevice device, Timing timing);
    ~GalaxyClient() override;
    GalaxyClient(const GalaxyClient&) = delete;
    GalaxyClient& operator=(const GalaxyClient&) = delete;

    const GalaxyDevice device;
    const std::string& name = device.name;
    const std::string& host = device.host;
    const std::uint16_t port = device.port;

    // Set right after making the client; called on the client's queue.
    std::function<void(const std::string& text)> onLog;
    std::function<void(const std::string& kind, const std::string& text)> onEvent;
    std::function<void()> onState;

    State state() const {
        std::lock_guard l(stateLock_);
        return state_;
    }

    // Decided at once on the caller's thread: nothing when the command and
    // its read-back were queued, else why not.
    virtual std::optional<std::string> setControl(const std::string& path, const std::string& value);
    virtual std::optional<std::string> recall(std::int64_t snapshot, std::optional<std::int64_t> exclusion);

    // Queues the first connect. Called once, right after the callbacks are
    // set: they are read on the client's queue from then on.
    void start();

    void supervise() override;
    void shutdown() override;
    void haltForQuit() override;


protected:
    struct Inert {};
    GalaxyClient(GalaxyDevice device, Inert);

private:
    struct Check {
        std::optional<std::string> expect;
        std::string what;
        platform::MonoTime at;
        std::uint64_t token = 0;  // the command that made it
    };

    void post(std::function<void(GalaxyClient&)> work);
    void connect();
    void tearDown();
    void scheduleRetry();
    void failure(const std::string& kind, const std::string& text);
    void connectionUp(std::uint64_t serial);
    void connectionEnded(std::uint64_t serial);
    void readable(std::uint64_t serial);
    bool matchVerify(const std::string& line);
    void sendLine(const std::string& line);
    void startCheck(const std::string& path, std::optional<std::string> expect, const std::string& what);
    void pingTick();
    void setState(State s);
    void log(const std::string& text) const;
    void event(const std::string& kind, const std::string& text) const;
    void stateChanged() const;
    std::optional<std::string> refusal() const;

    mutable std::mutex stateLock_;
    State state_ = State::connecting;

    const Timing timing_;
    platform::QueuePtr queue_;

    platform::MonoTime lastReceived_ = platform::distantPastMono();
    double retryDelay_;
    FaultOnce faults_;
    std::optional<platform::MonoTime> lastAttempt_;
    std::optional<platform::MonoTime> lastFailure_;  // when the link last failed
    bool retryPending_ = false;                      // a retry waits its turn: supervision leaves the client to it
    bool stopped_ = false;
    QTcpSocket* conn_ = nullptr;
    bool tcpUp_ = false;
    bool answered_ = false;  // the processor has answered on this connection (a ping, a control)
    std::uint64_t serial_ = 0;
    std::uint64_t retryGeneration_ = 0;
    std::uint64_t checkTokens_ = 0;
    GalaxyLines::Cutter cutter_;
    std::unique_ptr<platform::TimerSource> pingTimer_;
    std::map<std::string, Check> pendingVerify_;
};
