#pragma once
// The live connection to one Blackmagic HyperDeck recorder over its TCP text
// protocol (port 9993 unless the host names another; lines ended by CR LF).
// It subscribes to transport and slot notifications, asks the transport and
// slot state again every 10 s, folds what it hears into a snapshot (link
// state, model, transport, timecode, slot, clip, recording time left and
// status of the current slot, the last error reply), reports the deck's
// events, and passes command lines from cue steps to the deck.
//
// Like every device client it owns a serial queue ("parlane.hdk.<name>") on
// which its socket, timers and working state live; readers on other threads
// copy the published snapshot under its lock. Callbacks run on the client's
// queue. The first connect is queued by start(), called once the callbacks
// are set. Work it hands to the queue and to Qt holds it weakly, so make it
// with std::make_shared.
//
// The deck answers every line it is sent, in order: a "1xx" error or a
// "2xx" success (a line, or a block for a question); "5xx" blocks are its
// own notifications. The client pairs each answer with the oldest line
// still awaiting one, so a cue's command that the deck refused, never
// answered, or that went down with its connection gets a row naming it.
//
// A failure (refused, not answering, dropped, turned away, silent) is a
// row when it begins, and every later failure of the same outage a line of
// the session log ("fault-log"); "resolved: " is said once when the deck
// answers again: ready (its connection info) and answering a line sent on
// that connection, so a deck that greets and then turns every connection
// away stays one outage. Until then the retry waits double up to their
// cap, whatever the connection did in between.
//
// command(), snapshot() and supervise() are virtual so that a test can stand
// in for a deck; such a stand-in uses the Inert constructor, which makes no
// queue and connects to nothing.
#include "net/DeviceClient.h"
#include "net/FaultOnce.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include "devices/video/HyperDeckDrain.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QTcpSocket;

class HyperDeckClient : public DeviceClientOf<HyperDeckClient>, public std::enable_shared_from_this<HyperDeckClient> {
public:
    enum class State { connecting, connected, failed };
    static const char* rawValue(State state);

    // What the client last read of the deck. `model`, `transport`,
    // `timecode`, `slot` and `clip` stay across reconnects; the rest is
    // cleared whenever a connection comes up.
    struct Snapshot {
        using State = HyperDeckClient::State;
        State state = State::connecting;
        std::string model;
        std::string transport = "-";  // the deck's own word: "record", "play", "preview", "stopped", ...
        std::string timecode = "-";
        std::string slot = "-";
        std::string clip = "-";
        std::optional<std::int64_t> recordingTime;  // seconds left on the current slot
        std::optional<std::string> slotStatus;      // of the current slot
        std::optional<std::string> fault;           // the last error reply line
        // The TCP connection is up. `state` stays `connecting` until the
        // deck sends its connection info, so a deck up but not ready reads
        // `connecting` with this set.
        bool linkUp = false;
    };

    // The client's times in seconds; tests shorten them.
    struct Timing {
        double retryBase = 3.0;
        double retryCap = 30.0;
        double connectDeadline = 10.0;
        double supervisionGrace = 60.0;
        double pollEvery = 10.0;   // transport and slot asked again
        double silence = 25.0;     // nothing heard for longer at a poll: the deck is gone
        double lookupRetry = 0.5;  // the wait while a host name's first lookup runs
        double answerWithin = 5.0; // a cue's command unanswered this long is said as never confirmed
    };

    static constexpr std::uint16_t defaultPort = 9993;
    static constexpr std::size_t readSize = 16384;
    // Slot ids kept, at most: a deck's own numbers cannot make the state grow.
    static constexpr std::size_t maxSlots = 64;
    // Lines sent and not yet answered, at most: a deck that stops answering
    // cannot make the list grow.
    static constexpr std::size_t maxAwaiting = 64;

    HyperDeckClient(std::string name, std::string host);
    HyperDeckClient(std::string name, std::string host, Timing timing);
    ~HyperDeckClient() override;
    HyperDeckClient(const HyperDeckClient&) = delete;
    HyperDeckClient& operator=(const HyperDeckClient&) = delete;

