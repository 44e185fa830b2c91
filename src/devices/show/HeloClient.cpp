/*
 * Keeps watch on one HELO over HTTP: it identifies the device, polls its two engines, sends it
 * commands and tells of changes and failures. Public calls hand their work to the client's queue,
 * where requests, timers and most of the state live; other threads read a copy of the published
 * snapshot under a lock. Identification reads the record state, then the stream state, and starts
 * the poll timer. A lost device goes through fail(), which queues the next identification. A
 * generation number, raised by a new identification, a failure or a shutdown, makes older polling
 * answers and timers end without effect.
 */
#include "devices/show/HeloClient.h"

#include "net/VirtualGate.h"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>

using platform::monoNow;

namespace {

// Rounds to the nearest millisecond and turns a negative time into zero: 2.5 gives 2500 ms.
std::chrono::milliseconds heloMillis(double seconds) {
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(std::max(0.0, seconds) * 1000.0)));
}

bool heloSuccess(int status) { return status >= 200 && status <= 299; }

// The host part of the URL made of the host text, which the network gate
// judges: no port, no brackets around an IPv6 address.
std::string heloGateHost(const std::string& url) { return QUrl(QString::fromStdString(url)).host().toStdString(); }

}  // namespace

std::string_view HeloClient::rawValue(State state) {
    switch (state) {
        case State::connecting:
            return "connecting";
        case State::connected:
            return "connected";
        case State::failed:
            return "failed";
    }
    return "failed";
}

// Makes no queue, so onQueue() drops whatever it is given and the destructor has nothing to take
// down.
HeloClient::HeloClient(std::string name, std::string host) : name(std::move(name)), host(std::move(host)) {}

HeloClient::HeloClient(std::string name, std::string host, const Timing& timing, Password password, Callbacks callbacks)
    : name(std::move(name)),
      host(std::move(host)),
      timing_(timing),
      password_(std::move(password)),
      callbacks_(std::move(callbacks)),
      retryDelay_(timing.retryFloor) {}

std::shared_ptr<HeloClient> HeloClient::start(std::string name, std::string host, Timing timing, Password password,
                                              Callbacks callbacks) {
    std::shared_ptr<HeloClient> client(
        new HeloClient(std::move(name), std::move(host), timing, std::move(password), std::move(callbacks)));
    // The queue is made after the shared pointer exists, because onQueue() takes a weak reference
    // to the client, which a constructor cannot yet give. The first work makes the loader on the
    // queue's thread, so calls queued later find it in place.
    client->queue_ = platform::DispatchQueue::create("parlane.helo." + client->name);
    client->onQueue([](HeloClient& c) {
        HttpRequests::Limits limits;
        limits.transferTimeout = heloMillis(c.timing_.requestTimeout);
        limits.wholeRequest = heloMillis(2 * c.timing_.requestTimeout);
        c.http_ = std::make_unique<HttpRequests>(c.queue_->context(), limits);
        c.identify();
    });
    return client;
}

HeloClient::~HeloClient() {
    if (!queue_) return;
    // The requests and their loader live on the queue's thread and end there.
    auto drop = [this] {
        pollTimer_.reset();
        http_.reset();
    };
    // The last reference may be let go by work on the queue itself, where a sync would wait for
    // its own end. From another thread the sync blocks until the drop is done, which keeps the
    // captured pointer valid.
    if (queue_->isCurrent()) drop();
    else queue_->sync(drop);
}

template <typename F>
void HeloClient::onQueue(F work) {
    if (!queue_) return;
    queue_->async([weak = weak_from_this(), work = std::move(work)] {
        // Dropped at quit: nothing asked before it goes out after it.
        if (auto self = weak.lock(); self && !self->halted_) work(*self);
    });
}

void HeloClient::event(const std::string& kind, const std::string& text) {
    if (callbacks_.onEvent) callbacks_.onEvent(kind, text);
}

