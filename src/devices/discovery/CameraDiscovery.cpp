#include "devices/discovery/CameraDiscovery.h"

#include "devices/video/CameraIdentity.h"
#include "net/HostUrl.h"
#include "net/HttpRequests.h"
#include "net/VirtualGate.h"

#include <arpa/inet.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

namespace {

std::chrono::milliseconds discoveryMillis(double seconds) {
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::max(0.0, seconds) * 1000.0 + 0.5));
}

// A host is asked only under its IPv4 address in dotted decimal: nothing of
// a host text (a port, a user, a path) can change where the request goes.
bool discoveryIsIPv4(const std::string& host) {
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1;
}

// A probe's completion, called exactly once: by the probe's last step, or,
// when the requests are dropped unanswered (the discovery going away), as
// the last copy of it goes.
class DiscoveryProbeOnce {
public:
    explicit DiscoveryProbeOnce(std::function<void()> f) : f_(std::move(f)) {}
    ~DiscoveryProbeOnce() { fire(); }
    DiscoveryProbeOnce(const DiscoveryProbeOnce&) = delete;
    DiscoveryProbeOnce& operator=(const DiscoveryProbeOnce&) = delete;
    void fire() {
        if (fired_.exchange(true)) return;
        if (f_) {
            auto f = std::move(f_);
            f();
        }
    }

private:
    std::function<void()> f_;
    std::atomic<bool> fired_{false};
};

// The sweep whose launch loop runs on this thread: a probe that completes at
// once inside it leaves the next launch to that loop instead of nesting one.
thread_local const void* discoveryLaunching = nullptr;

}  // namespace

struct CameraDiscovery::ProbeHosts {
    struct Host {
        std::unique_ptr<HttpRequests> requests;
        int underWay = 0;
    };
    std::map<std::string, Host> hosts;
};

struct CameraDiscovery::Sweep {
    std::mutex lock;
    std::deque<std::string> remaining;
    std::size_t total = 0;
    int inFlight = 1;
    int running = 0;
    std::size_t finished = 0;
};

bool CameraDiscovery::isSweeping() const {
    bool s = false;
    queue->sync([&] { s = sweeping_; });
    return s;
}

void CameraDiscovery::sweep(const std::vector<std::string>& hosts, int inFlight) {
    if (hosts.empty()) return;
    bool starts = false;
    queue->sync([&] {
        if (sweeping_) return;
        sweeping_ = true;
        // Every device this sweep finds is reported again.
        seen.clear();
        starts = true;
    });
    if (!starts) return;
    const std::size_t n = hosts.size();
    if (onStatus) onStatus("scanning " + std::to_string(n) + (n == 1 ? " address" : " addresses") + "…");
    auto s = std::make_shared<Sweep>();
    s->remaining.assign(hosts.begin(), hosts.end());
    s->total = n;
    s->inFlight = std::max(1, inFlight);
    launch(s);
}

void CameraDiscovery::launch(const std::shared_ptr<Sweep>& s) {
    const void* outer = discoveryLaunching;
    discoveryLaunching = s.get();
    std::unique_lock l(s->lock);
    while (s->running < s->inFlight && !s->remaining.empty()) {
        std::string host = std::move(s->remaining.front());
        s->remaining.pop_front();
        ++s->running;
        // A refused probe completes inside this call, and its completion
        // takes the lock: never hold it across.
        l.unlock();
        probe(host, "scan", std::nullopt, false, [weak = weak_from_this(), s] {
            bool done = false;
            {
                std::lock_guard g(s->lock);
                --s->running;
                ++s->finished;
                done = s->finished == s->total;
            }
            const auto self = weak.lock();
            if (!self) return;
            if (done) {
                self->finished(s);
            } else if (discoveryLaunching != s.get()) {
                self->launch(s);
            }
        });
        l.lock();
    }
    l.unlock();
    discoveryLaunching = outer;
}

void CameraDiscovery::finished(const std::shared_ptr<Sweep>& s) {
    // Cleared before the line goes out, so whoever reads the line and asks
    // isSweeping() hears false. Waiting on the queue is safe: nothing on it
    // ever waits for anything.
    queue->sync([this] { sweeping_ = false; });
    if (onStatus) onStatus("scan finished — " + std::to_string(s->finished) + " addresses");
}

