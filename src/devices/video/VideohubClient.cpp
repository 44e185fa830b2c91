#include "devices/video/VideohubClient.h"

#include "net/ConnectDeadline.h"
#include "net/DeviceText.h"
#include "net/HostPort.h"
#include "net/SecondsText.h"
#include "net/SupervisionClock.h"
#include "net/VirtualGate.h"

#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kPrefix = "videohub '";

bool inRange(std::int64_t port) { return port >= 0 && port < VideohubClient::portLimit; }

// Said of a route, a hub may still carry out once it reads it.
constexpr const char* kMayStill = "; the hub may still carry it out";

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string lowered(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string routeText(std::int64_t output0, std::int64_t input0) {
    return "route out " + std::to_string(output0 + 1) + " ← in " + std::to_string(input0 + 1);
}

} // namespace

const char* VideohubClient::rawValue(State state) {
    switch (state) {
    case State::disabled: return "disabled";
    case State::connecting: return "connecting";
    case State::connected: return "connected";
    case State::failed: return "failed";
    }
    return "failed";
}

VideohubClient::VideohubClient(std::string name) : VideohubClient(std::move(name), Timing{}) {}

VideohubClient::VideohubClient(std::string name, Timing timing)
    : name(name.empty() ? "videohub" : std::move(name)), timing_(timing),
      queue_(platform::DispatchQueue::create("parlane.videohub")), retryDelay_(timing.retryBase) {}

VideohubClient::VideohubClient(std::string name, Inert)
    : name(std::move(name)), retryDelay_(timing_.retryBase) {}

VideohubClient::~VideohubClient() {
    // The socket is a child of the queue's context and goes with the queue's
    // thread; its handlers hold this client weakly and find it gone.
    pingTimer_.reset();
}

std::string VideohubClient::pairsText(const std::vector<Route>& routes) {
    std::string out;
    for (const auto& [o, i] : routes) {
        if (!out.empty()) out += ", ";
        out += "out " + std::to_string(o) + " ← in " + std::to_string(i);
    }
    return out;
}

void VideohubClient::post(std::function<void(VideohubClient&)> work) {
    if (!queue_) return;
    queue_->async([weak = weak_from_this(), work = std::move(work)] {
        // Dropped at quit: nothing asked before it goes out after it.
        if (auto self = weak.lock(); self && !self->halted_) work(*self);
    });
}

void VideohubClient::log(const std::string& text) const {
    if (onLog) onLog(text);
}
void VideohubClient::event(const std::string& kind, const std::string& text) const {
    if (onEvent) onEvent(kind, text);
}
void VideohubClient::stateChanged() const {
    if (onState) onState();
}

void VideohubClient::setState(State s) {
    edit([&](Snapshot& snap) { snap.state = s; });
}

// ---- configuration and supervision

void VideohubClient::configure(const std::string& host, bool enabled) {
    {
        std::lock_guard l(snapLock_);
        configuredHost_ = enabled ? host : std::string();
    }
    post([host, enabled](VideohubClient& c) { c.doConfigure(host, enabled); });
}

void VideohubClient::shutdown() { configure("", false); }

void VideohubClient::haltForQuit() {
    halted_ = true;
    if (!queue_) return;
    queue_->sync([this] {
        // A retry waiting its turn is dropped too: the router must not be
        // reached during the quit's wait.
        ++retryGeneration_;
        retryPending_ = false;
        tearDown();
    });
}

void VideohubClient::doConfigure(const std::string& rawHost, bool enabled) {
    const std::string host = trimmed(rawHost);
    if (enabled && !host.empty()) {
        if (host == host_ && (snap_.state == State::connecting || snap_.state == State::connected)) return;
        if (!host_.empty() && host_ != host) {
            // Another router now: what the old one said is no news about it.
            edit([](Snapshot& s) { s.routing.clear(); });
            commanded_.clear();
            givenUp_.clear();
            versionSaid_.clear();
        }
        host_ = host;
        reconnect();
        return;
    }
    tearDown();
    setState(State::disabled);
    stateChanged();
}