template <typename F>
void HeloClient::publish(F change) {
    {
        std::lock_guard lock(snapLock_);
        change(snap_);
    }
    // Called after the lock is released, so the callback can ask for snapshot(), which takes the
    // same lock.
    if (callbacks_.onState) callbacks_.onState();
}

HeloClient::Snapshot HeloClient::snapshot() const { return published(); }

HeloClient::Snapshot HeloClient::published() const {
    std::lock_guard lock(snapLock_);
    return snap_;
}

HeloClient::State HeloClient::currentState() const {
    std::lock_guard lock(snapLock_);
    return snap_.state;
}

// ---- Calls from other threads

SendOutcome HeloClient::command(HELO::Command command) {
    // A first check on the caller's thread. The state may change before the queue gets to the
    // command, so doCommand() checks again; "sent" here means queued, and a later refusal by the
    // device comes as an event.
    if (currentState() != State::connected)
        return SendOutcome::refused("HELO '" + name + "' not connected \u2014 nothing sent");
    onQueue([command](HeloClient& c) { c.doCommand(command); });
    return SendOutcome::sent();
}

void HeloClient::supervise() {
    onQueue([](HeloClient& c) { c.doSupervise(); });
}

void HeloClient::passwordChanged() {
    onQueue([](HeloClient& c) { c.doPasswordChanged(); });
}

void HeloClient::haltForQuit() {
    // Set before the sync, so work already waiting in the queue is skipped instead of holding up
    // the quit. The shutdown goes straight to the queue, since onQueue() would now drop it.
    halted_ = true;
    if (!queue_) return;
    queue_->sync([this] { doShutdown(); });
}

void HeloClient::shutdown() {
    onQueue([](HeloClient& c) { c.doShutdown(); });
}

// ---- Requests, on the queue

void HeloClient::request(const std::string& path, std::optional<std::string> form,
                         std::function<void(HttpRequests::Answer)> done) {
    // Sends a GET with the session cookie, or a POST when there is a form. With no usable URL or
    // no loader, done is given an empty answer before this returns, so callers must have their
    // state ready first.
    const auto url = HELO::url(host, path);
    if (!url || !http_) {
        done(HttpRequests::Answer{});
        return;
    }
    HttpRequests::Request r;
    r.url = *url;
    if (form) {
        r.method = HttpRequests::Method::post;
        r.contentType = "application/x-www-form-urlencoded";
    } else {
        // The sign-in itself goes without the session it replaces.
        r.cookie = cookie_;
    }
    r.body = std::move(form);
    // The weak reference lets the client go while a request is out. Holding self while done runs
    // is what keeps valid the bare "this" that the callbacks in this class capture.
    http_->send(std::move(r), [weak = weak_from_this(), done = std::move(done)](HttpRequests::Answer answer) {
        auto self = weak.lock();
        if (!self) return;
        // An answer that began and did not come whole is, to a HELO, no
        // answer at all.
        if (answer.error) answer = HttpRequests::Answer{0, {}, std::nullopt, std::move(answer.error)};
        done(std::move(answer));
    });
}

