#pragma once
// The live client of one AJA HELO recorder and streamer over its HTTP
// parameter API. It checks that the device answers as a HELO, polls the
// state of its record and stream engines, signs in with the password saved
// for it when the device asks for one (a HELO with User Authentication on
// answers 404 until it gets a valid session cookie), starts and stops
// recording and streaming for the cue steps, and reports what it sees as
// events and in its snapshot. "connected" means the last state read was
// answered as a HELO.
//
// All requests, timers and state live on the client's own serial queue
// ("parlane.helo.<name>"); the snapshot is published under a lock and read
// from any thread. Callbacks and the password closure are called on that
// queue, outside the lock: whoever installs them hops to the main thread
// before touching rows or views, and the password closure may wait (on an
// unlock prompt of the keyring, say).
//
// command(), snapshot() and supervise() are virtual so that a test can stand
// in for a HELO: the two-argument constructor makes a client that starts
// nothing (no queue, no request) and refuses every command as not
// connected. start() makes the live one.
#include "net/DeviceClient.h"
#include "devices/show/HELOAnswer.h"
#include "devices/show/HELOState.h"
#include "net/FaultOnce.h"
#include "net/HttpRequests.h"
#include "net/SendOutcome.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class HeloClient : public DeviceClientOf<HeloClient>, public std::enable_shared_from_this<HeloClient> {
public:
    // The client's times in seconds, together so tests can shorten them.
    struct Timing {
        double pollInterval = 2;    // between state polls while connected
        double requestTimeout = 5;  // no byte moving this long ends a request; a whole one ends at twice this
        double retryFloor = 3;      // the first wait after a failure; doubles up to retryCap
        double retryCap = 30;
        double supervisionGrace = 60;  // supervision restarts a client idle this long
        double afterCommand = 0.5;     // a taken command is followed by a poll this soon
        double extraPoll = 0.5;        // early in a held failure, the state is read again this soon
        double failingHold = 3;        // a failing engine is reported once it lasts this long
        double closingHold = 30;       // ... or this long when it fell straight from running to failing in idle
        double refusalMemory = 300;    // a refused password is not offered again for this long
        double lookupRetry = 0.5;      // a host name still being looked up is tried again this soon
    };

    struct Snapshot {
        enum class State { connecting, connected, failed };
        State state = State::connecting;
        std::optional<HELO::EngineState> record;
        std::optional<HELO::EngineState> stream;
        // The engines whose failing state has lasted past its hold.
        std::set<HELO::Engine> faults;
        // The short reason of the last failure, for the device table.
        std::optional<std::string> detail;
    };
    using State = Snapshot::State;
    static std::string_view rawValue(State state);

    // The password saved for this HELO, asked afresh at each sign-in.
    using Password = std::function<std::optional<std::string>()>;

    struct Callbacks {
        std::function<void(const std::string& kind, const std::string& text)> onEvent;
        std::function<void()> onState;
    };

    // The live client: queues the first identification and returns at once.
    static std::shared_ptr<HeloClient> start(std::string name, std::string host, Timing timing, Password password,
                                             Callbacks callbacks);
    // A client that starts nothing, for stand-ins of a HELO.
    HeloClient(std::string name, std::string host);
    ~HeloClient() override;
    HeloClient(const HeloClient&) = delete;
    HeloClient& operator=(const HeloClient&) = delete;

    const std::string name;
    const std::string host;

    virtual Snapshot snapshot() const;

    // Called from the action queue; answered at once against the snapshot.
    // The device's answer comes later as an event; a command is never
    // repeated.
    virtual SendOutcome command(HELO::Command command);
    // The 10-second supervision tick: restarts a client whose retries stopped.
    void supervise() override;
    // The password saved for this HELO changed: forgets the session and a
    // refused password, and tries again at once unless connected.
    void passwordChanged();
    // Stops for good: nothing is asked again and no answer is reported.
    void shutdown() override;
    void haltForQuit() override;

    // The published connection state (the device-client answers read it).
    State state() const { return snapshot().state; }

private:
    enum class SignIn { signedIn, refused, nothingSaved, noAnswer };
    struct SignInOutcome {
        SignIn kind = SignIn::noAnswer;
        HELO::Refused refusal;  // for `refused`
    };
    using SignInWaiter = std::function<void(const SignInOutcome&)>;
    // An answer after signing in where needed: the refusal, when a sign-in
    // gave one, explains the 404 in its stead.
    using AuthedDone = std::function<void(int status, const std::string& body, std::optional<HELO::Refused> refusal)>;
    // Nothing when the device gave no answer.
    using AskDone = std::function<void(std::optional<HELO::Answer> answer)>;
    struct Held {
        platform::MonoTime at;
        double hold = 0;
    };

    HeloClient(std::string name, std::string host, const Timing& timing, Password password, Callbacks callbacks);

    template <typename F>
    void onQueue(F work);
    void event(const std::string& kind, const std::string& text);
    template <typename F>
    void publish(F change);
    State currentState() const;
    Snapshot published() const;

    void request(const std::string& path, std::optional<std::string> form,
                 std::function<void(HttpRequests::Answer)> done);
    // `againIfSignedInSince`: a 404 to a request sent before a sign-in that
    // has finished since is answered by repeating it once with the new
    // session, not by signing in again.
    void authed(const std::string& path, AuthedDone done, bool againIfSignedInSince = true);
    void signIn(SignInWaiter waiter);
    void remember(const HELO::Refused& refusal);
    void ask(std::string_view param, AskDone done);

    void identify();
    void note(const HELO::EngineState& now, const std::optional<HELO::EngineState>& was);
    void startPolling(std::uint64_t generation);
    void poll(std::uint64_t generation);
    void readStream(std::uint64_t generation);
    void sayState(std::uint64_t generation);
    void unanswered(const std::optional<HELO::NotHELO>& notHELO);
    void fail(const std::string& detail);
    void doCommand(HELO::Command command);
    void doSupervise();
    void doPasswordChanged();
    void doShutdown();

    Timing timing_;
    Password password_;
    Callbacks callbacks_;

    mutable std::mutex snapLock_;
    Snapshot snap_;

    platform::QueuePtr queue_;
    // Queue-only from here on.
    std::unique_ptr<HttpRequests> http_;
    bool stopped_ = false;
    platform::MonoTime lastAttempt_ = platform::distantPastMono();
    double retryDelay_ = 3;
    FaultOnce faults_;
    FaultOnce engineFaults_;
    FaultOnce streamFaults_;
    std::optional<std::string> cookie_;
    std::optional<std::string> refusedPassword_;
    platform::MonoTime refusedAt_ = platform::distantPastMono();
    HELO::Refused refusedAs_;
    std::optional<std::string> offered_;
    std::optional<std::vector<SignInWaiter>> signInWaiters_;
    std::map<HELO::Engine, Held> failingSince_;
    int streamUnanswered_ = 0;
    std::unique_ptr<platform::TimerSource> pollTimer_;
    bool pollInFlight_ = false;
    std::optional<std::string> lastSaid_;
    std::uint64_t generation_ = 0;
};