void VideohubClient::supervise() {
    post([](VideohubClient& c) { c.doSupervise(); });
}

void VideohubClient::doSupervise() {
    const State s = snap_.state;
    if (s == State::disabled || s == State::connected || host_.empty() || retryPending_) return;
    // Idle since the last sign of life: the last attempt, the last failure
    // (a connection that lived a minute and has just dropped is not idle),
    // or the last bytes read on an open connection (a router that reports
    // its device absent still answers pings, and says so when it returns).
    const bool open = conn_ && tcpUp_;
    const auto idle = SupervisionClock::idleSeconds({lastAttempt_, lastFailure_,
                                                     open ? std::optional(lastReceived_) : std::nullopt},
                                                    platform::monoNow())
                          .value_or(timing_.supervisionGrace + 1);
    if (idle <= timing_.supervisionGrace) return;
    event("fault", SupervisionClock::restartText(kPrefix + name + "'", idle, open));
    retryDelay_ = timing_.retryBase;
    reconnect();
}

// ---- the connection

void VideohubClient::tearDown() {
    pingTimer_.reset();
    if (conn_) {
        QTcpSocket* old = conn_;
        conn_ = nullptr;
        QObject::disconnect(old, nullptr, nullptr, nullptr);
        old->abort();
        old->deleteLater();
    }
    ++serial_;
    tcpUp_ = false;
    cutter_.reset();
    awaitingAck_.clear();
}

void VideohubClient::reconnect() {
    tearDown();
    retryPending_ = false;  // this attempt is the one a pending retry would have made
    if (host_.empty()) return;
    pingAckSaid_ = false;
    lastAttempt_ = platform::monoNow();
    setState(State::connecting);
    stateChanged();

    const auto target = HostPort::split(host_, defaultPort);
    if (!target) {
        // The state first, so whoever reacts to the line reads it failed.
        setState(State::failed);
        event("fault", kPrefix + name + "': “" + host_ + "” is not a usable host:port — not connecting");
        stateChanged();
        return;
    }
    const auto verdict = VirtualGate::forClient(target->host);
    if (verdict.lookingUp) {
        // Nothing is wrong yet: the name's first lookup is still running.
        const auto serial = serial_;
        queue_->after(platform::fromSeconds(timing_.lookupRetry), [weak = weak_from_this(), serial] {
            auto c = weak.lock();
            if (c && c->serial_ == serial && c->snap_.state == State::connecting) c->reconnect();
        });
        return;
    }
    if (verdict.refusal) {
        failure(kPrefix + name + "': " + *verdict.refusal);
        scheduleRetry();
        return;
    }

    auto* sock = new QTcpSocket(queue_->context());
    sock->setReadBufferSize(static_cast<qint64>(readSize));
    conn_ = sock;
    const auto serial = serial_;
    const auto weak = weak_from_this();
    QObject::connect(sock, &QTcpSocket::connected, sock, [weak, serial] {
        if (auto c = weak.lock()) c->connectionUp(serial);
    });
    QObject::connect(sock, &QTcpSocket::readyRead, sock, [weak, serial] {
        if (auto c = weak.lock()) c->readable(serial);
    });
    QObject::connect(sock, &QAbstractSocket::errorOccurred, sock, [weak, serial](QAbstractSocket::SocketError) {
        if (auto c = weak.lock()) c->connectionEnded(serial, true);
    });
    QObject::connect(sock, &QAbstractSocket::disconnected, sock, [weak, serial] {
        if (auto c = weak.lock()) c->connectionEnded(serial, false);
    });
    sock->connectToHost(QString::fromStdString(target->host), target->port);
    ConnectDeadline::arm(
        QPointer<QAbstractSocket>(sock), *queue_, timing_.connectDeadline,
        [weak, serial] {
            auto c = weak.lock();
            return c && c->serial_ == serial;
        },
        [weak] {
            auto c = weak.lock();
            if (!c) return;
            c->failure(kPrefix + c->name + "': not answering at " + c->host_);
            c->scheduleRetry();
        });
}

