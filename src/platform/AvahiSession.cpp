/*
 * Turns the callbacks of Avahi's C library into work that hops to the caller's thread. open()
 * builds the poll and the client in a shared Impl, and browse and lookup requests hold a share of
 * it, so the connection lasts until the session and its last request are gone. A request gives
 * Avahi itself as raw userdata under the poll's lock, its static callback gathers the answer, and
 * the hopped work checks a shared gate before it calls the caller. Lookups also enter the pending
 * set, through which a lost daemon ends them with nothing; browses do not.
 */
#include "platform/AvahiSession.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// Guards both the sink and the flag below, since a failure may be said on a poll thread while
// another thread sets the sink.
std::mutex avahiLogMutex;
std::function<void(const std::string&)> avahiLogSink;
// The line is said once while the daemon stays away, and again only after a
// session reached it in between.
bool avahiFailureSaid = false;

// Tests and sets the flag in one locked step, so two sessions failing at the same time give one
// line. The sink is copied out and called after the lock is released: the mutex is not recursive,
// and a sink that calls setAvahiLog would otherwise deadlock.
void sayAvahiFailure(const std::string& why) {
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(avahiLogMutex);
        if (avahiFailureSaid) return;
        avahiFailureSaid = true;
        sink = avahiLogSink;
    }
    const std::string line = "Bonjour is off: the Avahi daemon cannot be reached (" + why + ") — nothing is found";
    if (sink) sink(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
}

// Called by open() once a session is usable, which lets the next loss of the daemon be said again.
void avahiReached() {
    std::lock_guard lock(avahiLogMutex);
    avahiFailureSaid = false;
}

// Avahi names a type without the trailing dot of a fully written DNS name.
std::string avahiTypeName(std::string type) {
    // Takes off one dot at most: "_http._tcp." becomes "_http._tcp", and an empty type stays
    // empty, as back() on it would be undefined.
    if (!type.empty() && type.back() == '.') type.pop_back();
    return type;
}

// Gives nothing for a null address or an unknown protocol, so callers need no check of their own.
std::optional<AvahiAddress> addressOf(const ::AvahiAddress* a) {
    if (!a) return std::nullopt;
    AvahiAddress out;
    if (a->proto == AVAHI_PROTO_INET) {
        out.family = AF_INET;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&a->data.ipv4.address);
        out.bytes.assign(p, p + 4);
    } else if (a->proto == AVAHI_PROTO_INET6) {
        out.family = AF_INET6;
        out.bytes.assign(a->data.ipv6.address, a->data.ipv6.address + 16);
    } else {
        return std::nullopt;
    }
    return out;
}

}  // namespace

void setAvahiLog(std::function<void(const std::string&)> log) {
    std::lock_guard lock(avahiLogMutex);
    avahiLogSink = std::move(log);
    // A new listener hears the next failure, even one that was said before.
    avahiFailureSaid = false;
}

// A lookup that must end with an answer even when the daemon goes away
// before it gave one. Touched only on the poll thread or under its lock.
struct AvahiPending {
    virtual ~AvahiPending() = default;
    virtual void sessionFailed() = 0;
};

// The state of one connection. Requests keep it alive through their shared pointers, while Avahi
// holds it as a raw pointer, so it must stay at one address until the client is freed.
struct AvahiSession::Impl {
    AvahiThreadedPoll* poll = nullptr;
    ::AvahiClient* client = nullptr;
    bool running = false;  // the poll thread was started
    mutable std::mutex failureMutex;
    std::string failure;
    std::set<AvahiPending*> pending;  // poll thread, or under the poll's lock

    // The first reason stays: a later one returns early and is neither kept nor said. Nothing
    // clears it, so a session that failed once stays unusable and a new one must be opened. The
    // failure lock is released before the line is said, so a sink may ask the session for its
    // state.
    void fail(const std::string& why) {
        {
            std::lock_guard lock(failureMutex);
            if (!failure.empty()) return;
            failure = why;
        }
        sayAvahiFailure(why);
    }
    bool usable() const {
        std::lock_guard lock(failureMutex);
        return failure.empty() && client;
    }

