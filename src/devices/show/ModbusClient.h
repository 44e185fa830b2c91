#pragma once
// The live client of one GPIO box on Modbus TCP: it polls the box's inputs
// many times a second, debounces each input on its own, reports settled
// changes and the first complete read of every connection, reads the relays
// back every tenth poll and after each confirmed write, and switches relays
// for the cue actions. One request is in flight at a time; relay writes go
// ahead of polls, and a write the box never answered is reported, never lost
// in silence. Whatever off the client owes (the end of a pulse, an off the
// box never answered) is sent as soon as the box answers again; a client
// that ends sends those offs first (its pulses end early), and what it could
// not send goes to the client that replaces it for the same box, or is said
// plainly as a relay that may be left on and handed to its creator
// (onLeftOn), which keeps it for the next client of the same box.
//
// All socket work, timers and state live on the client's own serial queue
// ("parlane.modbus.<name>"); the snapshot is published under a lock and read
// from any thread. Callbacks are called on that queue: whoever installs them
// hops to the main thread before touching rows or views.
//
// The relay commands and snapshot() are virtual so that a test can stand in
// for a box: the two-argument constructor makes a client that starts
// nothing (no queue, no connection) and refuses every relay command as not
// connected. start() makes the live one. Relays count from 1.
#include "net/DeviceClient.h"
#include "devices/show/Modbus.h"
#include "net/ConnectDeadline.h"
#include "net/FaultOnce.h"
#include "net/SendOutcome.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTcpSocket;

class ModbusClient : public DeviceClientOf<ModbusClient>, public std::enable_shared_from_this<ModbusClient> {
public:
    // How a toggle is made: waveshare boxes invert a relay themselves on the
    // value 0x5500; a standard box is written the opposite of the relay's
    // last read state, so its toggle waits for the first relay read.
    enum class Profile { waveshare, standard };

    // The client's times in seconds, together so tests can shorten them.
    struct Timing {
        double replyTimeout = 1;       // a request unanswered this long ends the connection
        double answerGrace = 5;        // a new connection must answer a read within this
        double supervisionGrace = 60;  // supervision restarts a client with no attempt or drop this long
        double retryBase = 3;          // the first wait before reconnecting; doubles up to retryCap
                                       // while the box fails, back to this once it answers
        double retryCap = 30;
        double connectDeadline = ConnectDeadline::seconds;  // a connection not up by then is given up
        double lookupRetry = 0.5;      // a host name still being looked up is tried again this soon
        double endGrace = 1;           // an ending client waits this long for the box to confirm its offs
    };

    struct Options {
        std::uint8_t unit = 1;
        int inputs = 8;               // clamped to 1 … Modbus::maxReadBits
        int relays = 8;               // clamped the same way
        Profile profile = Profile::waveshare;
        double pollMs = 25;           // raised to at least 10
        std::vector<double> debounceMs;  // per input, 0-based; below 0 counts as 0
        Timing timing;
    };

    struct Snapshot {
        enum class State { connecting, connected, failed };
        State state = State::connecting;
        // Debounced inputs after the latest good input read, input 1 first;
        // none from each connect attempt until that read, and after a drop.
        std::optional<std::vector<bool>> inputs;
        // Relay states of the latest relay read, relay 1 first; none until
        // the first, and kept across drops.
        std::optional<std::vector<bool>> relays;
        // The label and reason of the last request the box refused; cleared
        // when the box becomes connected.
        std::optional<std::string> lastRefusal;
    };
    using State = Snapshot::State;
    static std::string_view rawValue(State state);

    struct Callbacks {
        std::function<void(const std::string& kind, const std::string& text)> onEvent;
        std::function<void()> onState;
        // A settled input change: 0-based input, closed, when it was first seen.
        std::function<void(int index, bool closed, platform::MonoTime at)> onInput;
        // The first complete input read after a connection.
        std::function<void(const std::vector<bool>& inputs)> onBaseline;
        // Relays (0-based) whose off the client could neither send nor hand
        // on as it ended, each already said as maybe left on: the box's
        // next client owes them.
        std::function<void(const std::set<int>& relays)> onLeftOn;
    };

