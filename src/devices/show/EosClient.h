#pragma once
// The live connection to one ETC Eos console over OSC on TCP. It only
// listens: once per connection it asks the console for its software version,
// pings it every 10 s, and hands every cue event the console reports to
// onCue. It never commands the console: the only messages it can send are
// the version request and the ping, and any other address is refused where
// it would be sent.
//
// The framing is fixed by the port (a 4-byte length on the length-prefixed
// port, SLIP on every other), never detected. The client counts as
// connected only once the console has sent a message under "/eos/out/".
// TCP keep-alive watches the link; a console that once answered a ping and
// then falls silent is dropped and reconnected.
//
// Every failure that ends a connection is said once while it lasts (one
// FAULT row, however many retries fail the same way) and its end once, as
// "resolved: …", when the console answers again. The wait between attempts
// doubles up to its cap and falls back to its base only when the console
// has answered, so a console that accepts and then closes or babbles is not
// hammered every few seconds.
//
// Socket work, timers and state live on the client's own serial queue
// ("parlane.eos.<name>"); the snapshot is published under a lock and read
// from any thread; callbacks are called on the queue.
#include "net/DeviceClient.h"
#include "devices/show/EosCue.h"
#include "net/ConnectDeadline.h"
#include "net/FaultOnce.h"
#include "net/OSCStreamFramer.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class QTcpSocket;

class EosClient : public DeviceClientOf<EosClient>, public std::enable_shared_from_this<EosClient> {
public:
    // The client's times, together so tests can shorten them (seconds).
    struct Timing {
        double pingEvery = 10;
        double silenceLimit = 35;      // after a first pong, this long without one drops the link
        double supervisionGrace = 60;
        double retryBase = 3;          // the first wait before reconnecting; doubles up to retryCap
        double retryCap = 30;
        double connectDeadline = ConnectDeadline::seconds;  // a connection not up by then is given up
        double lookupRetry = 0.5;      // a host name still being looked up is tried again this soon
        // TCP keep-alive: idle time before the first probe, time between
        // probes, and probes unanswered before the link counts as gone.
        int keepAliveIdle = 10;
        int keepAliveInterval = 5;
        int keepAliveCount = 3;
    };

    enum class State { connecting, connected, failed };
    static std::string_view rawValue(State state);

    struct Snapshot {
        State state = State::connecting;
        std::optional<std::string> version;    // the console's software version
        std::optional<std::string> activeCue;  // the console's active-cue text
        std::optional<std::string> lastCue;    // the last fired cue: list/cue and “label”
    };

    struct Callbacks {
        std::function<void(const std::string& kind, const std::string& text)> onEvent;
        std::function<void()> onState;
        std::function<void(const EosCue::Event& event)> onCue;
    };

    // Bundles nested deeper than this are dropped with all they hold.
    static constexpr int maxBundleDepth = 7;
    // The most of the console's stream the client holds at once: what a
    // console sends beyond it waits in the network until it is read.
    static constexpr std::int64_t receiveSize = 16384;

    // Queues the first connect and returns at once.
    static std::shared_ptr<EosClient> start(std::string name, std::string host, Timing timing, Callbacks callbacks);
    ~EosClient() override;
    EosClient(const EosClient&) = delete;
    EosClient& operator=(const EosClient&) = delete;

    const std::string name;
    const std::string host;

    Snapshot snapshot() const;
    // The 10-second supervision tick: restarts a client whose retries stopped.
    // Virtual so that a test can stand in for a console.
    void supervise() override;
    // Stops for good.
    void shutdown() override;
    void haltForQuit() override;

    // The published connection state (the device-client answers read it).
    State state() const { return snapshot().state; }
    // Queues one message to the console; only the two questions in
    // EosCue::allowedOutbound ever go out, anything else is refused and
    // said. The client asks its own questions through here.
    void ask(std::string address);

    // One packet as the console sent it, at a bundle depth: what the
    // receive loop does with each packet it cuts. On the client's queue, or
    // in a test on a client that was never started.
    void handlePacket(std::span<const std::uint8_t> packet, int depth);
    // A client that starts nothing, for a test of the packet handler alone.
    static std::shared_ptr<EosClient> unstarted(std::string name, std::string host, Callbacks callbacks);

protected:
    // A stand-in's client: no queue, and it connects to nothing.
    struct Inert {};
    EosClient(std::string name, std::string host, Inert) : EosClient(std::move(name), std::move(host), Timing{}, {}) {}

private:
    EosClient(std::string name, std::string host, Timing timing, Callbacks callbacks);

    template <typename F>
    void onQueue(F work);
    void event(const std::string& kind, const std::string& text);
    template <typename F>
    void publish(F change);

    void connect();
    void dropConnection();
    void ready();
    void sendAddress(std::string_view address);
    void receive();
    void handleMessage(std::span<const std::uint8_t> packet);
    void announce();
    void pingTick();
    void connectionFault(const std::string& kind, const std::string& text);
    void scheduleRetry();
    void doSupervise();
    // A connection is known by its serial number, never by its address: a
    // socket freed with deleteLater may be re-used at the same address by
    // the next attempt, and a late report of the old one must not touch it.
    bool isCurrent(std::uint64_t serial) const { return conn_ && serial == connSerial_; }

    Timing timing_;
    Callbacks callbacks_;

    mutable std::mutex snapLock_;
    Snapshot snap_;

    platform::QueuePtr queue_;
    // Queue-only from here on.
    QTcpSocket* conn_ = nullptr;
    std::uint64_t connSerial_ = 0;  // raised for every new connection
    OSCStreamFramer framer_{OSCStreamFramer::Mode::slip};
    OSCStreamFramer::Framing framing_ = OSCStreamFramer::Slip{};
    double retryDelay_ = 3;
    FaultOnce faults_;
    std::unique_ptr<platform::TimerSource> pingTimer_;
    platform::MonoTime lastAttempt_ = platform::distantPastMono();
    std::uint64_t retryGeneration_ = 0;
    bool retryPending_ = false;  // a retry is waiting its turn: supervision leaves it be
    std::optional<platform::MonoTime> lastPong_;
    bool pingsAnswered_ = false;
    bool announced_ = false;
    bool stopped_ = false;
};
