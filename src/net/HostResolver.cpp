#include "net/HostResolver.h"

#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
using Clock = std::chrono::steady_clock;
}

struct HostResolver::State {
    struct Entry {
        std::optional<std::string> address;  // the last good answer
        bool answered = false;  // a lookup has finished at least once
        bool inFlight = false;
        bool lastFailed = false;  // the latest lookup found nothing
        Clock::time_point answeredAt{};
    };

    LookupFn lookupFn;
    Timing timing;
    std::mutex lock;
    std::map<std::string, Entry> entries;
};

namespace {

// Names come from the show and its devices, so the table stays small; should
// it grow, answers that would be looked up again anyway make room.
constexpr std::size_t maxEntries = 256;

// How long an answer stands before the name is looked up again: a good one
// for `fresh`, one that found nothing for `failed`.
std::chrono::milliseconds keepFor(const HostResolver::Timing& timing, bool lastFailed) {
    return lastFailed ? timing.failed : timing.fresh;
}

} // namespace

void HostResolver::prune(State& state, std::chrono::steady_clock::time_point now) {
    for (auto it = state.entries.begin(); it != state.entries.end();) {
        const auto& e = it->second;
        if (e.answered && !e.inFlight && now - e.answeredAt >= keepFor(state.timing, e.lastFailed))
            it = state.entries.erase(it);
        else
            ++it;
    }
}

HostResolver& HostResolver::shared() {
    static HostResolver resolver;
    return resolver;
}

HostResolver::HostResolver() : HostResolver(systemLookup, Timing{}) {}

HostResolver::HostResolver(LookupFn lookupFn, Timing timing) : state_(std::make_shared<State>()) {
    state_->lookupFn = std::move(lookupFn);
    state_->timing = timing;
}

// A lookup still running keeps the state alive through its own reference and
// finds nobody asking any more; it does not hold up the owner's end.
HostResolver::~HostResolver() = default;

std::string HostResolver::pendingText(const std::string& host) {
    return "not sent — the address of " + host + " is still being looked up";
}

std::string HostResolver::failedText(const std::string& host) { return "cannot resolve " + host; }

bool HostResolver::isIPv4Literal(const std::string& host) {
    if (host.find('\0') != std::string::npos) return false;
    in_addr a{};
    return ::inet_pton(AF_INET, host.c_str(), &a) == 1;
}

std::optional<std::string> HostResolver::systemLookup(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    std::optional<std::string> out;
    for (const addrinfo* a = found; a && !out; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) out = std::string(text);
    }
    ::freeaddrinfo(found);
    return out;
}

HostResolver::Answer HostResolver::lookup(const std::string& host) {
    Answer answer;
    if (isIPv4Literal(host)) {
        answer.state = Answer::State::resolved;
        answer.address = host;
        return answer;
    }
    // The name service reads a name up to its first zero byte; a host
    // holding one would be looked up as some other name.
    if (host.empty() || host.find('\0') != std::string::npos) {
        answer.reason = failedText(host);
        return answer;
    }

    bool start = false;
    {
        std::lock_guard l(state_->lock);
        const auto now = Clock::now();
        if (state_->entries.size() >= maxEntries && !state_->entries.count(host)) prune(*state_, now);
        auto& e = state_->entries[host];
        if (!e.inFlight) {
            if (!e.answered) {
                start = true;
            } else {
                start = now - e.answeredAt >= keepFor(state_->timing, e.lastFailed);
            }
            if (start) e.inFlight = true;
        }
        if (e.answered && e.address) {
            answer.state = Answer::State::resolved;
            answer.address = *e.address;
        } else if (e.answered) {
            answer.reason = failedText(host);
        } else {
            answer.state = Answer::State::pending;
            answer.reason = pendingText(host);
        }
    }

    if (start) {
        // The name service may take seconds (or its own timeouts); it runs on
        // a thread of its own, one per name at a time.
        try {
            std::thread([state = state_, host] {
                std::optional<std::string> address;
                if (state->lookupFn) address = state->lookupFn(host);
                std::lock_guard l(state->lock);
                auto& e = state->entries[host];
                // A failed refresh keeps the last good address: a name server
                // that missed one answer must not stop a working destination.
                // The name is asked again soon, and a lookup that succeeds
                // with another address replaces it.
                e.lastFailed = !address;
                if (address) e.address = std::move(address);
                e.answered = true;
                e.inFlight = false;
                e.answeredAt = Clock::now();
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had right now: the next ask tries again.
            std::lock_guard l(state_->lock);
            state_->entries[host].inFlight = false;
        }
    }
    return answer;
}