    // The pulse times a document may ask for are held to this (24 h): the
    // off is measured on the monotonic clock, whose arithmetic a larger
    // figure would overflow.
    static constexpr std::int64_t maxPulseMs = 24LL * 60 * 60 * 1000;
    // Relays are read on every tenth poll of the client's life.
    static constexpr std::int64_t relayReadEvery = 10;

    // The live client: queues the first connect and returns at once.
    static std::shared_ptr<ModbusClient> start(std::string name, std::string host, Options options,
                                               Callbacks callbacks);
    // A client that starts nothing, for stand-ins of a box.
    ModbusClient(std::string name, std::string host);
    ~ModbusClient() override;
    ModbusClient(const ModbusClient&) = delete;
    ModbusClient& operator=(const ModbusClient&) = delete;

    const std::string name;
    const std::string host;

    virtual Snapshot snapshot() const;

    // Called from the action queue; answered at once against the snapshot.
    virtual SendOutcome setRelay(std::int64_t relay, bool on);
    virtual SendOutcome toggleRelay(std::int64_t relay);
    virtual SendOutcome pulseRelay(std::int64_t relay, std::int64_t ms);

    // Debounce times in ms, one per input; inputs already pending keep
    // waiting under the new time.
    void setDebounce(const std::vector<double>& ms);
    // The 10-second supervision tick: restarts a client whose retries stopped
    // (none pending, and no attempt or drop for supervisionGrace).
    void supervise() override;
    // Why a client ends: the words that finish "Parlane could not switch it
    // off before …" when an off it owes cannot be sent.
    enum class Ending { removed, suspended, readdressed, showReplaced, networkOff, quitting };
    static std::string_view endingWords(Ending why);
    // Stops for good: no connection is made again. The offs the client owes
    // (pulses still running or whose off the box has not confirmed, offs
    // owed since the box was away) are sent first while the box answers,
    // waiting up to endGrace for its answer; every other write still queued
    // is dropped. Those it cannot send go to `successor`, a client for the
    // same box, or are said as a fault row each. `done` is called on the
    // client's queue once it has ended, also when an end was asked already
    // (once that one is over). The client keeps itself until then; returns
    // at once.
    void end(Ending why, std::weak_ptr<ModbusClient> successor = {}, std::function<void()> done = {});
    // As end(), removed.
    void shutdown() override;
    // As end(), quitting.
    void haltForQuit() override;
    // Offs another client for the same box could not send: owed by this one
    // from now on, and sent as soon as the box answers; a relay this client
    // was told to switch since keeps that newer word. An ending client sends
    // them with its own offs, an ended one says them as maybe left on.
    void takeOwed(const std::set<int>& relays);

    // The published connection state (the device-client answers read it).
    State state() const { return snapshot().state; }

private:
    struct Request {
        Modbus::Bytes pdu;
        std::string label;
        bool owed = false;  // an off the client owes since the box was away
        std::optional<std::int64_t> endsPulse = std::nullopt;  // the off that ends the pulse of this mark
    };
    struct InFlight {
        std::uint16_t tx = 0;
        Modbus::Bytes pdu;
        std::string label;
        platform::MonoTime sent;
        bool owed = false;
        std::optional<std::int64_t> endsPulse = std::nullopt;
    };
    struct Pending {
        bool state = false;
        platform::MonoTime since;
    };
    // An end under way: the offs sent and not yet confirmed.
    struct EndingNow {
        Ending why;
        std::weak_ptr<ModbusClient> successor;
        std::vector<std::function<void()>> done;  // the end's own, then those asked after it
        std::set<int> unconfirmed;  // 0-based
        std::shared_ptr<ModbusClient> hold;
    };

