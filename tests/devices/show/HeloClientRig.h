#pragma once
// A live HELO client for the tests, with what it said and the password it
// is given, against tests/peers/helo_fake.py on this machine; and what the
// fake saw: each request (connection, time, method, path, the Cookie header
// as it came) and each sign-in. Timings shortened.
#include "devices/show/ClientLog.h"
#include "devices/show/HeloClient.h"
#include "platform/Clock.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include <QThread>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace helotest {

// The program's times cut short; the holds stay in the order the program
// has them (the failing hold well under the closing hold).
inline HeloClient::Timing quick() {
    HeloClient::Timing t;
    t.pollInterval = 0.2;
    t.requestTimeout = 0.3;
    t.retryFloor = 0.1;
    t.retryCap = 0.4;
    t.supervisionGrace = 60;
    t.afterCommand = 0.5;
    t.extraPoll = 0.05;
    t.failingHold = 0.3;
    t.closingHold = 1.2;
    t.refusalMemory = 300;
    t.lookupRetry = 0.02;
    return t;
}

inline testsupport::TcpFake::Options fake(std::vector<std::string> args = {}) {
    return {.script = "helo_fake.py", .args = std::move(args)};
}

inline std::string hostOf(const testsupport::TcpFake& f, const std::string& address = "127.0.0.1") {
    return testsupport::requireLocal(address + ":" + std::to_string(f.port()));
}

struct Seen {
    int conn = 0;
    double at = 0;  // the fake's monotonic clock, the test's too
    std::string method, path, cookie;
};

// Every request the fake logged, in order.
inline std::vector<Seen> requestsOf(const testsupport::TcpFake& f) {
    std::vector<Seen> out;
    for (const auto& line : f.lines()) {
        if (!line.starts_with("req ")) continue;
        std::istringstream in(line.substr(4));
        Seen s;
        in >> s.conn >> s.at >> s.method >> s.path >> s.cookie;
        out.push_back(s);
    }
    return out;
}

inline std::vector<Seen> requestsFor(const testsupport::TcpFake& f, const std::string& pathPiece) {
    std::vector<Seen> out;
    for (const auto& s : requestsOf(f))
        if (s.path.find(pathPiece) != std::string::npos) out.push_back(s);
    return out;
}

struct SignInSeen {
    double at = 0;
    std::string verdict, password;
};
inline std::vector<SignInSeen> signInsOf(const testsupport::TcpFake& f) {
    std::vector<SignInSeen> out;
    for (const auto& line : f.lines()) {
        if (!line.starts_with("login ")) continue;
        std::istringstream in(line.substr(6));
        int conn = 0;
        SignInSeen s;
        in >> conn >> s.at >> s.verdict >> s.password;
        out.push_back(s);
    }
    return out;
}

// The most connections the fake held open at once.
inline int mostOpenAtOnce(const testsupport::TcpFake& f) {
    int open = 0, most = 0;
    for (const auto& line : f.lines()) {
        if (line.starts_with("accepted ")) most = std::max(most, ++open);
        if (line.starts_with("closed ")) --open;
    }
    return most;
}

inline double monoSeconds() { return platform::seconds(platform::monoNow().time_since_epoch()); }

class HeloRig {
public:
    HeloRig(const std::string& name, const std::string& host, HeloClient::Timing timing = quick(),
            std::optional<std::string> password = std::nullopt)
        : password_(std::move(password)) {
        HeloClient::Callbacks cb;
        cb.onState = [this] { ++stateChanges; };
        cb.onEvent = [this](const std::string& kind, const std::string& text) { log.add(kind, text); };
        auto ask = [this]() -> std::optional<std::string> {
            ++asks;
            // Asked on the client's own queue and outside its lock: reading
            // the snapshot here would hang under the lock.
            if (HeloClient* c = live_.load()) (void)c->snapshot();
            {
                std::lock_guard l(m_);
                askedOn.push_back(QThread::currentThread()->objectName().toStdString());
                return password_;
            }
        };
        client = HeloClient::start(name, host, timing, ask, cb);
        live_ = client.get();
    }
    ~HeloRig() { stopAndWait(client); }

    void setPassword(std::optional<std::string> password) {
        std::lock_guard l(m_);
        password_ = std::move(password);
    }
    std::vector<std::string> threadsAsked() const {
        std::lock_guard l(m_);
        return askedOn;
    }

    HeloClient::Snapshot snap() const { return client->snapshot(); }
    bool connected() const { return snap().state == HeloClient::State::connected; }
    bool failedWith(const std::string& detail) const {
        const auto s = snap();
        return s.state == HeloClient::State::failed && s.detail == detail;
    }

    ClientLog log;
    std::atomic<int> stateChanges{0};
    std::atomic<int> asks{0};
    std::shared_ptr<HeloClient> client;

private:
    mutable std::mutex m_;
    std::optional<std::string> password_;
    std::vector<std::string> askedOn;
    std::atomic<HeloClient*> live_{nullptr};
};

}  // namespace helotest