    const std::string name;
    const std::string host;  // as the show writes it, "address" or "address:port"

    // Set right after making the client; called on the client's queue.
    std::function<void(const std::string& kind, const std::string& text)> onEvent;
    std::function<void()> onState;

    // A copy of the published state; any thread.
    virtual Snapshot snapshot() const {
        std::lock_guard l(snapLock_);
        return snap_;
    }

    // One protocol line, without its line end. Decided at once on the
    // caller's thread: nothing when the line was queued for sending, else
    // why not ("<name> not connected", or "<name> not ready — …" while the
    // connection is up but the deck has not said it is ready). What became of a queued line is said later when it was not
    // what was hoped: refused by the deck, never answered, never sent.
    virtual std::optional<std::string> command(const std::string& line);

    // The 10-second tick's check: restarts a client whose retries stopped,
    // or whose deck took the connection but never said it was ready.
    // Queues the first connect. Called once, right after the callbacks are
    // set: they are read on the client's queue from then on.
    void start();

    void supervise() override;
    // Stops the client for good; commands are refused from then on.
    void shutdown() override;
    void haltForQuit() override;

    // The published connection state (the device-client answers read it).
    State state() const { return snapshot().state; }

protected:
    // A stand-in's client: no queue, no connection; supervise() and
    // shutdown() do nothing and commands are refused as not connected.
    struct Inert {};
    HyperDeckClient(std::string name, std::string host, Inert);

private:
    // A line sent on the current connection and not answered yet.
    struct Awaited {
        std::uint64_t id;
        std::string line;
        bool fromCue;
        bool overdueSaid = false;
    };

    void post(std::function<void(HyperDeckClient&)> work);
    void connect();
    void tearDown();
    void scheduleRetry();
    void connectionUp(std::uint64_t serial);
    void connectionEnded(std::uint64_t serial);
    void readable(std::uint64_t serial);
    void handleBlock(const std::string& text);
    void handleLine(const std::string& line);
    // `fromCue`: a command() line, whose fate the operator is told.
    void sendLine(const std::string& line, bool fromCue = false);
    std::optional<Awaited> answerTo(std::optional<int> code);
    void answerOverdue(std::uint64_t id);
    // A line of this connection answered: the deck's return, once ready.
    void answered();
    void forgetAwaited();
    void failure(const std::string& fault);
    std::string deckWord() const;
    void poll();
    void failed(const std::string& error);
    void setState(State s);
    template <class F>
    void edit(F&& change) {
        std::lock_guard l(snapLock_);
        change(snap_);
    }
    void event(const std::string& kind, const std::string& text) const;
    void stateChanged() const;

    mutable std::mutex snapLock_;
    Snapshot snap_;  // written on the queue under the lock

    const Timing timing_;
    platform::QueuePtr queue_;

    // Working state, on the queue only.
    struct SlotEntry {
        std::optional<std::string> status;
        std::optional<std::int64_t> time;
    };
    std::map<std::string, SlotEntry> slots_;
    std::deque<Awaited> awaiting_;
    std::uint64_t nextAwaitedId_ = 0;
    std::optional<std::string> loggedTransport_;
    std::optional<std::string> refusedSaid_;
    bool announced_ = false;  // this connection's deck has been said to be back
    // What the deck's connection info says of it, said when it answers.
    std::optional<std::string> greeting_;
    bool stopped_ = false;
    platform::MonoTime lastReceived_ = platform::distantPastMono();
    std::optional<platform::MonoTime> lastAttempt_;
    std::optional<platform::MonoTime> lastGiveUp_;  // when a connection or attempt was last given up
    bool retryPending_ = false;
    double retryDelay_;
    FaultOnce faults_;
    QTcpSocket* conn_ = nullptr;
    bool tcpUp_ = false;
    platform::MonoTime tcpUpAt_ = platform::distantPastMono();  // when the current connection came up
    std::uint64_t serial_ = 0;
    std::uint64_t retryGeneration_ = 0;
    HyperDeckDrain::Cutter cutter_;
    std::unique_ptr<platform::TimerSource> pollTimer_;
};