    static void clientChanged(::AvahiClient* c, AvahiClientState state, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (state != AVAHI_CLIENT_FAILURE) return;
        // Recorded before the lookups are told, so usable() is already false when their answers
        // arrive, and a new lookup started from such an answer takes the unusable path.
        self->fail(avahi_strerror(avahi_client_errno(c)));
        // Lookups under way get their empty answer now: the daemon that would
        // have answered them is gone.
        auto pending = std::move(self->pending);
        // A moved-from set holds unspecified contents, so it is emptied outright; the loop then
        // walks a set that no request's cancel() can change.
        self->pending.clear();
        for (auto* p : pending) p->sessionFailed();
    }

    // The order matters: the thread is stopped before the client it serves is freed, and the
    // client goes before the poll that holds its watches. The checks cover an open() that gave up
    // half way; with no daemon, for example, there is a poll to free but no client and no running
    // thread.
    ~Impl() {
        if (running) avahi_threaded_poll_stop(poll);
        if (client) avahi_client_free(client);
        if (poll) avahi_threaded_poll_free(poll);
    }
};

namespace {

// What a request's hops check before they run their work: closed by cancel().
struct AvahiGate {
    std::atomic<bool> open{true};
};

// Holds the poll's lock for a scope; the session's calls come from our
// threads, never from the poll thread's callbacks.
class AvahiLock {
public:
    explicit AvahiLock(AvahiThreadedPoll* p) : p_(p) { avahi_threaded_poll_lock(p_); }
    ~AvahiLock() { avahi_threaded_poll_unlock(p_); }
    AvahiLock(const AvahiLock&) = delete;
    AvahiLock& operator=(const AvahiLock&) = delete;

private:
    AvahiThreadedPoll* p_;
};

// The handle for a request that started nothing, so callers get a handle they can cancel and never
// a null pointer.
class AvahiNothing final : public AvahiRequest {
public:
    void cancel() override {}
};

class AvahiBrowseRequest final : public AvahiRequest {
public:
    AvahiBrowseRequest(std::shared_ptr<AvahiSession::Impl> s, std::set<int> leftOut, AvahiHop hop,
                       std::function<void(std::vector<AvahiService>)> onResults)
        : session_(std::move(s)),
          leftOut_(std::move(leftOut)),
          hop_(std::move(hop)),
          onResults_(std::make_shared<std::function<void(std::vector<AvahiService>)>>(std::move(onResults))) {}
    // Cancelling here takes the poll's lock, so no callback can be using this object while its
    // members go away. The share of the session is released after that, which keeps the poll valid
    // for the lock.
    ~AvahiBrowseRequest() override { cancel(); }

    // The lock is held until the browser is stored, so the poll thread cannot deliver a change in
    // between. The session must have a poll and a client, which browse() makes sure of by asking
    // usable() first.
    bool begin(const std::string& type) {
        AvahiLock lock(session_->poll);
        browser_ = avahi_service_browser_new(session_->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                             avahiTypeName(type).c_str(), nullptr, AvahiLookupFlags(0),
                                             &AvahiBrowseRequest::changed, this);
        return browser_ != nullptr;
    }