void CameraDiscovery::probe(const std::string& host, const std::string& via,
                            const std::optional<std::string>& advertised, bool reportIfSilent,
                            std::function<void()> completion) {
    auto once = std::make_shared<DiscoveryProbeOnce>(std::move(completion));
    get(host, "system/product",
        [weak = weak_from_this(), host, via, advertised, reportIfSilent, once](std::optional<nlohmann::json> product) {
            const auto self = weak.lock();
            if (!self) {
                once->fire();
                return;
            }
            if (!product) {
                if (reportIfSilent && advertised) {
                    const Kind k = kindOf(*advertised, std::nullopt, false);
                    if (k == Kind::videohub || k == Kind::hyperDeck)
                        self->report(Found{host, *advertised, "", false, "Bonjour (named)", advertised, std::nullopt});
                }
                once->fire();
                return;
            }
            std::string model = CameraIdentity::model(*product);
            std::string firmware = CameraIdentity::firmware(*product);
            self->get(
                host, "camera/id",
                [weak, host, via, advertised, model = std::move(model), firmware = std::move(firmware),
                 once](std::optional<nlohmann::json> id) {
                    if (const auto again = weak.lock())
                        again->report(Found{host, model, firmware, id.has_value(), via, advertised, std::nullopt});
                    once->fire();
                });
        });
}

HttpRequests& CameraDiscovery::requestsFor(const std::string& host) {
    if (!probeHosts_) probeHosts_ = std::make_shared<ProbeHosts>();
    ProbeHosts::Host& h = probeHosts_->hosts[host];
    if (!h.requests) {
        HttpRequests::Limits limits;
        limits.transferTimeout = discoveryMillis(timing_.request);
        limits.wholeRequest = discoveryMillis(timing_.whole);
        limits.connections = connectionsPerHost;
        limits.bodyCap = HttpRequests::maxBody;
        h.requests = std::make_unique<HttpRequests>(queue->context(), limits);
    }
    ++h.underWay;
    return *h.requests;
}

void CameraDiscovery::requestEnded(const std::string& host) {
    if (!probeHosts_) return;
    const auto it = probeHosts_->hosts.find(host);
    if (it == probeHosts_->hosts.end()) return;
    if (--it->second.underWay > 0) return;
    // A host with nothing under way gives its requests up, and with them any
    // connection a silent device held open; later, since the answer being
    // handed over is still on the stack.
    queue->async([weak = weak_from_this(), host] {
        const auto self = weak.lock();
        if (!self) return;
        auto& hosts = self->probeHosts_->hosts;
        const auto again = hosts.find(host);
        if (again != hosts.end() && again->second.underWay == 0) hosts.erase(again);
    });
}

void CameraDiscovery::get(const std::string& host, const std::string& path,
                          std::function<void(std::optional<nlohmann::json>)> done) {
    if (!discoveryIsIPv4(host) || VirtualGate::refusal(host)) {
        done(std::nullopt);
        return;
    }
    auto made = HostUrl::make(host, "/control/api/v1/" + path);
    if (!made) {
        done(std::nullopt);
        return;
    }
    std::string url = std::move(*made);
    auto send = [weak = weak_from_this(), host, url = std::move(url), done = std::move(done)]() mutable {
        const auto self = weak.lock();
        if (!self) {
            done(std::nullopt);
            return;
        }
        self->requestsFor(host).send({HttpRequests::Method::get, url, std::nullopt, {}, std::nullopt},
                                     [weak, host, done = std::move(done)](HttpRequests::Answer a) {
                                         std::optional<nlohmann::json> object;
                                         if (!a.error && a.status >= 200 && a.status <= 299) {
                                             auto parsed = nlohmann::json::parse(a.body, nullptr, false);
                                             if (parsed.is_object()) object = std::move(parsed);
                                         }
                                         if (const auto self = weak.lock()) self->requestEnded(host);
                                         done(std::move(object));
                                     });
    };
    if (queue->isCurrent()) {
        send();
    } else {
        queue->async(std::move(send));
    }
}

void CameraDiscovery::report(const Found& found) {
    bool fresh = false;
    queue->sync([&] { fresh = seen.insert(found.host).second; });
    if (!fresh) return;
    platform::DispatchQueue::main()->async([weak = weak_from_this(), found] {
        const auto self = weak.lock();
        if (self && self->onFound) self->onFound(found);
    });
}