void HeloClient::authed(const std::string& path, AuthedDone done, bool againIfSignedInSince) {
    // Kept to tell, when a 404 comes back, whether another request has signed in since this one
    // left.
    const std::optional<std::string> sentWith = cookie_;
    request(path, std::nullopt, [this, path, done = std::move(done), sentWith, againIfSignedInSince](
                                    HttpRequests::Answer first) {
        // A 404 may mean that a sign-in is needed, so it is the one status that leads on to
        // signIn(). Any other goes to the caller as it came, status 0 for no answer included.
        if (first.status != 404 || stopped_) {
            done(first.status, first.body, std::nullopt);
            return;
        }
        // Two requests that meet the same ended session can have their 404s
        // read one after the other, the second only once the first one's
        // sign-in is done: the second then has a session to go on with.
        if (againIfSignedInSince && cookie_ && cookie_ != sentWith && !signInWaiters_) {
            // Passing false allows this repeat once; another 404 then goes on to a sign-in, so two
            // requests cannot keep sending each other round.
            authed(path, done, false);
            return;
        }
        signIn([this, path, done, first](const SignInOutcome& outcome) {
            switch (outcome.kind) {
                case SignIn::signedIn:
                    // Signed in, the same path is asked once more with the new cookie.
                    request(path, std::nullopt, [this, done](HttpRequests::Answer again) {
                        if (again.status != 404) {
                            done(again.status, again.body, std::nullopt);
                            return;
                        }
                        const HELO::Refused still{
                            "took the password saved for it and still answers 404 \u2014 not a HELO",
                            "404 after signing in"};
                        // Remembered as a refusal although the password was taken, so that the
                        // following polls do not sign in again each time with the same result.
                        remember(still);
                        done(404, again.body, still);
                    });
                    return;
                case SignIn::refused:
                    done(first.status, first.body, outcome.refusal);
                    return;
                case SignIn::nothingSaved:
                    // The first 404 goes back without a refusal, and HELO::read() then words it as
                    // a device that may need a password.
                    done(first.status, first.body, std::nullopt);
                    return;
                case SignIn::noAnswer:
                    // The device answered the request but not the sign-in; this is reported as no
                    // answer, as if the request itself had met silence.
                    done(0, std::string(), std::nullopt);
                    return;
            }
        });
    });
}

void HeloClient::signIn(SignInWaiter waiter) {
    // One sign-in runs at a time: a list that exists means one is under way, and later callers
    // wait for its outcome.
    if (signInWaiters_) {
        signInWaiters_->push_back(std::move(waiter));
        return;
    }
    // Asked afresh each time, on this queue and outside the lock: the store
    // may wait for the keyring to be unlocked.
    const std::optional<std::string> password = password_ ? password_() : std::nullopt;
    if (stopped_) return;
    if (!password || password->empty()) {
        waiter({SignIn::nothingSaved, {}});
        return;
    }
    // The same password, refused a short while ago, gets the remembered refusal without a request.
    // A different one, or the same after refusalMemory seconds, is tried.
    if (refusedPassword_ && *password == *refusedPassword_ &&
        platform::seconds(monoNow() - refusedAt_) < timing_.refusalMemory) {
        waiter({SignIn::refused, refusedAs_});
        return;
    }
    // The list must exist before the request goes out, because request() may call back at once and
    // the callback takes the waiters from it.
    signInWaiters_.emplace(std::vector<SignInWaiter>{std::move(waiter)});
    cookie_.reset();
    // What remember() will store as refused, also when authed() calls it after the sign-in has
    // ended.
    offered_ = password;
    request(std::string(HELO::loginPath), HELO::loginBody(*password), [this](HttpRequests::Answer answer) {
        SignInOutcome outcome;
        if (answer.status == 0) {
            outcome.kind = SignIn::noAnswer;
        } else {
            const auto setCookie = answer.setCookie ? std::optional<std::string_view>(*answer.setCookie) : std::nullopt;
            const HELO::Login login = HELO::readLogin(answer.status, setCookie, answer.body);
            if (const auto* in = std::get_if<HELO::SignedIn>(&login)) {
                cookie_ = in->cookie;
                refusedPassword_.reset();
                outcome.kind = SignIn::signedIn;
            } else {
                const auto& refused = std::get<HELO::Refused>(login);
                remember(refused);
                outcome = {SignIn::refused, refused};
            }
        }
        // The list is moved out and cleared before any waiter runs: a waiter may start requests
        // that need a sign-in of their own, which must not join the list being walked.
        auto waiters = std::move(*signInWaiters_);
        signInWaiters_.reset();
        for (auto& w : waiters) w(outcome);
    });
}

