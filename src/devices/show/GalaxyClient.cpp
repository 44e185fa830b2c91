#include "devices/show/GalaxyClient.h"

#include "net/ConnectDeadline.h"
#include "net/DeviceText.h"
#include "net/SecondsText.h"
#include "net/VirtualGate.h"

#include <QPointer>
#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr const char* kGalaxyPrefix = "galaxy '";

bool galaxyTextUnsafe(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }


}  // namespace

const char* GalaxyClient::rawValue(State state) {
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

GalaxyClient::GalaxyClient(GalaxyDevice device) : GalaxyClient(std::move(device), Timing{}) {}

GalaxyClient::GalaxyClient(GalaxyDevice d, Timing timing)
    : device(std::move(d)),
      timing_(timing),
      queue_(platform::DispatchQueue::create("parlane.galaxy." + device.name)),
      retryDelay_(timing.retryBase) {}

GalaxyClient::GalaxyClient(GalaxyDevice d, Inert) : device(std::move(d)), retryDelay_(timing_.retryBase) {}

GalaxyClient::~GalaxyClient() { pingTimer_.reset(); }

void GalaxyClient::post(std::function<void(GalaxyClient&)> work) {
    if (!queue_) return;
    queue_->async([weak = weak_from_this(), work = std::move(work)] {
        // Dropped at quit: nothing asked before it goes out after it.
        if (auto self = weak.lock(); self && !self->halted_) work(*self);
    });
}

void GalaxyClient::log(const std::string& text) const {
    if (onLog) onLog(text);
}
void GalaxyClient::event(const std::string& kind, const std::string& text) const {
    if (onEvent) onEvent(kind, text);
}
void GalaxyClient::stateChanged() const {
    if (onState) onState();
}
void GalaxyClient::setState(State s) {
    std::lock_guard l(stateLock_);
    state_ = s;
}

// ---- supervision and shutdown

void GalaxyClient::start() {
    post([](GalaxyClient& c) { c.connect(); });
}

void GalaxyClient::supervise() {
    post([](GalaxyClient& c) {
        if (c.stopped_ || c.state() == State::connected || c.retryPending_) return;
        // Idle since the last attempt or the last failure, whichever is
        // later: a connection that lived a minute and has just dropped is
        // not idle.
        std::optional<platform::MonoTime> since = c.lastAttempt_;
        if (c.lastFailure_ && (!since || *c.lastFailure_ > *since)) since = c.lastFailure_;
        const double idle = since ? platform::seconds(platform::monoNow() - *since) : c.timing_.supervisionGrace + 1;
        if (idle <= c.timing_.supervisionGrace) return;
        const auto whole = static_cast<long long>(std::min(idle, 1e15));
        c.event("fault", kGalaxyPrefix + c.name + "' had not tried to connect in " + std::to_string(whole) +
                             " s — restarting it");
        c.retryDelay_ = c.timing_.retryBase;
        c.connect();
    });
}

void GalaxyClient::haltForQuit() {
    halted_ = true;
    if (!queue_) return;
    queue_->sync([this] {
        stopped_ = true;
        ++retryGeneration_;
        tearDown();
    });
}

void GalaxyClient::shutdown() {
    post([](GalaxyClient& c) {
        c.stopped_ = true;
        ++c.retryGeneration_;
        c.tearDown();
        c.setState(State::failed);
    });
}

// ---- the connection

void GalaxyClient::tearDown() {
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
    answered_ = false;
    cutter_.reset();
}

void GalaxyClient::connect() {
    if (stopped_) return;
    ++retryGeneration_;
    retryPending_ = false;  // this attempt is the one a pending retry would have made
    lastAttempt_ = platform::monoNow();
    tearDown();
    setState(State::connecting);
    stateChanged();
    if (port == 0) {
        // Nothing can be dialled on port 0: said, and left for a corrected definition.
        event("fault", kGalaxyPrefix + name + "': “" + host + ":0” is not a usable host:port — not connecting");
        setState(State::failed);
        stateChanged();
        return;
    }
    const auto verdict = VirtualGate::forClient(host);
    if (verdict.lookingUp) {
        queue_->after(platform::fromSeconds(timing_.lookupRetry),
                      [weak = weak_from_this(), generation = retryGeneration_] {
                          auto c = weak.lock();
                          if (c && c->retryGeneration_ == generation && !c->stopped_) c->connect();
                      });
        return;
    }
    if (verdict.refusal) {
        failure("fault", kGalaxyPrefix + name + "': " + *verdict.refusal);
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
        if (auto c = weak.lock()) c->connectionEnded(serial);
    });
    QObject::connect(sock, &QAbstractSocket::disconnected, sock, [weak, serial] {
        if (auto c = weak.lock()) c->connectionEnded(serial);
    });
    sock->connectToHost(QString::fromStdString(host), port);
    ConnectDeadline::arm(
        QPointer<QAbstractSocket>(sock), *queue_, timing_.connectDeadline,
        [weak, serial] {
            auto c = weak.lock();
            return c && c->serial_ == serial;
        },
        [weak] {
            auto c = weak.lock();
            if (!c) return;
            c->failure("fault", kGalaxyPrefix + c->name + "': not answering at " + c->host);
            c->scheduleRetry();
        });
}