void VideohubClient::connectionUp(std::uint64_t serial) {
    if (serial != serial_ || !conn_) return;
    tcpUp_ = true;
    lastReceived_ = platform::monoNow();
    tcpUpAt_ = lastReceived_;
    log(kPrefix + name + "' tcp up: " + host_ + " — awaiting dump");
    pingTimer_ = queue_->repeating(
        platform::fromSeconds(timing_.pingEvery),
        [weak = weak_from_this(), serial] {
            auto c = weak.lock();
            if (c && c->serial_ == serial) c->pingTick();
        },
        platform::fromSeconds(timing_.pingEvery));
}

void VideohubClient::connectionEnded(std::uint64_t serial, bool readError) {
    (void)readError;
    if (serial != serial_ || !conn_) return;
    if (!tcpUp_) {
        // Linux has no "waiting": a connection that cannot be made has failed.
        failure(kPrefix + name + "' failed: " + conn_->errorString().toStdString());
        scheduleRetry();
        return;
    }
    // What arrived before the end is handled first.
    readable(serial);
    if (serial != serial_) return;
    failure(kPrefix + name + "' connection dropped");
    scheduleRetry();
}

void VideohubClient::readable(std::uint64_t serial) {
    while (serial == serial_ && conn_ && conn_->bytesAvailable() > 0) {
        const QByteArray bytes = conn_->read(static_cast<qint64>(readSize));
        if (bytes.isEmpty()) break;
        lastReceived_ = platform::monoNow();
        auto blocks = cutter_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (cutter_.overflowed()) {
            failure(kPrefix + name + "' buffer overflow (peer not speaking the protocol?) — reconnecting");
            scheduleRetry();
            return;
        }
        for (const auto& b : blocks) {
            if (serial != serial_) return;
            handle(b);
        }
    }
}

void VideohubClient::scheduleRetry() {
    setState(State::failed);
    stateChanged();
    forget();
    tearDown();
    lastFailure_ = platform::monoNow();
    retryPending_ = true;
    const double d = retryDelay_;
    retryDelay_ = std::min(2 * d, timing_.retryCap);
    const auto generation = ++retryGeneration_;
    queue_->after(platform::fromSeconds(d), [weak = weak_from_this(), generation] {
        auto c = weak.lock();
        // Only the newest retry counts: an older one overtaken by a restart
        // would otherwise start a second chain of attempts.
        if (!c || c->retryGeneration_ != generation) return;
        c->retryPending_ = false;
        if (c->snap_.state == State::failed && !c->host_.empty()) c->reconnect();
    });
}

void VideohubClient::failure(const std::string& text) {
    // The first failure of an outage is a Monitor row; a different one later
    // in the same outage (a drop, then refused attempts) goes to the session
    // log, so the operator reads one row when the hub goes and one when it
    // answers again. The same text again says nothing.
    const bool first = !faults_.outstanding();
    if (auto said = faults_.failure(text)) {
        if (first) event("fault", *said);
        else log(*said);
    }
}

void VideohubClient::forget() {
    edit([](Snapshot& s) { s.routing.clear(); });
    const auto now = platform::monoNow();
    for (const auto& [output, entries] : commanded_)
        for (const auto& e : entries) {
            // A route that went out may sit in the hub's receive queue yet.
            event("fault", kPrefix + name + "' " + routeText(output, e.input) +
                               " was never confirmed — the connection was lost first" + (e.written ? kMayStill : ""));
            if (e.written) giveUp(output, e, now);
        }
    commanded_.clear();
    edit([](Snapshot& s) { s.locks.clear(); });
    sawDeviceBlock_ = false;
}

// ---- blocks