void HeloClient::remember(const HELO::Refused& refusal) {
    refusedPassword_ = offered_;
    refusedAt_ = monoNow();
    refusedAs_ = refusal;
    // A session that came with a refused password is dropped, so later requests go out without it.
    cookie_.reset();
}

void HeloClient::ask(std::string_view param, AskDone done) {
    authed(HELO::getPath(param), [param = std::string(param), done = std::move(done)](
                                     int status, const std::string& body, std::optional<HELO::Refused> refusal) {
        // The three outcomes stay apart for unanswered(): nothing for silence, NotHELO for a
        // refused sign-in, and otherwise the judgement of the reply.
        if (status == 0) return done(std::nullopt);
        if (refusal) return done(HELO::Answer(HELO::NotHELO{refusal->why, refusal->row}));
        done(HELO::read(status, body, param));
    });
}

// ---- Identification and polling

void HeloClient::identify() {
    if (stopped_) return;
    lastAttempt_ = monoNow();
    // From here on, answers and timers that belong to an earlier round find another number and
    // stop. The timer and the in-flight mark of that round go with it.
    const std::uint64_t generation = ++generation_;
    pollTimer_.reset();
    pollInFlight_ = false;

    const auto url = HELO::url(host, "/");
    if (!url) {
        if (auto said = faults_.failure("helo '" + name + "': \u201C" + host +
                                        "\u201D is not a usable host or host:port \u2014 not connecting"))
            event("fault", *said);
        publish([](Snapshot& s) {
            s.state = State::failed;
            s.detail = "not a usable address";
        });
        // No retry is queued, and doSupervise() passes such a host by, since the same text would
        // fail again.
        return;
    }
    const auto verdict = VirtualGate::forClient(heloGateHost(*url));
    if (verdict.lookingUp) {
        // Nothing is wrong yet: the name's first lookup is still running.
        queue_->after(platform::fromSeconds(timing_.lookupRetry), [weak = weak_from_this(), generation] {
            auto self = weak.lock();
            if (self && !self->stopped_ && self->generation_ == generation) self->identify();
        });
        return;
    }
    if (const auto& refused = verdict.refusal) {
        if (auto said = faults_.failure("helo '" + name + "': " + *refused)) event("fault", *said);
        // Unlike an unusable address, a refusal by the gate is retried, as fail() queues the next
        // attempt.
        fail(*refused);
        return;
    }

    publish([](Snapshot& s) {
        s.state = State::connecting;
        s.detail.reset();
    });
    ask(HELO::recordStateParam, [this, generation](std::optional<HELO::Answer> answer) {
        if (stopped_ || generation != generation_) return;
        const auto* reply = answer ? std::get_if<HELO::Reply>(&*answer) : nullptr;
        if (!reply) {
            unanswered(answer ? std::optional(std::get<HELO::NotHELO>(*answer)) : std::nullopt);
            return;
        }
        // A good answer takes the retry wait back to its floor, and forgetting the last text makes
        // the state be told again after a reconnect.
        retryDelay_ = timing_.retryFloor;
        lastSaid_.reset();
        failingSince_.clear();
        const auto record = HELO::EngineState::from(HELO::Engine::record, *reply);
        // No earlier state is known on a new connection, so an engine found failing in idle gets
        // the ordinary hold and not the longer one.
        note(record, std::nullopt);
        publish([&](Snapshot& s) {
            s.state = State::connected;
            s.record = record;
            s.stream.reset();
            s.faults.clear();
            s.detail.reset();
        });
        if (auto said = faults_.cleared("resolved: helo '" + name + "' is answering at " + host))
            event("system", *said);
        event("helo", name + ": connected \u2014 AJA HELO at " + host + (cookie_ ? ", signed in" : ""));
        // Marked before the timer starts, so a tick cannot begin a second round while the first
        // stream read is still out.
        pollInFlight_ = true;
        readStream(generation);
        startPolling(generation);
    });
}