void GalaxyClient::connectionUp(std::uint64_t serial) {
    if (serial != serial_ || !conn_) return;
    tcpUp_ = true;
    setState(State::connected);
    lastReceived_ = platform::monoNow();
    // The outage ends, and the retry delay starts again from its base, when
    // the processor first answers (the first ping, or a control asked
    // back): a peer that accepts and closes at once, or says something
    // that answers nothing and closes, is still down, and its retries keep
    // backing off.
    event("system", kGalaxyPrefix + name + "' connected (" + host + ":" + std::to_string(port) + ")");
    pingTimer_ = queue_->repeating(
        platform::fromSeconds(timing_.pingEvery),
        [weak = weak_from_this(), serial] {
            auto c = weak.lock();
            if (c && c->serial_ == serial) c->pingTick();
        },
        platform::fromSeconds(timing_.pingEvery));
    stateChanged();
}

void GalaxyClient::connectionEnded(std::uint64_t serial) {
    if (serial != serial_ || !conn_) return;
    if (!tcpUp_) {
        // A timing fault: held back while the show settles after launch.
        failure("fault-timing", kGalaxyPrefix + name + "' failed: " + conn_->errorString().toStdString());
        scheduleRetry();
        return;
    }
    readable(serial);
    if (serial != serial_) return;
    failure("fault", kGalaxyPrefix + name + "' dropped");
    scheduleRetry();
}

void GalaxyClient::readable(std::uint64_t serial) {
    while (serial == serial_ && conn_ && conn_->bytesAvailable() > 0) {
        const QByteArray bytes = conn_->read(static_cast<qint64>(readSize));
        if (bytes.isEmpty()) break;
        lastReceived_ = platform::monoNow();
        const auto lines = cutter_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        // The outage ends when the processor answers: a ping answer or a
        // control's value, not the first byte, which a peer that is no
        // processor (or one that turns the connection away) sends as well.
        if (!answered_ && (cutter_.pingAnswers() > 0 || std::ranges::any_of(lines, [](const std::string& line) {
                               return GalaxyLines::control(line).has_value();
                           }))) {
            answered_ = true;
            retryDelay_ = timing_.retryBase;
            if (auto said = faults_.cleared("resolved: galaxy '" + name + "' is answering at " + host))
                event("system", *said);
        }
        for (const auto& line : lines) {
            if (serial != serial_) return;
            if (!matchVerify(line)) event("gal", "'" + name + "' → " + DeviceText::shown(line));
        }
        // What waits without a line feed is bounded; complete lines were
        // handled above, whichever read brought their line feed.
        if (cutter_.overflowed()) {
            failure("fault", kGalaxyPrefix + name + "' buffer overflow — reconnecting");
            scheduleRetry();
            return;
        }
    }
}

bool GalaxyClient::matchVerify(const std::string& line) {
    const auto kv = GalaxyLines::control(line);
    if (!kv) return false;
    const auto& [path, value] = *kv;
    const auto it = pendingVerify_.find(path);
    if (it == pendingVerify_.end()) return false;
    const Check check = it->second;
    pendingVerify_.erase(it);
    if (!check.expect || GalaxyLines::sameValue(*check.expect, value))
        event("gal",
              "'" + name + "' " + check.what + " confirmed (" + DeviceText::shown(path) + "=" + DeviceText::shown(value) + ")");
    else
        event("fault", kGalaxyPrefix + name + "' " + check.what + ": device reports " + DeviceText::shown(path) + "=" +
                           DeviceText::shown(value));
    return true;
}

