#pragma once
// Device discovery inside a network namespace of the test's own: a veth
// link whose near end holds the swept addresses, fake devices on port 80 of
// some of them (tests/peers/discovery_fake.py), and a record of what the
// discovery said. Nothing here reaches outside the namespace.
#include "devices/discovery/CameraDiscovery.h"
#include "platform/Dispatch.h"
#include "support/NetnsThread.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace disctest {

// Short limits, still far above a loaded machine's slowest local answer.
inline CameraDiscovery::Timing quick() { return {0.6, 1.0}; }

// What a discovery said, gathered from whatever thread said it.
struct Said {
    std::mutex m;
    std::vector<CameraDiscovery::Found> found;
    std::vector<std::string> status;
    std::vector<bool> sweepingAtStatus;  // isSweeping() asked on each line's own thread
    bool foundOffMain = false;

    void wire(const std::shared_ptr<CameraDiscovery>& d) {
        d->onFound = [this](const CameraDiscovery::Found& f) {
            std::lock_guard l(m);
            if (!platform::DispatchQueue::main()->isCurrent()) foundOffMain = true;
            found.push_back(f);
        };
        std::weak_ptr<CameraDiscovery> weak = d;
        d->onStatus = [this, weak](const std::string& line) {
            const auto self = weak.lock();
            const bool sweeping = self && self->isSweeping();
            std::lock_guard l(m);
            status.push_back(line);
            sweepingAtStatus.push_back(sweeping);
        };
    }
    std::vector<std::string> lines() {
        std::lock_guard l(m);
        return status;
    }
    std::vector<CameraDiscovery::Found> finds() {
        std::lock_guard l(m);
        return found;
    }
    bool finishedSweeps(std::size_t n) {
        std::lock_guard l(m);
        return std::count_if(status.begin(), status.end(), [](const std::string& s) {
                   return s.rfind("scan finished", 0) == 0;
               }) == static_cast<std::ptrdiff_t>(n);
    }
};

// Everything queued on the main queue so far has run.
inline bool drainMain() {
    auto done = std::make_shared<bool>(false);
    platform::DispatchQueue::main()->async([done] { *done = true; });
    return testsupport::waitUntil([done] { return *done; });
}

// A veth pair inside the calling thread's namespace: `link` holds `own`
// (with its prefix) and every address of `extra` as a local /32; its peer
// has none, so an address of the subnet that is not here answers nothing.
inline std::string linkWith(const std::string& link, const std::string& own, const std::vector<std::string>& extra) {
    std::vector<std::string> steps = {"ip link add " + link + " type veth peer name " + link + "p",
                                      "ip addr add " + own + " dev " + link, "ip link set " + link + " up",
                                      "ip link set " + link + "p up"};
    for (const auto& a : extra) steps.push_back("ip addr add " + a + "/32 dev " + link);
    for (const auto& step : steps) {
        const std::string why = testsupport::shell(step);
        if (!why.empty()) return step + ": " + why;
    }
    return {};
}

// The fake's event lines, read.
struct FakeEvent {
    std::string what;  // req, answered, gone
    std::string address;
    std::string path;
    int pending = 0;
};
inline std::vector<FakeEvent> events(const testsupport::TcpFake& fake) {
    std::vector<FakeEvent> out;
    for (const auto& line : fake.lines()) {
        std::vector<std::string> w;
        std::size_t i = 0;
        while (i <= line.size()) {
            const auto j = std::min(line.find(' ', i), line.size());
            w.push_back(line.substr(i, j - i));
            i = j + 1;
        }
        if (w.size() == 5 && w[3] == "pending" && (w[0] == "req" || w[0] == "answered" || w[0] == "gone"))
            out.push_back({w[0], w[1], w[2], std::atoi(w[4].c_str())});
    }
    return out;
}
// How often each address was asked for a path.
inline std::map<std::string, int> asked(const testsupport::TcpFake& fake, const std::string& path) {
    std::map<std::string, int> n;
    for (const auto& e : events(fake))
        if (e.what == "req" && e.path == path) ++n[e.address];
    return n;
}
inline int pendingNow(const testsupport::TcpFake& fake) {
    const auto e = events(fake);
    return e.empty() ? 0 : e.back().pending;
}
inline int mostPending(const testsupport::TcpFake& fake) {
    int most = 0;
    for (const auto& e : events(fake)) most = std::max(most, e.pending);
    return most;
}

inline testsupport::TcpFake::Options fakeOn(const std::vector<std::string>& addresses) {
    testsupport::TcpFake::Options o;
    o.script = "discovery_fake.py";
    for (const auto& a : addresses) {
        o.args.push_back("--listen");
        o.args.push_back(a);
    }
    return o;
}

}  // namespace disctest