    void cancel() override {
        // Closed before waiting for the lock, so work that has hopped already but not yet checked
        // the gate is dropped meanwhile. A second call finds a null browser and frees nothing.
        gate_->open = false;
        AvahiLock lock(session_->poll);
        if (browser_) avahi_service_browser_free(browser_);
        browser_ = nullptr;
    }

private:
    static void changed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                        const char* name, const char* type, const char* domain, AvahiLookupResultFlags,
                        void* userdata) {
        auto* self = static_cast<AvahiBrowseRequest*>(userdata);
        // Other events, a browser's failure among them, leave the set as it is and report nothing.
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) return;
        if (!name || !type || !domain) return;
        if (self->leftOut_.count(static_cast<int>(interface))) return;
        AvahiService service{name, type, domain};
        const std::pair<int, int> where{interface, protocol};
        if (event == AVAHI_BROWSER_NEW) {
            // A service seen over IPv4 and IPv6 on interface 2 is one key with two places.
            // Removing one place keeps it in the results; removing the second erases the key, and
            // the service drops out.
            self->seen_[service].insert(where);
        } else {
            auto it = self->seen_.find(service);
            if (it == self->seen_.end()) return;
            it->second.erase(where);
            if (it->second.empty()) self->seen_.erase(it);
        }
        std::vector<AvahiService> results;
        results.reserve(self->seen_.size());
        // The map is sorted by name, type and domain, which gives the results their stable order.
        for (const auto& [s, _] : self->seen_) results.push_back(s);
        // Changes that come in a burst (every service of a network at the
        // first browse) are handed on as one set: the newest, which holds
        // them all. One hop is under way at a time.
        {
            std::lock_guard lock(self->latest_->mutex);
            // A waiting set marks the hop under way, and even an empty set counts as waiting. With
            // three changes before the hop runs, the first one hops, the next two replace the set,
            // and the work hands on the third.
            const bool underWay = self->latest_->results.has_value();
            self->latest_->results = std::move(results);
            if (underWay) return;
        }
        // Hopped after the lock above is released, because the work takes the same mutex and a hop
        // may run it at once. It captures shared pointers rather than the request, so it can still
        // run after the request is destroyed.
        self->hop_([gate = self->gate_, onResults = self->onResults_, latest = self->latest_] {
            std::optional<std::vector<AvahiService>> newest;
            {
                std::lock_guard lock(latest->mutex);
                // The swap leaves the slot empty, so the next change starts a hop of its own.
                newest.swap(latest->results);
            }
            if (gate->open && newest) (*onResults)(std::move(*newest));
        });
    }

    struct Latest {
        std::mutex mutex;
        std::optional<std::vector<AvahiService>> results;  // waiting for the hop under way
    };

    std::shared_ptr<AvahiSession::Impl> session_;
    const std::set<int> leftOut_;
    AvahiHop hop_;
    std::shared_ptr<std::function<void(std::vector<AvahiService>)>> onResults_;
    std::shared_ptr<AvahiGate> gate_ = std::make_shared<AvahiGate>();
    AvahiServiceBrowser* browser_ = nullptr;
    // Poll thread only: every service and where it is seen (interface, protocol).
    std::map<AvahiService, std::set<std::pair<int, int>>> seen_;
    std::shared_ptr<Latest> latest_ = std::make_shared<Latest>();
};

// Resolves one service and stays open after an answer: each address found is reported, until a
// failure or cancel() ends it.
class AvahiServiceRequest final : public AvahiRequest, public AvahiPending {
public:
    using Report = std::function<void(std::optional<std::vector<AvahiAddress>>)>;
    AvahiServiceRequest(std::shared_ptr<AvahiSession::Impl> s, AvahiHop hop, Report onReport)
        : session_(std::move(s)), hop_(std::move(hop)), onReport_(std::make_shared<Report>(std::move(onReport))) {}
    ~AvahiServiceRequest() override { cancel(); }

    bool begin(const std::string& name, const std::string& type, const std::string& domain) {
        AvahiLock lock(session_->poll);
        resolver_ = avahi_service_resolver_new(session_->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, name.c_str(),
                                               avahiTypeName(type).c_str(), domain.c_str(), AVAHI_PROTO_INET,
                                               AvahiLookupFlags(0), &AvahiServiceRequest::answered, this);
        // Entered under the same lock that created the resolver, so a session failure cannot slip
        // in between and leave this lookup without its answer.
        if (resolver_) session_->pending.insert(this);
        return resolver_ != nullptr;
    }

    void cancel() override {
        gate_->open = false;
        AvahiLock lock(session_->poll);
        // Must leave the set before the object dies, since the set holds raw pointers that a
        // session failure would call.
        session_->pending.erase(this);
        if (resolver_) avahi_service_resolver_free(resolver_);
        resolver_ = nullptr;
    }

