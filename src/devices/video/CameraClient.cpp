/*
 * Keeps one camera identified, seeded with its current values and supplied with setting writes,
 * all of it on a serial queue. An attempt runs from identify() through productRead() to
 * identityRead(), which publishes the connected state, asks for the declared groups and wakes the
 * values that waited. A set value travels through a batch into pending_, and schedule() decides
 * when write() may send it; written() then frees the group for its next turn. Failures meet in
 * fail(), which publishes them and arms one delayed retry. Working state is touched on the queue
 * only, while the state, the detail and the open batch have locks because callers on other threads
 * reach them.
 */
#include "devices/video/CameraClient.h"

#include "net/HostUrl.h"
#include "net/HttpRequests.h"
#include "net/VirtualGate.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

const std::string kCameraProduct = "system/product";
const std::string kCameraIdentity = "camera/id";

// Rounds to the nearest millisecond with a floor of one: 0.05 gives 50 ms, and zero or a negative
// time gives 1 ms rather than 0.
std::chrono::milliseconds cameraMillis(double seconds) {
    return std::chrono::milliseconds(std::llround(std::max(seconds, 0.001) * 1000.0));
}

// Status 0 means that no HTTP answer came, so nothing is added to the message; 404 with ", HTTP "
// before it gives ", HTTP 404".
std::string cameraStatusWords(int status, const char* before) {
    return status != 0 ? before + std::to_string(status) : std::string();
}

}  // namespace

const char* CameraClient::rawValue(State s) {
    switch (s) {
        case State::connecting:
            return "connecting";
        case State::connected:
            return "connected";
        case State::failed:
            return "failed";
        case State::notACamera:
            return "notACamera";
    }
    // Reached only by a value outside the enumerators, since each of the four returns above.
    return "connecting";
}

