#pragma once
// A live Eos console client for the tests, with what it reported: its
// events and the cue events it handed on. Timings shortened; the host is
// checked local.
#include "devices/show/ClientLog.h"
#include "devices/show/EosClient.h"
#include "net/OSCEncode.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class EosRig {
public:
    static EosClient::Timing quick() {
        EosClient::Timing t;
        t.pingEvery = 0.1;
        t.silenceLimit = 0.35;
        t.retryBase = 0.1;
        t.retryCap = 0.4;
        t.connectDeadline = 0.8;
        return t;
    }

    // A host inside a network namespace the test made itself, which the
    // local-host check cannot know of.
    struct InOwnNamespace {};

    EosRig(const std::string& name, const std::string& host, EosClient::Timing timing = quick())
        : EosRig(InOwnNamespace{}, name, testsupport::requireLocal(host), timing) {}
    EosRig(InOwnNamespace, const std::string& name, const std::string& host, EosClient::Timing timing) {
        EosClient::Callbacks cb;
        cb.onState = [this] { ++stateChanges; };
        cb.onEvent = [this](const std::string& kind, const std::string& text) { log.add(kind, text); };
        cb.onCue = [this](const EosCue::Event& e) {
            std::lock_guard l(m);
            cues.push_back(e);
        };
        client = EosClient::start(name, host, timing, cb);
    }
    ~EosRig() {
        stopAndWait(client);
    }

    bool connected() const { return client->snapshot().state == EosClient::State::connected; }
    std::vector<EosCue::Event> cuesSeen() const {
        std::lock_guard l(m);
        return cues;
    }

    ClientLog log;
    std::atomic<int> stateChanges{0};  // each connect attempt makes two or more
    std::shared_ptr<EosClient> client;

private:
    mutable std::mutex m;
    std::vector<EosCue::Event> cues;
};

inline std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char b[3];
    for (auto v : bytes) {
        std::snprintf(b, sizeof b, "%02x", v);
        out += b;
    }
    return out;
}

// One OSC message with string arguments.
inline std::vector<std::uint8_t> oscMessage(const std::string& address, const std::vector<std::string>& strings = {}) {
    std::vector<OSCArg> args(strings.begin(), strings.end());
    return *OSCEncode::message(address, args);
}

// The packet wrapped in `levels` nested bundles.
inline std::vector<std::uint8_t> nested(std::vector<std::uint8_t> packet, int levels) {
    for (int i = 0; i < levels; ++i) {
        std::vector<std::uint8_t> bundle{'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
        const auto n = static_cast<std::uint32_t>(packet.size());
        bundle.insert(bundle.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                     static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
        bundle.insert(bundle.end(), packet.begin(), packet.end());
        packet = std::move(bundle);
    }
    return packet;
}