    void sessionFailed() override { send(std::nullopt); }

private:
    static void answered(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
                         const char*, const char*, const char*, const ::AvahiAddress* a, uint16_t, AvahiStringList*,
                         AvahiLookupResultFlags, void* userdata) {
        auto* self = static_cast<AvahiServiceRequest*>(userdata);
        if (self->ended_) return;
        if (event != AVAHI_RESOLVER_FOUND) {
            // Out of the pending set before the failure is sent, so a later loss of the daemon
            // does not report a second one.
            self->session_->pending.erase(self);
            self->send(std::nullopt);
            return;
        }
        std::vector<AvahiAddress> addresses;
        // Avahi gives one address per answer, so the list holds one entry, or none if the address
        // cannot be used. An empty list is still a report and differs from nullopt, which means
        // the lookup has ended.
        if (auto address = addressOf(a)) addresses.push_back(std::move(*address));
        self->send(std::move(addresses));
    }

    void send(std::optional<std::vector<AvahiAddress>> report) {
        if (!report) ended_ = true;
        hop_([gate = gate_, onReport = onReport_, report = std::move(report)]() mutable {
            if (gate->open) (*onReport)(std::move(report));
        });
    }

    std::shared_ptr<AvahiSession::Impl> session_;
    AvahiHop hop_;
    std::shared_ptr<Report> onReport_;
    std::shared_ptr<AvahiGate> gate_ = std::make_shared<AvahiGate>();
    AvahiServiceResolver* resolver_ = nullptr;
    bool ended_ = false;  // poll thread only
};

// Resolves one host name and answers once: the first answer, found or not, is final, and anything
// after it is dropped.
class AvahiHostRequest final : public AvahiRequest, public AvahiPending {
public:
    using Done = std::function<void(std::optional<std::string>)>;
    AvahiHostRequest(std::shared_ptr<AvahiSession::Impl> s, AvahiHop hop, Done done)
        : session_(std::move(s)), hop_(std::move(hop)), done_(std::make_shared<Done>(std::move(done))) {}
    ~AvahiHostRequest() override { cancel(); }

    bool begin(const std::string& hostName) {
        AvahiLock lock(session_->poll);
        resolver_ =
            avahi_host_name_resolver_new(session_->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, hostName.c_str(),
                                         AVAHI_PROTO_INET, AvahiLookupFlags(0), &AvahiHostRequest::answered, this);
        if (resolver_) session_->pending.insert(this);
        return resolver_ != nullptr;
    }

    void cancel() override {
        gate_->open = false;
        AvahiLock lock(session_->poll);
        session_->pending.erase(this);
        if (resolver_) avahi_host_name_resolver_free(resolver_);
        resolver_ = nullptr;
    }

    void sessionFailed() override { send(std::nullopt); }

private:
    static void answered(AvahiHostNameResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
                         const ::AvahiAddress* a, AvahiLookupResultFlags, void* userdata) {
        auto* self = static_cast<AvahiHostRequest*>(userdata);
        // The first answer settles the lookup, so a session failure after it has nothing left to
        // tell.
        self->session_->pending.erase(self);
        std::optional<std::string> text;
        if (event == AVAHI_RESOLVER_FOUND && a && a->proto == AVAHI_PROTO_INET) {
            char buf[INET_ADDRSTRLEN] = {};
            if (::inet_ntop(AF_INET, &a->data.ipv4.address, buf, sizeof buf)) text = buf;
        }
        self->send(std::move(text));
    }

    void send(std::optional<std::string> text) {
        // Keeps the promise of a single answer, whether the resolver or the session's failure
        // comes first.
        if (ended_) return;
        ended_ = true;
        hop_([gate = gate_, done = done_, text = std::move(text)]() mutable {
            if (gate->open) (*done)(std::move(text));
        });
    }

    std::shared_ptr<AvahiSession::Impl> session_;
    AvahiHop hop_;
    std::shared_ptr<Done> done_;
    std::shared_ptr<AvahiGate> gate_ = std::make_shared<AvahiGate>();
    AvahiHostNameResolver* resolver_ = nullptr;
    bool ended_ = false;  // poll thread only
};

}  // namespace