void HeloClient::note(const HELO::EngineState& now, const std::optional<HELO::EngineState>& was) {
    if (!now.isFailing()) {
        failingSince_.erase(now.engine);
        return;
    }
    // The hold runs from the first poll that saw the failure; later polls neither restart it nor
    // change its length.
    if (failingSince_.contains(now.engine)) return;
    // Falling from recording or streaming straight to failing in idle is how
    // an engine reports a stop it did not finish cleanly; it often settles by
    // itself, so it is held back longer than any other failure.
    const bool closing = now.isFailingInIdle() && was && was->isRunning();
    failingSince_[now.engine] = {monoNow(), closing ? timing_.closingHold : timing_.failingHold};
}

void HeloClient::startPolling(std::uint64_t generation) {
    const auto every = platform::fromSeconds(timing_.pollInterval);
    pollTimer_ = queue_->repeating(
        every,
        [weak = weak_from_this(), generation] {
            auto self = weak.lock();
            // A tick that finds a round still running is skipped, not saved up, so a slow device
            // does not gather a backlog of requests.
            if (!self || self->stopped_ || self->generation_ != generation || self->pollInFlight_) return;
            self->poll(generation);
        },
        every);
}

void HeloClient::poll(std::uint64_t generation) {
    // One round reads the record state and then the stream state. The mark stays up over both and
    // is taken down by a failed record read here or by the answer in readStream().
    pollInFlight_ = true;
    ask(HELO::recordStateParam, [this, generation](std::optional<HELO::Answer> answer) {
        if (stopped_ || generation != generation_) return;
        const auto* reply = answer ? std::get_if<HELO::Reply>(&*answer) : nullptr;
        if (!reply) {
            pollInFlight_ = false;
            unanswered(answer ? std::optional(std::get<HELO::NotHELO>(*answer)) : std::nullopt);
            return;
        }
        const auto record = HELO::EngineState::from(HELO::Engine::record, *reply);
        // Compared before the publish below, which overwrites the earlier state that note() needs
        // to recognise a stop.
        note(record, published().record);
        publish([&](Snapshot& s) { s.record = record; });
        readStream(generation);
    });
}

void HeloClient::readStream(std::uint64_t generation) {
    ask(HELO::streamStateParam, [this, generation](std::optional<HELO::Answer> answer) {
        if (stopped_ || generation != generation_) return;
        pollInFlight_ = false;
        // Silence counts against the whole device, while a reply that is no stream state costs
        // only the stream: the client stays connected and goes on with the record state.
        if (!answer) {
            unanswered(std::nullopt);
            return;
        }
        const auto* reply = std::get_if<HELO::Reply>(&*answer);
        if (!reply) {
            ++streamUnanswered_;
            failingSince_.erase(HELO::Engine::stream);
            publish([](Snapshot& s) { s.stream.reset(); });
            // Once may be a hiccup; twice in a row is how this device is.
            if (streamUnanswered_ >= 2) {
                if (auto said = streamFaults_.failure(
                        "helo '" + name + "': " + host +
                        " answers for its recording as a HELO does, but not for its stream \u2014 what its stream is "
                        "doing is not known here; stream commands are still sent"))
                    event("fault", *said);
            }
            sayState(generation);
            return;
        }
        // One good answer starts the count again, so the fault needs two bad ones in a row.
        streamUnanswered_ = 0;
        const auto stream = HELO::EngineState::from(HELO::Engine::stream, *reply);
        note(stream, published().stream);
        publish([&](Snapshot& s) { s.stream = stream; });
        if (auto said = streamFaults_.cleared("resolved: helo '" + name + "' answers for its stream"))
            event("system", *said);
        sayState(generation);
    });
}