void VideohubClient::handle(const VideohubBlocks::Block& block) {
    const std::string& title = block.title;
    if (title == "ACK" || title == "NAK") {
        std::string description = "command";
        if (!awaitingAck_.empty()) {
            description = awaitingAck_.front();
            awaitingAck_.pop_front();
        }
        if (title == "NAK") {
            event("fault", kPrefix + name + "' NAK: " + description);
        } else if (description == "ping") {
            if (!pingAckSaid_) {
                pingAckSaid_ = true;
                log(kPrefix + name + "' answers pings");
            }
        } else {
            log(kPrefix + name + "' ACK: " + description);
        }
        return;
    }
    if (title == "PROTOCOL PREAMBLE:") {
        for (const auto& entry : block.entries) {
            const auto kv = VideohubBlocks::keyValue(entry);
            if (!kv || kv->first != "Version") continue;
            const std::string& version = kv->second;
            edit([&](Snapshot& s) { s.protocolVersion = version; });
            // The version is a state of the hub: said when it changes, not
            // at every preamble.
            if (version == versionSaid_) continue;
            versionSaid_ = version;
            const auto major = VideohubBlocks::integer(version.substr(0, version.find('.')));
            if (major && *major == 2)
                log(kPrefix + name + "' speaks protocol " + DeviceText::shown(version));
            else
                event("fault", kPrefix + name + "' speaks protocol " + DeviceText::shown(version) +
                                   "; this build implements 2.x — anything past the dump may not behave as expected");
        }
        return;
    }
    if (title == "VIDEOHUB DEVICE:") return deviceBlock(block);
    if (title == "VIDEO OUTPUT LOCKS:") {
        edit([&](Snapshot& s) {
            for (const auto& entry : block.entries) {
                const auto w = VideohubBlocks::words(entry);
                if (w.size() != 2) continue;
                const auto port = VideohubBlocks::integer(w[0]);
                if (port && inRange(*port)) s.locks[*port] = w[1];
            }
        });
        stateChanged();
        return;
    }
    if (title == "INPUT LABELS:" || title == "OUTPUT LABELS:") {
        const bool inputs = title.rfind("INPUT", 0) == 0;
        edit([&](Snapshot& s) {
            auto& labels = inputs ? s.inputLabels : s.outputLabels;
            for (const auto& entry : block.entries) {
                auto l = VideohubBlocks::label(entry);
                if (l && inRange(l->first)) labels[l->first] = std::move(l->second);
            }
        });
        stateChanged();
        return;
    }
    if (title == "VIDEO OUTPUT ROUTING:") return routingBlock(block);
    // Anything else (the router's own pings, port status, configuration) says
    // nothing the client keeps.
}

void VideohubClient::deviceBlock(const VideohubBlocks::Block& block) {
    if (sawDeviceBlock_) forget();
    sawDeviceBlock_ = true;
    bool present = true;
    for (const auto& entry : block.entries) {
        const auto kv = VideohubBlocks::keyValue(entry);
        if (!kv) continue;
        const std::string& key = kv->first;
        const std::string& value = kv->second;
        if (key == "Model name") {
            edit([&](Snapshot& s) { s.deviceName = value; });
        } else if (key == "Video inputs" || key == "Video outputs") {
            const std::int64_t n = VideohubBlocks::integer(value).value_or(0);
            edit([&](Snapshot& s) { (key == "Video inputs" ? s.inputs : s.outputs) = n; });
        } else if (key == "Device present") {
            present = lowered(value) == "true";
        }
    }
    if (!present) {
        setState(State::failed);
        // Failed on an open connection, with no retry: supervision counts
        // its grace from here.
        lastFailure_ = platform::monoNow();
        failure(kPrefix + name + "' reports no device present — routing is not possible");
    } else {
        if (snap_.state != State::connected) {
            setState(State::connected);
            retryDelay_ = timing_.retryBase;
            log(kPrefix + name +
                "' connected: " + DeviceText::shown(snap_.deviceName.empty() ? host_ : snap_.deviceName));
            if (auto said = faults_.cleared("resolved: videohub '" + name + "' is answering at " + host_))
                event("system", *said);
        }
        event("system", "videohub: " + DeviceText::shown(snap_.deviceName) + " (" + std::to_string(snap_.inputs) + "×" +
                            std::to_string(snap_.outputs) + ")");
    }
    stateChanged();
}

std::int64_t VideohubClient::routePorts(std::int64_t declared) const {
    return declared > 0 ? std::min(declared, portLimit) : portLimit;
}