AvahiSession::AvahiSession() : impl_(std::make_shared<Impl>()) {}

// Lets go of this object's share of the Impl; while a request still holds one, the connection and
// its thread go on.
AvahiSession::~AvahiSession() = default;

// Each step that fails records its reason and returns the session as it stands, and the Impl's
// destructor later frees what was made. The thread starts last, so the client is set up before any
// callback can come from it.
std::shared_ptr<AvahiSession> AvahiSession::open() {
    std::shared_ptr<AvahiSession> session(new AvahiSession());
    Impl& impl = *session->impl_;
    impl.poll = avahi_threaded_poll_new();
    if (!impl.poll) {
        impl.fail("no memory for its event loop");
        return session;
    }
    int error = 0;
    // Without AVAHI_CLIENT_NO_FAIL a missing daemon fails here, at once.
    impl.client =
        avahi_client_new(avahi_threaded_poll_get(impl.poll), AvahiClientFlags(0), &Impl::clientChanged, &impl, &error);
    if (!impl.client) {
        impl.fail(avahi_strerror(error));
        return session;
    }
    if (avahi_threaded_poll_start(impl.poll) < 0) {
        impl.fail("its event loop could not start");
        return session;
    }
    impl.running = true;
    // The thread is running by now and may have lost the daemon already; in that case the failure
    // just said must not be forgotten.
    if (impl.usable()) avahiReached();
    return session;
}

bool AvahiSession::usable() const { return impl_->usable(); }

std::string AvahiSession::failure() const {
    std::lock_guard lock(impl_->failureMutex);
    return impl_->failure;
}

std::unique_ptr<AvahiRequest> AvahiSession::browse(const std::string& type, std::set<int> leftOut, AvahiHop hop,
                                                   std::function<void(std::vector<AvahiService>)> onResults) {
    // Here onResults is never called, unlike the lookups below, which answer with nothing when the
    // session is unusable.
    if (!usable()) return std::make_unique<AvahiNothing>();
    auto request =
        std::make_unique<AvahiBrowseRequest>(impl_, std::move(leftOut), std::move(hop), std::move(onResults));
    // A type the daemon refuses is browsed as nothing, as a browser that
    // fails later is.
    request->begin(type);
    return request;
}

std::unique_ptr<AvahiRequest> AvahiSession::resolveService(
    const std::string& name, const std::string& type, const std::string& domain, AvahiHop hop,
    std::function<void(std::optional<std::vector<AvahiAddress>>)> onReport) {
    if (!usable()) {
        hop([onReport = std::move(onReport)] { onReport(std::nullopt); });
        return std::make_unique<AvahiNothing>();
    }
    // The hop and the callback are copied, not moved, because both are needed again if begin()
    // fails.
    auto request = std::make_unique<AvahiServiceRequest>(impl_, hop, onReport);
    if (!request->begin(name, type, domain)) {
        // Gone before the fallback answer is sent, which leaves that answer as the sole one.
        // begin() can fail even after usable() said yes, as the daemon may refuse the request or
        // go away in between.
        request.reset();
        hop([onReport = std::move(onReport)] { onReport(std::nullopt); });
        return std::make_unique<AvahiNothing>();
    }
    return request;
}

std::unique_ptr<AvahiRequest> AvahiSession::resolveHost(const std::string& hostName, AvahiHop hop,
                                                        std::function<void(std::optional<std::string>)> done) {
    if (!usable()) {
        // Even this answer goes through the hop, so the caller's function runs where it expects
        // to.
        hop([done = std::move(done)] { done(std::nullopt); });
        return std::make_unique<AvahiNothing>();
    }
    auto request = std::make_unique<AvahiHostRequest>(impl_, hop, done);
    if (!request->begin(hostName)) {
        request.reset();
        hop([done = std::move(done)] { done(std::nullopt); });
        return std::make_unique<AvahiNothing>();
    }
    return request;
}

}  // namespace platform