// Ends a polling round. It works out which failures have outlasted their hold, publishes those as
// faults, and tells the state when its text is new and no failure is still held back.
void HeloClient::sayState(std::uint64_t generation) {
    const Snapshot now = published();
    const auto at = monoNow();
    std::set<HELO::Engine> failing, due;
    for (const auto& state : {now.record, now.stream}) {
        if (!state || !state->isFailing()) continue;
        failing.insert(state->engine);
        // With a hold of 10 s, a failure first seen 4 s ago is failing but not due, and one seen
        // 12 s ago is both.
        const auto it = failingSince_.find(state->engine);
        if (it != failingSince_.end() && platform::seconds(at - it->second.at) >= it->second.hold)
            due.insert(state->engine);
    }
    // Published only on a change, so onState is not called again for the same faults.
    if (due != now.faults) publish([&](Snapshot& s) { s.faults = due; });

    // The due engines are a subset of the failing ones, so different sizes mean that at least one
    // failure is still held back.
    if (failing.size() != due.size()) {
        // A failure still held back: say nothing yet, and early on look again
        // soon, so that a short glitch that clears is seen clearing.
        const bool fresh = std::any_of(failingSince_.begin(), failingSince_.end(), [&](const auto& entry) {
            return platform::seconds(at - entry.second.at) < timing_.failingHold;
        });
        if (fresh)
            queue_->after(platform::fromSeconds(timing_.extraPoll), [weak = weak_from_this(), generation] {
                auto self = weak.lock();
                if (self && !self->stopped_ && self->generation_ == generation && !self->pollInFlight_)
                    self->poll(generation);
            });
        return;
    }

    const std::string text = HELO::stateText(now.record, now.stream);
    // The held-back path returns before this point and leaves the last text alone. An engine that
    // goes from idle to failing and back within its hold therefore gives the same text again, and
    // nothing is said.
    if (lastSaid_ == text) return;
    lastSaid_ = text;
    if (due.empty()) {
        // When an engine fault was standing, its end is told as resolved; otherwise the new text
        // goes out as a plain state event.
        if (auto said = engineFaults_.cleared("resolved: helo '" + name + "' is no longer failing \u2014 " + text))
            event("system", *said);
        else event("helo", name + ": " + text);
        return;
    }
    if (auto said = engineFaults_.failure("helo '" + name + "': " + text)) event("fault", *said);
}

// ---- Failure and retry

void HeloClient::unanswered(const std::optional<HELO::NotHELO>& notHELO) {
    // Silence and a wrong answer are told apart by the kind of event, "fault-timing" for the first
    // and "fault" for the second; both then end in fail().
    if (!notHELO) {
        if (auto said = faults_.failure("helo '" + name + "': not answering at " + host)) event("fault-timing", *said);
        fail("not answering");
        return;
    }
    if (auto said =
            faults_.failure("helo '" + name + "': " + host + " " + notHELO->why + " \u2014 nothing will be sent to it"))
        event("fault", *said);
    fail(notHELO->row);
}

void HeloClient::fail(const std::string& detail) {
    // Raised first, so that polling answers still on their way cannot bring back the state cleared
    // below.
    const std::uint64_t generation = ++generation_;
    pollTimer_.reset();
    pollInFlight_ = false;
    streamUnanswered_ = 0;
    failingSince_.clear();
    publish([&](Snapshot& s) {
        s.state = State::failed;
        s.detail = detail;
        s.record.reset();
        s.stream.reset();
        s.faults.clear();
    });
    if (stopped_) return;
    // The wait doubles up to the cap: with a floor of 3 s and a cap of 30 s, failures in a row
    // wait 3, 6, 12, 24 and then 30 s.
    const double wait = retryDelay_;
    retryDelay_ = std::min(std::max(2 * wait, timing_.retryFloor), timing_.retryCap);
    // Supervision counts its grace from here, so a client that is waiting for its retry is not
    // taken at once for one that has stalled.
    lastAttempt_ = monoNow();
    queue_->after(platform::fromSeconds(wait), [weak = weak_from_this(), generation] {
        auto self = weak.lock();
        // Does nothing when another identification has begun meanwhile, for example after a
        // password change.
        if (self && !self->stopped_ && self->generation_ == generation) self->identify();
    });
}