void VideohubClient::giveUp(std::int64_t output, const Commanded& c, platform::MonoTime now) {
    // Only an output whose changes the hub can report; the latest route.
    if (output < 0 || output >= routePorts(snap_.outputs)) return;
    givenUp_[output] = {c.input, c.at, now};
}

std::optional<double> VideohubClient::tookEffectLate(std::int64_t output, std::int64_t input, platform::MonoTime now) {
    const auto it = givenUp_.find(output);
    if (it == givenUp_.end() || it->second.input != input) return std::nullopt;
    const GivenUp g = it->second;
    givenUp_.erase(it);
    if (platform::seconds(now - g.givenUp) > timing_.givenUpMemory) return std::nullopt;
    return std::max(0.0, platform::seconds(now - g.sent));
}

void VideohubClient::routingBlock(const VideohubBlocks::Block& block) {
    std::int64_t learned = 0;
    // A route on a port the hub did not declare is out of range: not kept,
    // not reported.
    const std::int64_t outputs = routePorts(snap_.outputs), inputs = routePorts(snap_.inputs);
    const auto now = platform::monoNow();
    for (const auto& entry : block.entries) {
        const auto r = VideohubBlocks::route(entry);
        if (!r || r->first < 0 || r->first >= outputs || r->second < 0 || r->second >= inputs) continue;
        const std::int64_t output = r->first;
        const std::int64_t input = r->second;
        std::optional<std::int64_t> before;
        edit([&](Snapshot& s) {
            auto it = s.routing.find(output);
            if (it != s.routing.end()) before = it->second;
            s.routing[output] = input;
        });
        if (!before) {
            ++learned;
            // Learned afresh after a reconnect: a route given up on that is
            // in place now was carried out late, not by another client.
            if (const auto late = tookEffectLate(output, input, now))
                event("vh", kPrefix + name + "' " + routeText(output, input) + " is in place after all, " +
                                secondsText(std::round(*late * 10) / 10) + " s after it was sent");
            continue;
        }
        if (*before == input) continue;
        bool external = true;
        auto cmd = commanded_.find(output);
        if (cmd != commanded_.end()) {
            auto& entries = cmd->second;
            auto match = std::find_if(entries.begin(), entries.end(), [&](const Commanded& c) { return c.input == input; });
            if (match != entries.end()) {
                entries.erase(match);
                if (entries.empty()) commanded_.erase(cmd);
                external = false;
                // An earlier route to this input given up on is in place now:
                // nothing of it is left to take effect.
                if (const auto g = givenUp_.find(output); g != givenUp_.end() && g->second.input == input)
                    givenUp_.erase(g);
            }
        }
        // Not another client's change after all: a route of ours given up
        // on, which the hub carried out late.
        std::optional<double> late;
        if (external && (late = tookEffectLate(output, input, now))) external = false;
        if (onRouteChange) onRouteChange(output + 1, input + 1, external, late);
    }
    if (learned > 0) event("vh", "route map received: " + std::to_string(learned) + " output(s)");
    stateChanged();
}

// ---- commands and the ping

