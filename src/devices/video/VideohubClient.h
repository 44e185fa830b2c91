#pragma once
// The live connection to one Blackmagic Videohub router over its TCP text
// protocol (port 9990 unless the host names another). It learns the router's
// name, port counts, labels, locks and routing from the dump the router sends
// when a client connects and from its updates, publishes them in a snapshot,
// sends route commands (skipping routes already in place, refusing outputs
// another client has locked), watches each commanded route until the router
// confirms it, and reports every route change, marked external when this
// program did not command it. A route it gave up on as never confirmed is
// remembered a while per output: the hub may still carry it out (the bytes
// may sit in its receive queue), and when it does, the change is reported
// as this program's own route taking effect late, not as another client's.
//
// Like every device client it owns a serial queue ("parlane.videohub", the
// same label for every hub) on which its socket, timers and working state
// live; readers on other threads copy the published snapshot under its lock.
// Callbacks run on the client's queue, except the note on routes already in
// place, which route() says on the caller's thread. A client starts
// `disabled` and connects to nothing until configure(); configure() with
// enabled false stops it. Work it hands to the queue and to Qt holds it
// weakly, so make it with std::make_shared.
//
// The route commands are virtual so that a test can stand in for a router;
// such a stand-in uses the Inert constructor, which makes no queue and
// connects to nothing.
#include "net/DeviceClient.h"
#include "net/ConnectDeadline.h"
#include "net/FaultOnce.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include "devices/video/VideohubBlocks.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTcpSocket;

class VideohubClient : public DeviceClientOf<VideohubClient>, public std::enable_shared_from_this<VideohubClient> {
public:
    enum class State { disabled, connecting, connected, failed };
    // The state's name, shown in status cells.
    static const char* rawValue(State state);

    // The published state; router numbers counted from 0 as keys and values
    // (readers add 1 to show them).
    struct Snapshot {
        State state = State::disabled;
        std::string deviceName;
        std::int64_t outputs = 0;  // port counts from the device block, 0 until known
        std::int64_t inputs = 0;
        std::map<std::int64_t, std::string> inputLabels;
        std::map<std::int64_t, std::string> outputLabels;
        std::map<std::int64_t, std::string> locks;     // lock letter per output; "L": another client's
        std::map<std::int64_t, std::int64_t> routing;  // output → input
        std::string protocolVersion;
    };

    // (output, input), both counted from 1.
    using Route = std::pair<std::int64_t, std::int64_t>;

    // The client's times in seconds; tests shorten them.
    struct Timing {
        double retryBase = 3.0;         // first wait after a failure; doubles up to retryCap
        double retryCap = 30.0;
        double connectDeadline = ConnectDeadline::seconds;  // a connection not up by then is given up
        double supervisionGrace = 60.0; // supervision restarts a client idle this long
        double pingEvery = 10.0;
        double silence = 25.0;          // nothing heard for longer: the router is gone; no status
                                        // dump this long after the connection opened: not a router
        double routeExpiry = 5.0;       // a commanded route unconfirmed this long is reported
        double givenUpMemory = 300.0;   // a route reported unconfirmed is recognised this long after
        double lookupRetry = 0.5;       // the wait while a host name's first lookup runs
    };

    static constexpr std::uint16_t defaultPort = 9990;
    // Router ports from this number up are not kept: no router has that
    // many, and a hub's own numbers cannot make the state grow past it.
    // Routes are kept only for the ports the hub declared, when it did.
    static constexpr std::int64_t portLimit = 1024;
    // Descriptions of sent messages awaiting an answer, at most.
    static constexpr std::size_t maxAwaiting = 64;
    static constexpr std::size_t readSize = 65536;

    explicit VideohubClient(std::string name);
    VideohubClient(std::string name, Timing timing);
    ~VideohubClient() override;
    VideohubClient(const VideohubClient&) = delete;
    VideohubClient& operator=(const VideohubClient&) = delete;

    const std::string name;

    // Set right after making the client, before configure(); called on the
    // client's queue (see above).
    std::function<void(const std::string& text)> onLog;
    std::function<void(const std::string& kind, const std::string& text)> onEvent;
    // A route changed (output and input counted from 1): external when this
    // program did not command it; `late` is set, to the seconds since it
    // was sent, when it is a route of this program's that was reported as
    // never confirmed and has now taken effect.
    using RouteChange =
        std::function<void(std::int64_t output, std::int64_t input, bool external, std::optional<double> late)>;
    RouteChange onRouteChange;
    std::function<void()> onState;

    // Starts, moves or stops the client: enabled with a host connects to it
    // ("host" or "host:port"); disabled or without a host it disconnects
    // and stays `disabled`. Returns at once.
    void configure(const std::string& host, bool enabled);
    // The 10-second tick's check: restarts a client whose retries stopped.
    // Virtual so that a test can record the tick's calls.
    void supervise() override;
    // Disconnects for good: the same as configure("", false).
    void shutdown() override;
    void haltForQuit() override;