// ---- Commands, supervision, password change, shutdown

void HeloClient::doCommand(HELO::Command command) {
    if (stopped_) return;
    const std::string what(HELO::rawValue(command));
    // The connection may have been lost while the command waited in the queue. That is told as a
    // fault, because the caller has already heard that it was sent.
    if (currentState() != State::connected) {
        event("fault", "helo '" + name + "': " + what + " was not sent \u2014 the HELO stopped answering first");
        return;
    }
    const std::uint64_t generation = generation_;
    authed(HELO::setPath(command),
           [this, what, generation](int status, const std::string& body, std::optional<HELO::Refused> refusal) {
               // The device's answer to a command is told whatever happened since.
               if (stopped_) return;
               // A 2xx status is enough and the body is not read. A poll soon afterwards shows
               // what the engine made of the command, unless a round is already running or the
               // connection has changed.
               if (heloSuccess(status)) {
                   queue_->after(platform::fromSeconds(timing_.afterCommand), [weak = weak_from_this(), generation] {
                       auto self = weak.lock();
                       if (self && !self->stopped_ && self->generation_ == generation && !self->pollInFlight_)
                           self->poll(generation);
                   });
                   return;
               }
               // Silence leaves it open whether the device acted, so the event says so and the
               // command is not repeated.
               if (status == 0) {
                   event("fault", "helo '" + name + "': no answer to " + what + " from " + host +
                                      " \u2014 it may not have been taken");
                   return;
               }
               std::string reason;
               if (refusal) {
                   reason = refusal->why;
               } else {
                   // Only a status outside 2xx gets this far, and for those read() gives a
                   // refusal, so a reason is there to tell.
                   const HELO::Answer answer = HELO::read(status, body, HELO::commandParam);
                   if (const auto* no = std::get_if<HELO::NotHELO>(&answer)) reason = no->why;
               }
               event("fault", "helo '" + name + "': " + what + " was not taken \u2014 " + host + " " + reason);
           });
}

void HeloClient::doSupervise() {
    // Steps in only for a client that is not connected, has a usable address and has made no
    // attempt within the grace period.
    if (stopped_ || !HELO::url(host, "/") || currentState() == State::connected) return;
    const double elapsed = platform::seconds(monoNow() - lastAttempt_);
    if (lastAttempt_ != platform::distantPastMono() && elapsed <= timing_.supervisionGrace) return;
    // Before the first attempt the time stands at the distant past, and the message says 0 s
    // instead of a huge number.
    const auto whole =
        lastAttempt_ == platform::distantPastMono() ? std::int64_t{0} : static_cast<std::int64_t>(std::floor(elapsed));
    event("fault",
          "helo '" + name + "' had not tried to connect in " + std::to_string(whole) + " s \u2014 restarting it");
    retryDelay_ = timing_.retryFloor;
    identify();
}

void HeloClient::doPasswordChanged() {
    if (stopped_) return;
    // Forgetting the refusal lets even the same password be tried at once, and without the cookie
    // the next request shows whether a sign-in is needed.
    refusedPassword_.reset();
    cookie_.reset();
    // A connected client keeps going: the next 404 signs in afresh.
    if (currentState() == State::connected) return;
    // A client that is not connected tries right away, and a retry already waiting ends on its old
    // generation.
    retryDelay_ = timing_.retryFloor;
    identify();
}

void HeloClient::doShutdown() {
    // Set before the rest, so that timers already queued stop and nothing identifies the device
    // again. The publish still calls onState, which tells the owner of the failed state.
    stopped_ = true;
    ++generation_;
    pollTimer_.reset();
    publish([](Snapshot& s) { s.state = State::failed; });
    cookie_.reset();
    signInWaiters_.reset();
    // Ending the loader ends its requests and closes its connections.
    http_.reset();
}
