#pragma once
// Host names of OSC destinations and devices turned into IPv4 addresses
// without ever making the caller wait: the action queue must not stall on a
// slow name server in the middle of a cue list. A name is looked up on a
// thread of its own; until the answer is in, the caller hears that the name
// is still being looked up. Answers are kept for a short while, and an
// address that has grown old is still used while a fresh lookup runs, so a
// running show only ever waits for a name's very first lookup (warm() starts
// that one early, when the settings are applied). A refresh that finds
// nothing keeps the last good address and is tried again after `failed`.
//
// Safe to call from any thread.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class HostResolver {
public:
    struct Timing {
        // How long an address is used before it is looked up again.
        std::chrono::milliseconds fresh{30000};
        // How long a name that did not resolve is answered as such before
        // it is tried again.
        std::chrono::milliseconds failed{5000};
    };

    // One blocking lookup: the name's first IPv4 address in dotted form, or
    // nothing when it has none.
    using LookupFn = std::function<std::optional<std::string>(const std::string& name)>;

    struct Answer {
        enum class State { resolved, pending, failed };
        State state = State::failed;
        std::string address;  // dotted IPv4, when resolved
        std::string reason;   // the operator's text, when not resolved
        bool resolved() const { return state == State::resolved; }
    };

    // The resolver everything shares, over the system's name service.
    static HostResolver& shared();

    HostResolver();
    HostResolver(LookupFn lookupFn, Timing timing);
    ~HostResolver();
    HostResolver(const HostResolver&) = delete;
    HostResolver& operator=(const HostResolver&) = delete;

    // Never blocks. A dotted IPv4 address answers itself. A name answers
    // from what is known: its address, "not sent — the address of <name> is
    // still being looked up" while its first lookup runs, or
    // "cannot resolve <name>".
    Answer lookup(const std::string& host);
    // Starts looking a name up now, so that its first send finds it.
    void warm(const std::string& host) { (void)lookup(host); }

    // The system's name service (getaddrinfo, IPv4 only).
    static std::optional<std::string> systemLookup(const std::string& name);
    // Whether the text is a dotted IPv4 address (four decimal parts).
    static bool isIPv4Literal(const std::string& host);

    static std::string pendingText(const std::string& host);
    static std::string failedText(const std::string& host);

private:
    struct State;
    static void prune(State& state, std::chrono::steady_clock::time_point now);
    std::shared_ptr<State> state_;
};