    // The hub's host is the one it was last configured to reach.
    std::string clientHost() const override { return configuredHost(); }

    // A copy of the published state; any thread.
    Snapshot snapshot() const {
        std::lock_guard l(snapLock_);
        return snap_;
    }
    // The published connection state alone; any thread.
    State state() const {
        std::lock_guard l(snapLock_);
        return snap_.state;
    }

    // The routes in list order, as one block. Decided at once on the
    // caller's thread: nothing when the routes were queued for sending, else
    // the refusal or the note that they are all in place.
    virtual std::optional<std::string> route(const std::vector<Route>& routes);
    std::optional<std::string> route(std::int64_t output, std::int64_t input) { return route({{output, input}}); }

    // "out 2 ← in 5, out 3 ← in 1": routes as the texts write them.
    static std::string pairsText(const std::vector<Route>& routes);

protected:
    // A stand-in's client: no queue, no connection; configure() and
    // supervise() do nothing.
    struct Inert {};
    VideohubClient(std::string name, Inert);

    // Replaces the published state; a test's stand-in router publishes its own.
    void publish(Snapshot s) {
        std::lock_guard l(snapLock_);
        snap_ = std::move(s);
    }

private:
    struct Commanded {
        std::int64_t input;  // counted from 0
        platform::MonoTime at;
        bool written = false;  // went out on the connection
    };
    // A route reported as never confirmed, which the hub may still carry out.
    struct GivenUp {
        std::int64_t input;  // counted from 0
        platform::MonoTime sent;
        platform::MonoTime givenUp;
    };

    void post(std::function<void(VideohubClient&)> work);
    void doConfigure(const std::string& host, bool enabled);
    std::string configuredHost() const {
        std::lock_guard l(snapLock_);
        return configuredHost_;
    }
    void doSupervise();
    void reconnect();
    void tearDown();
    void scheduleRetry();
    void failure(const std::string& text);
    void forget();
    void connectionUp(std::uint64_t serial);
    void connectionEnded(std::uint64_t serial, bool readError);
    void readable(std::uint64_t serial);
    void handle(const VideohubBlocks::Block& block);
    void deviceBlock(const VideohubBlocks::Block& block);
    void routingBlock(const VideohubBlocks::Block& block);
    // Whether the message went out on the connection.
    bool sendRaw(const std::string& bytes, const std::string& describe);
    // The ports of one side the hub's routes are kept for: those it
    // declared, when it did, never from portLimit up.
    std::int64_t routePorts(std::int64_t declared) const;
    void giveUp(std::int64_t output, const Commanded& c, platform::MonoTime now);
    // The seconds since a given-up route on this output to this input was
    // sent, when one is remembered; it is forgotten then.
    std::optional<double> tookEffectLate(std::int64_t output, std::int64_t input, platform::MonoTime now);
    void pingTick();
    void setState(State s);
    template <class F> void edit(F&& change) {
        std::lock_guard l(snapLock_);
        change(snap_);
    }
    void log(const std::string& text) const;
    void event(const std::string& kind, const std::string& text) const;
    void stateChanged() const;

    mutable std::mutex snapLock_;
    Snapshot snap_;  // written on the queue under the lock; the queue reads it freely
    std::string configuredHost_;  // the host configure() was last given to reach, under the lock

    const Timing timing_;
    platform::QueuePtr queue_;

    // Working state, on the queue only.
    std::string host_;
    std::map<std::int64_t, std::vector<Commanded>> commanded_;
    std::map<std::int64_t, GivenUp> givenUp_;  // by output, the latest; kept across connections
    std::string versionSaid_;                  // the protocol version last said
    bool pingAckSaid_ = false;
    platform::MonoTime lastReceived_ = platform::distantPastMono();
    std::optional<platform::MonoTime> lastAttempt_;
    std::optional<platform::MonoTime> lastFailure_;  // when the link last failed: a drop, a refusal, a silence
    platform::MonoTime tcpUpAt_ = platform::distantPastMono();
    bool retryPending_ = false;  // a retry waits its turn: supervision leaves the client to it
    double retryDelay_;
    FaultOnce faults_;
    bool sawDeviceBlock_ = false;
    QTcpSocket* conn_ = nullptr;
    bool tcpUp_ = false;
    std::uint64_t serial_ = 0;  // the current connection attempt; stale reports carry an older one
    std::uint64_t retryGeneration_ = 0;
    VideohubBlocks::Cutter cutter_;
    std::unique_ptr<platform::TimerSource> pingTimer_;
    std::deque<std::string> awaitingAck_;
};