    ModbusClient(std::string name, std::string host, const Options& options, Callbacks callbacks);

    template <typename F>
    void onQueue(F work);
    void event(const std::string& kind, const std::string& text);
    void stateChanged();
    template <typename F>
    void publish(F change);
    std::optional<std::string> refusal(std::int64_t relay) const;
    void enqueue(Modbus::Bytes pdu, std::string label, int relay);

    void connect();
    void teardown();
    void dropConnection();
    void ready();
    void ask();
    void sendNext();
    void send(const Request& request);
    void startPolling();
    void tick();
    void receive();
    void handle(const Modbus::Reply& reply, platform::MonoTime arrived);
    void becameConnected();
    void answered();
    // An input that held its new state for its debounce: reported with the
    // time of the poll that first saw it.
    struct Settled {
        int index;
        bool closed;
        platform::MonoTime since;
    };
    std::vector<Settled> count(const std::vector<bool>& bits, platform::MonoTime t);
    void connectionFault(const std::string& kind, const std::string& text);
    void readFault(FaultOnce& channel, const std::string& text);
    void scheduleRetry();
    void reportLost();
    void doSupervise();
    void doEnd(EndingNow ending);
    void finishEnd();
    void whenEnded(std::function<void()> done);
    void owe(const std::set<int>& relays);
    void leaveOn(const std::set<int>& relays, Ending why);
    // A connection is known by the serial of the attempt that made it, never
    // by its socket's address: a socket freed by deleteLater leaves its
    // address to the next one, and an old attempt's report must not pass for
    // the new connection's.
    bool isCurrent(std::uint64_t serial) const { return conn_ && serial == serial_; }
    // "GPIO box 'NAME'", as the settings tables name the box.
    std::string box() const;

    const bool live_ = false;
    std::uint8_t unit_ = 1;
    int inputCount_ = 8;
    int relayCount_ = 8;
    Profile profile_ = Profile::waveshare;
    double pollInterval_ = 0.025;
    Timing timing_;
    Callbacks callbacks_;

    mutable std::mutex snapLock_;
    Snapshot snap_;

    platform::QueuePtr queue_;
    // Queue-only from here on.
    QTcpSocket* conn_ = nullptr;
    std::uint64_t serial_ = 0;  // moves on at every teardown: the current attempt's number
    Modbus::Deframer deframer_;
    double retryDelay_ = 3;
    FaultOnce faults_;
    FaultOnce inputFaults_;  // reading the inputs and reading the relays fail and recover apart
    FaultOnce relayFaults_;
    std::uint64_t gateGeneration_ = 0;  // a gate timer acts only while it is the latest
    std::unique_ptr<platform::TimerSource> pollTimer_;
    platform::MonoTime lastAttempt_ = platform::distantPastMono();
    platform::MonoTime lastDrop_ = platform::distantPastMono();
    bool retryPending_ = false;  // a timer will connect again
    bool stopped_ = false;
    bool announced_ = false;
    bool answered_ = false;  // this connection's box has answered as a box must
    std::uint16_t transaction_ = 0;
    std::optional<InFlight> inFlight_;
    std::deque<Request> writes_;
    std::int64_t polls_ = 0;
    bool readRelaysNext_ = false;
    std::set<int> owedOff_;
    std::optional<std::vector<bool>> counted_;
    std::map<int, Pending> pending_;
    std::vector<double> debounce_;
    std::map<int, std::int64_t> commandCount_;
    // 0-based relays whose pulse is on, with its mark: running while the
    // relay's command count is still that mark.
    std::map<int, std::int64_t> pulsing_;
    std::optional<EndingNow> ending_;
    Ending endedAs_ = Ending::removed;  // why, once stopped
    // Set on the caller's thread by end(): commands queued before the end
    // runs are dropped, not sent.
    std::atomic<bool> endAsked_{false};
};