std::optional<std::string> CameraClient::baseFor(const std::string& host) {
    // The same test of a host text as every HTTP device client makes.
    const auto made = HostUrl::make(host, CameraWire::apiPath);
    if (!made) return std::nullopt;
    QUrl url(QString::fromStdString(*made));
    // The colon test looks at the caller's text, not at the built address: "cam1" gets port 80
    // written out, while "cam1:8080" keeps 8080.
    if (host.find(':') == std::string::npos) url.setPort(80);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

// Leaves queue_ and base_ empty. The missing queue is what makes post(), set() and haltForQuit()
// return early, so any new code that uses queue_ directly needs the same test.
CameraClient::CameraClient(std::string name, std::string host)
    : name(std::move(name)), host(std::move(host)), retryDelay_(timing_.retryBase) {}

CameraClient::CameraClient(const CameraDef& device) : CameraClient(device, Timing{}) {}

// The initialisers run in the order the members are declared, not the order written here. An
// unusable host leaves base_ empty but still gets a queue, so that identify() can report it.
CameraClient::CameraClient(const CameraDef& device, Timing timing)
    : name(device.name),
      host(device.host),
      timing_(timing),
      base_(baseFor(device.host)),
      queue_(platform::DispatchQueue::create("parlane.camera." + device.name)),
      retryDelay_(timing.retryBase) {
    if (base_) urlHost_ = QUrl(QString::fromStdString(*base_)).host().toStdString();
}

CameraClient::~CameraClient() = default;

// Runs work on the queue with the client kept alive for its duration. If no shared_ptr owns the
// client, weak_from_this() is empty and the work is silently dropped, which is why the constructor
// can't post anything.
void CameraClient::post(std::function<void(CameraClient&)> work) {
    if (!queue_) return;
    {
        // A value set after this work must not reach the queue before it.
        std::lock_guard l(incomingLock_);
        // Closing the batch makes the next set() open a new one behind this work. With set A, set
        // B, declare, set C, the values A and B share a batch ahead of the declare, and C travels
        // in a second batch after it.
        incoming_.reset();
    }
    queue_->async([weak = weak_from_this(), work = std::move(work)] {
        // Dropped at quit: nothing asked before it goes out after it.
        if (auto self = weak.lock(); self && !self->halted_) work(*self);
    });
}

// Built at the first request, so it must be called on the queue: http_ has no lock, and
// haltForQuit() and shutdown() test it there to see whether there is anything to cancel.
HttpRequests& CameraClient::http() {
    if (!http_) {
        HttpRequests::Limits limits;
        limits.transferTimeout = cameraMillis(timing_.transferTimeout);
        limits.wholeRequest = cameraMillis(timing_.wholeTimeout);
        limits.connections = connectionsPerHost;
        limits.bodyCap = bodyCap;
        http_ = std::make_unique<HttpRequests>(queue_->context(), limits);
    }
    return *http_;
}

// Requests are made only after identify() has found base_ usable, so the empty fallback just
// spares an unchecked access.
void CameraClient::get(const std::string& path, std::function<void(HttpRequests::Answer)> done) {
    http().send({HttpRequests::Method::get, base_.value_or(std::string()) + path, std::nullopt, {}, std::nullopt},
                std::move(done));
}

CameraClient::State CameraClient::state() const {
    std::lock_guard l(stateLock_);
    return state_;
}

std::string CameraClient::detail() const {
    std::lock_guard l(stateLock_);
    return detail_;
}

// The qualified name bypasses virtual dispatch: the client's own decisions follow state_ even
// where a subclass overrides state().
CameraClient::State CameraClient::current() const { return CameraClient::state(); }

// Without a detail the former text stays. The lock ends with this method, before event() or
// stateChanged() is called, so a callback may read state() and detail() without deadlocking on it.
void CameraClient::publish(State s, std::optional<std::string> detail) {
    std::lock_guard l(stateLock_);
    state_ = s;
    if (detail) detail_ = std::move(*detail);
}

void CameraClient::event(const std::string& kind, const std::string& text) const {
    if (onEvent) onEvent(kind, text);
}

void CameraClient::stateChanged() const {
    if (onState) onState();
}

// ---- the operations callers queue

void CameraClient::start() {
    post([](CameraClient& c) { c.identify(); });
}

void CameraClient::set(const CameraParam& param, double value) {
    if (!queue_) return;
    std::shared_ptr<Incoming> batch;
    {
        std::lock_guard l(incomingLock_);
        // While a batch is open its queue hop is still to come, so adding the value is enough and
        // no second hop is needed.
        if (incoming_) {
            incoming_->values.push_back({param.endpoint, param.field, value});
            return;
        }
        incoming_ = batch = std::make_shared<Incoming>();
        batch->values.push_back({param.endpoint, param.field, value});
    }
    queue_->async([weak = weak_from_this(), batch] {
        if (auto self = weak.lock(); self && !self->halted_) self->takeIncoming(batch);
    });
}

void CameraClient::takeIncoming(const std::shared_ptr<Incoming>& batch) {
    std::vector<Incoming::Value> values;
    {
        std::lock_guard l(incomingLock_);
        // Only this batch is closed: a post() may have detached it already and a later set()
        // opened another, which must stay open for its own hop. Once it is detached no caller can
        // append, so the values can be used outside the lock.
        if (incoming_ == batch) incoming_.reset();
        values = std::move(batch->values);
    }
    if (stopped_) return;
    for (const auto& v : values) {
        // The latest value of a field replaces the one waiting. If 0.1, 0.2 and 0.3 arrive for one
        // field of an idle, connected group, 0.1 may go out at once, while 0.2 and 0.3 merge and
        // only 0.3 follows.
        pending_[v.endpoint][v.field] = v.value;
        schedule(v.endpoint);
    }
}

void CameraClient::declare(std::set<std::string> endpoints) {
    post([endpoints = std::move(endpoints)](CameraClient& c) {
        if (c.stopped_) return;
        // The new list replaces the old one, but seeded_ is kept, so a group that was already
        // asked for isn't read again. When the camera isn't connected, identityRead() does the
        // seeding later.
        c.declared_.clear();
        c.declared_.insert(endpoints.begin(), endpoints.end());
        if (c.current() == State::connected) c.seed();
    });
}

void CameraClient::supervise() {
    post([](CameraClient& c) {
        // A host that can make no address is never asked: only a corrected
        // definition, which makes a new client, helps.
        if (c.stopped_ || !c.base_ || c.current() == State::connected) return;
        // With no attempt so far the idle time is set just past the grace, 61 s against 60 s, so
        // the check passes at once. Each identify() renews lastAttempt_, which keeps supervision
        // quiet while retries are running.
        const double idle =
            c.lastAttempt_ ? platform::seconds(platform::monoNow() - *c.lastAttempt_) : c.timing_.supervisionGrace + 1;
        if (idle <= c.timing_.supervisionGrace) return;
        // The bound keeps the conversion to an integer in range for any idle time.
        const auto whole = static_cast<long long>(std::min(idle, 1e15));
        c.event("system",
                "camera '" + c.name + "' had not been reached in " + std::to_string(whole) + " s — trying again");
        c.identify();
    });
}

void CameraClient::haltForQuit() {
    // Set before the sync so that work already queued turns into nothing and the wait below stays
    // short.
    halted_ = true;
    if (!queue_) return;
    // Waits until the queue has cleared its state, which is why capturing this directly is enough.
    // Raising the generation makes a waiting retry stale, and emptying armed_ disarms the write
    // timers.
    queue_->sync([this] {
        stopped_ = true;
        ++retryGeneration_;
        retryPending_ = false;
        pending_.clear();
        armed_.clear();
        inFlight_.clear();
        if (http_) http_->cancelAll();
    });
}

void CameraClient::shutdown() {
    post([](CameraClient& c) {
        c.stopped_ = true;
        ++c.retryGeneration_;
        c.retryPending_ = false;
        c.pending_.clear();
        c.armed_.clear();
        c.inFlight_.clear();
        if (c.http_) c.http_->cancelAll();
        // No detail is passed, so the last text stays on display, and onState isn't called.
        c.publish(State::failed);
    });
}

// ---- identification

void CameraClient::identify() {
    if (stopped_) return;
    // Whatever retry was waiting is overtaken by this attempt.
    ++retryGeneration_;
    retryPending_ = false;
    // Answers and lookup timers carry this number; any that belong to an earlier attempt are
    // ignored when they arrive.
    const auto serial = ++identifySerial_;
    lastAttempt_ = platform::monoNow();

    if (!base_) {
        publish(State::failed, "not a usable address");
        // Reported once per client, since the host can't change during its life.
        if (!saidUnusable_) {
            saidUnusable_ = true;
            event("fault", "camera '" + name + "': “" + host + "” is not a usable host or host:port — not connecting");
        }
        stateChanged();
        return;
    }
    // Asked again at each attempt. While the name is being looked up the state stays as it was and
    // a short timer repeats the attempt, without touching the growing retry delay.
    const auto verdict = VirtualGate::forClient(urlHost_);
    if (verdict.lookingUp) {
        queue_->after(platform::fromSeconds(timing_.lookupRetry), [weak = weak_from_this(), serial] {
            auto c = weak.lock();
            if (c && !c->stopped_ && c->identifySerial_ == serial) c->identify();
        });
        return;
    }
    if (verdict.refusal) {
        fail(*verdict.refusal);
        return;
    }
    publish(State::connecting);
    stateChanged();
    get(kCameraProduct, [weak = weak_from_this(), serial](HttpRequests::Answer a) {
        auto c = weak.lock();
        if (!c) return;
        // A transport error and an answer that can't be read as a product both become an empty
        // product; the status tells them apart in the message.
        auto product = a.error ? std::nullopt : CameraWire::product(a.status, a.body);
        c->productRead(serial, a.status, std::move(product));
    });
}

void CameraClient::productRead(std::uint64_t serial, int status, std::optional<CameraWire::Product> product) {
    if (stopped_ || serial != identifySerial_) return;
    if (!product) {
        const std::string where = host.empty() ? "(no address)" : host;
        fail("no answer from " + where + (status != 0 ? " (HTTP " + std::to_string(status) + ")" : " — unreachable"));
        return;
    }
    get(kCameraIdentity, [weak = weak_from_this(), serial, product = *product](HttpRequests::Answer a) {
        auto c = weak.lock();
        if (!c) return;
        const bool isCamera = !a.error && CameraWire::isObject(a.status, a.body);
        c->identityRead(serial, product, a.status, isCamera);
    });
}

void CameraClient::identityRead(std::uint64_t serial, const CameraWire::Product& product, int status, bool isCamera) {
    if (stopped_ || serial != identifySerial_) return;
    if (!isCamera) {
        publish(State::notACamera, product.model + " — not a camera");
        // Forgetting the last failure lets the same failure be reported again later, and keeps a
        // later success from announcing it as resolved.
        lastLoggedFailure_.reset();
        event("fault", "camera '" + name + "': " + host + " answers as " + product.model +
                           ", which is not a camera (no /camera/id" + cameraStatusWords(status, ", HTTP ") +
                           ") — nothing will be sent to it");
        stateChanged();
        // No retry: supervision asks again.
        return;
    }
    // Must come before seed() and the scheduling below, because schedule() and write() do nothing
    // unless the state is connected.
    publish(State::connected, product.model + " · " + product.firmware);
    retryDelay_ = timing_.retryBase;
    if (lastLoggedFailure_) {
        lastLoggedFailure_.reset();
        event("system", "resolved: camera '" + name + "' is answering at " + host);
    }
    event("system", "camera '" + name + "' is " + product.model + " (firmware " + product.firmware + ") at " + host);
    stateChanged();
    seed();
    // The names are copied first because schedule() may write at once, and write() erases from
    // pending_, which would invalidate an iterator over it.
    std::vector<std::string> waiting;
    for (const auto& [endpoint, values] : pending_)
        if (!values.empty()) waiting.push_back(endpoint);
    for (const auto& endpoint : waiting) schedule(endpoint);
}

// ---- seeding

void CameraClient::seed() {
    std::vector<std::string> toRead;
    for (const auto& endpoint : declared_)
        if (!seeded_.count(endpoint)) toRead.push_back(endpoint);
    for (const auto& endpoint : toRead) {
        // Marked when asked, not when answered, so a reconnection or a second declare() doesn't
        // send the same read twice.
        seeded_.insert(endpoint);
        get(endpoint, [weak = weak_from_this(), endpoint](HttpRequests::Answer a) {
            auto c = weak.lock();
            if (!c) return;
            auto values = a.error ? std::nullopt : CameraWire::seed(endpoint, a.status, a.body);
            c->seedRead(endpoint, std::move(values), a.status);
        });
    }
}

void CameraClient::seedRead(const std::string& endpoint, std::optional<CameraWire::Values> values, int status) {
    if (stopped_) return;
    if (values) {
        for (const auto& [key, v] : *values) known_[endpoint][key] = v;
    } else {
        event("fault", "camera '" + name + "': could not read " + endpoint + cameraStatusWords(status, " (HTTP ") +
                           (status != 0 ? ")" : "") +
                           " — fields this show does not drive will be set to their defaults");
    }
    // Marked after a failed read as well; otherwise schedule() would hold back the writes of this
    // group for good.
    seedDone_.insert(endpoint);
    if (const auto it = pending_.find(endpoint); it != pending_.end() && !it->second.empty()) schedule(endpoint);
}

// ---- writing

void CameraClient::schedule(const std::string& endpoint) {
    if (stopped_ || current() != State::connected) return;
    // A group is never both armed and in flight. In either case the value just stays in pending_:
    // the timer will take it, or written() will schedule it.
    if (inFlight_.count(endpoint) || armed_.count(endpoint)) return;
    // A group the show drives keeps the camera's other keys: it waits for
    // its read, whose answer schedules it.
    if (declared_.count(endpoint) && !seedDone_.count(endpoint)) return;
    const auto last = lastWrite_.find(endpoint);
    // A group never written counts as having waited long enough. With an interval of 0.05 s and a
    // last start 0.02 s ago, the timer below is set for the remaining 0.03 s.
    const double elapsed =
        last == lastWrite_.end() ? timing_.minInterval : platform::seconds(platform::monoNow() - last->second);
    if (elapsed >= timing_.minInterval) {
        write(endpoint);
        return;
    }
    armed_.insert(endpoint);
    queue_->after(platform::fromSeconds(timing_.minInterval - elapsed), [weak = weak_from_this(), endpoint] {
        auto c = weak.lock();
        // Erasing the mark also tests it: after a shutdown has emptied armed_ the erase finds
        // nothing and the timer does no more.
        if (!c || !c->armed_.erase(endpoint)) return;
        c->write(endpoint);
    });
}

void CameraClient::write(const std::string& endpoint) {
    if (stopped_ || current() != State::connected) return;
    const auto it = pending_.find(endpoint);
    if (it == pending_.end() || it->second.empty()) return;
    // Taken out whole, so values set while the request runs collect in a fresh entry. The copy
    // held by the answer's handler is what a failed write puts back.
    const CameraWire::Values taken = std::move(it->second);
    pending_.erase(it);
    auto& known = known_[endpoint];
    const auto body = CameraWire::body(endpoint, taken, known);
    // Remembered at sending, not at the answer, so the next body of this group carries these
    // values for the keys it doesn't change.
    for (const auto& [key, v] : taken) known[key] = v;
    if (!body) return;
    inFlight_.insert(endpoint);
    lastWrite_[endpoint] = platform::monoNow();
    http().send(
        {HttpRequests::Method::put, base_.value_or(std::string()) + endpoint, *body, "application/json", std::nullopt},
        [weak = weak_from_this(), endpoint, taken](HttpRequests::Answer a) {
            if (auto c = weak.lock()) c->written(endpoint, taken, a.status, a.error);
        });
}

void CameraClient::written(const std::string& endpoint, const CameraWire::Values& taken, int status,
                           const std::optional<std::string>& error) {
    if (stopped_) return;
    inFlight_.erase(endpoint);
    if (error) {
        // The camera may never have taken these values: they wait again, under any
        // set since, and go out once it answers again.
        auto& waiting = pending_[endpoint];
        // emplace() leaves a key that is already there: if 0.4 failed and 0.6 was set meanwhile,
        // 0.6 stays.
        for (const auto& [key, v] : taken) waiting.emplace(key, v);
        fail("PUT " + endpoint + " failed — " + *error);
    } else if (status < 200 || status > 299)
        event("fault", "camera '" + name + "': PUT " + endpoint + " refused (HTTP " + std::to_string(status) + ")");
    // After a transport failure the state is no longer connected, so this does nothing and
    // identityRead() wakes the group later.
    if (const auto it = pending_.find(endpoint); it != pending_.end() && !it->second.empty()) schedule(endpoint);
}

// ---- failing and retrying

void CameraClient::fail(const std::string& text) {
    publish(State::failed, text);
    // A camera that stays away fails with the same text at each retry; it is reported once until
    // the text changes or an identification clears it. An empty optional differs from any text.
    if (text != lastLoggedFailure_) {
        lastLoggedFailure_ = text;
        event("fault-timing", "camera '" + name + "': " + text);
    }
    stateChanged();
    retryLater();
}

void CameraClient::retryLater() {
    // One retry at a time: failures that come while one waits (several
    // writes timing out together) join it instead of starting chains of
    // their own.
    if (stopped_ || retryPending_) return;
    retryPending_ = true;
    const double d = retryDelay_;
    // With the default times the waits run 2, 4, 8, 16, 30, 30 s, and identityRead() returns them
    // to the base once the camera answers.
    retryDelay_ = std::min(2 * d, timing_.retryCap);
    const auto generation = ++retryGeneration_;
    queue_->after(platform::fromSeconds(d), [weak = weak_from_this(), generation] {
        auto c = weak.lock();
        if (!c || c->retryGeneration_ != generation) return;
        c->retryPending_ = false;
        if (c->stopped_ || c->current() == State::connected) return;
        c->identify();
    });
}