void GalaxyClient::pingTick() {
    if (platform::seconds(platform::monoNow() - lastReceived_) > timing_.silence) {
        failure("fault", kGalaxyPrefix + name + "' silent for " + secondsText(timing_.silence) + " s — reconnecting");
        scheduleRetry();
        return;
    }
    sendLine(":ping parlane");
}

void GalaxyClient::scheduleRetry() {
    setState(State::failed);
    stateChanged();
    tearDown();
    // Pending checks stay: their own timers report them unconfirmed.
    lastFailure_ = platform::monoNow();
    retryPending_ = true;
    const double d = retryDelay_;
    retryDelay_ = std::min(2 * d, timing_.retryCap);
    const auto generation = ++retryGeneration_;
    queue_->after(platform::fromSeconds(d), [weak = weak_from_this(), generation] {
        auto c = weak.lock();
        if (!c || c->retryGeneration_ != generation) return;
        c->retryPending_ = false;
        if (!c->stopped_ && c->state() == State::failed) c->connect();
    });
}

void GalaxyClient::failure(const std::string& kind, const std::string& text) {
    // The first failure of an outage is a Monitor row; a different one later
    // in the same outage (a drop, then refused attempts) goes to the session
    // log, so the operator reads one row when the processor goes and one
    // when it answers again. The same text again says nothing.
    const bool first = !faults_.outstanding();
    if (auto said = faults_.failure(text)) {
        if (first) event(kind, *said);
        else log(*said);
    }
}

// ---- commands and their read-back

void GalaxyClient::sendLine(const std::string& line) {
    if (!conn_ || !tcpUp_ || state() != State::connected) return;
    const std::string bytes = line + "\n";
    if (conn_->write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) scheduleRetry();
}

void GalaxyClient::startCheck(const std::string& path, std::optional<std::string> expect, const std::string& what) {
    const auto token = ++checkTokens_;
    const auto weak = weak_from_this();
    queue_->after(platform::fromSeconds(timing_.queryAfter), [weak, path, expect, what, token] {
        auto c = weak.lock();
        if (!c) return;
        c->pendingVerify_[path] = Check{expect, what, platform::monoNow(), token};
        c->sendLine(path);
    });
    queue_->after(platform::fromSeconds(timing_.confirmWithin), [weak, path, token] {
        auto c = weak.lock();
        if (!c) return;
        // Only this command's own check: a later command on the same path
        // has its own time to be answered.
        const auto it = c->pendingVerify_.find(path);
        if (it == c->pendingVerify_.end() || it->second.token != token) return;
        const std::string what = it->second.what;
        c->pendingVerify_.erase(it);
        c->event("fault", kGalaxyPrefix + c->name + "' " + what + ": no confirmation from the device");
    });
}

std::optional<std::string> GalaxyClient::refusal() const {
    if (!queue_ || state() != State::connected) return kGalaxyPrefix + name + "' not connected";
    return std::nullopt;
}

std::optional<std::string> GalaxyClient::setControl(const std::string& path, const std::string& value) {
    if (galaxyTextUnsafe(path) || galaxyTextUnsafe(value))
        return kGalaxyPrefix + name + "': a path or value cannot hold a line break or NUL — nothing sent";
    if (auto no = refusal()) return no;
    post([path, value](GalaxyClient& c) {
        c.sendLine(path + "=" + value);
        c.startCheck(path, value, path + "=" + value);
    });
    return std::nullopt;
}

std::optional<std::string> GalaxyClient::recall(std::int64_t snapshot, std::optional<std::int64_t> exclusion) {
    if (auto no = refusal()) return no;
    post([snapshot, exclusion](GalaxyClient& c) {
        std::string line = ":recall_snapshot " + std::to_string(snapshot);
        if (exclusion) line += " " + std::to_string(*exclusion);
        c.sendLine(line);
        c.startCheck(activeSnapshotPath, std::to_string(snapshot), "recall snapshot " + std::to_string(snapshot));
    });
    return std::nullopt;
}