std::optional<std::string> VideohubClient::route(const std::vector<Route>& routes) {
    if (routes.empty()) return std::nullopt;
    State state;
    std::int64_t outputs = 0, inputs = 0;
    std::vector<std::optional<std::int64_t>> current;
    std::optional<std::int64_t> lockedOutput;
    {
        std::lock_guard l(snapLock_);
        state = snap_.state;
        outputs = snap_.outputs;
        inputs = snap_.inputs;
        if (state == State::connected) {
            for (const auto& [o, i] : routes) {
                if (o == std::numeric_limits<std::int64_t>::min() || i == std::numeric_limits<std::int64_t>::min())
                    break;
                if (!lockedOutput) {
                    auto lk = snap_.locks.find(o - 1);
                    if (lk != snap_.locks.end() && lk->second == "L") lockedOutput = o;
                }
                auto it = snap_.routing.find(o - 1);
                current.push_back(it == snap_.routing.end() ? std::nullopt : std::optional(it->second));
            }
        }
    }
    if (state != State::connected) return "videohub not connected";
    for (const auto& [o, i] : routes)
        if (o == std::numeric_limits<std::int64_t>::min() || i == std::numeric_limits<std::int64_t>::min())
            return "not a router port: " + pairsText({{o, i}});
    // A port the hub did not declare: it could only refuse the route.
    for (const auto& [o, i] : routes) {
        if (outputs > 0 && (o < 1 || o > outputs))
            return "output " + std::to_string(o) + " is out of range: the hub has " + std::to_string(outputs) +
                   " outputs";
        if (inputs > 0 && (i < 1 || i > inputs))
            return "input " + std::to_string(i) + " is out of range: the hub has " + std::to_string(inputs) + " inputs";
    }
    if (lockedOutput) return "output " + std::to_string(*lockedOutput) + " is locked by another client";

    std::vector<Route> inPlace, toSend;
    for (std::size_t k = 0; k < routes.size(); ++k)
        (current[k] && *current[k] == routes[k].second - 1 ? inPlace : toSend).push_back(routes[k]);
    if (toSend.empty()) return "already routed: " + pairsText(inPlace);
    if (!inPlace.empty()) event("vh", "already routed: " + pairsText(inPlace));

    post([toSend](VideohubClient& c) {
        const auto now = platform::monoNow();
        std::vector<std::pair<std::int64_t, std::int64_t>> wire;
        for (const auto& [o, i] : toSend) {
            c.commanded_[o - 1].push_back({i - 1, now});
            wire.emplace_back(o - 1, i - 1);
        }
        if (!c.sendRaw(VideohubBlocks::routingBlock(wire), "route " + pairsText(toSend))) return;
        // Out on the connection: the hub may act on them however late.
        for (const auto& [o, i] : toSend)
            if (const auto it = c.commanded_.find(o - 1); it != c.commanded_.end())
                for (auto& e : it->second)
                    if (e.at == now) e.written = true;
    });
    return std::nullopt;
}

bool VideohubClient::sendRaw(const std::string& bytes, const std::string& describe) {
    if (!conn_) return false;
    if (snap_.state != State::connected && describe != "ping") return false;
    while (awaitingAck_.size() >= maxAwaiting) awaitingAck_.pop_front();
    awaitingAck_.push_back(describe);
    if (conn_->write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) {
        failure(kPrefix + name + "' send error: " + conn_->errorString().toStdString());
        scheduleRetry();
        return false;
    }
    return true;
}

void VideohubClient::pingTick() {
    const auto now = platform::monoNow();
    if (platform::seconds(now - lastReceived_) > timing_.silence) {
        pingAckSaid_ = false;
        failure(kPrefix + name + "' silent for " + secondsText(timing_.silence) + " s — reconnecting");
        scheduleRetry();
        return;
    }
    if (!sawDeviceBlock_ && platform::seconds(now - tcpUpAt_) > timing_.silence) {
        // Bytes keep coming but none of them is a router's status dump.
        failure(kPrefix + name + "' sent no status dump in " + secondsText(timing_.silence) +
                " s (peer not speaking the protocol?) — reconnecting");
        scheduleRetry();
        return;
    }
    std::erase_if(givenUp_,
                  [&](const auto& g) { return platform::seconds(now - g.second.givenUp) > timing_.givenUpMemory; });
    for (auto it = commanded_.begin(); it != commanded_.end();) {
        auto& entries = it->second;
        for (auto e = entries.begin(); e != entries.end();) {
            if (platform::seconds(now - e->at) >= timing_.routeExpiry) {
                std::string text =
                    kPrefix + name + "' " + routeText(it->first, e->input) + " was never confirmed by the hub";
                auto lk = snap_.locks.find(it->first);
                if (lk != snap_.locks.end() && lk->second == "L") {
                    text += " (that output is locked by another client)";
                } else {
                    // Not refused: the hub may have stopped reading, with the
                    // route in its receive queue.
                    text += kMayStill;
                    giveUp(it->first, *e, now);
                }
                event("fault", text);
                e = entries.erase(e);
            } else {
                ++e;
            }
        }
        it = entries.empty() ? commanded_.erase(it) : std::next(it);
    }
    sendRaw(std::string(VideohubBlocks::ping), "ping");
}
