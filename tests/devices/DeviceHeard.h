#pragma once
// What a device client said, in order and with when it was said, for the
// tests that run the HyperDeck, PTZ and GALAXY clients against their fakes
// (tests/peers/*_fake.py) on this machine: "<kind>: <text>" for events,
// "log: <text>" for log lines and "state: <state>" at every state change.
// Shared with the client's callbacks, so a callback still running on the
// client's queue as a test ends finds it alive.
#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace devtest {

class Heard : public std::enable_shared_from_this<Heard> {
public:
    struct Said {
        std::string what;
        std::chrono::steady_clock::time_point at;
    };

    // Any client with onEvent and onState; stateText reads its state.
    template <class Client, class StateText>
    void wire(Client& c, StateText stateText) {
        auto self = shared_from_this();
        c.onEvent = [self](const std::string& k, const std::string& t) { self->add(k + ": " + t); };
        c.onState = [self, &c, stateText] { self->add("state: " + std::string(stateText(c))); };
    }
    template <class Client>
    void wireLog(Client& c) {
        auto self = shared_from_this();
        c.onLog = [self](const std::string& t) { self->add("log: " + t); };
    }

    void add(std::string what) {
        std::lock_guard l(m_);
        said_.push_back({std::move(what), std::chrono::steady_clock::now()});
    }
    std::vector<Said> all() const {
        std::lock_guard l(m_);
        return said_;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& s : all()) out.push_back(s.what);
        return out;
    }
    int count(const std::string& what) const {
        const auto t = texts();
        return static_cast<int>(std::count(t.begin(), t.end(), what));
    }
    int countPrefix(const std::string& prefix) const {
        int n = 0;
        for (const auto& t : texts()) n += t.rfind(prefix, 0) == 0;
        return n;
    }
    bool has(const std::string& what) const { return count(what) > 0; }
    bool waitFor(const std::string& what, int times = 1,
                 std::chrono::milliseconds timeout = testsupport::patience) const {
        return testsupport::waitUntil([&] { return count(what) >= times; }, timeout);
    }
    bool waitForPrefix(const std::string& prefix, int times = 1,
                       std::chrono::milliseconds timeout = testsupport::patience) const {
        return testsupport::waitUntil([&] { return countPrefix(prefix) >= times; }, timeout);
    }
    // When each "state: <state>" was said, in seconds.
    std::vector<double> times(const std::string& what) const {
        std::vector<double> out;
        for (const auto& s : all())
            if (s.what == what) out.push_back(std::chrono::duration<double>(s.at.time_since_epoch()).count());
        return out;
    }
    void clear() {
        std::lock_guard l(m_);
        said_.clear();
    }

private:
    mutable std::mutex m_;
    std::vector<Said> said_;
};

// Bytes as the fakes' "send" command takes them.
inline std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

inline std::string at(int port) { return testsupport::requireLocal("127.0.0.1:" + std::to_string(port)); }

}  // namespace devtest
