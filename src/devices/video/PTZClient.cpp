#include "devices/video/PTZClient.h"

#include "devices/video/VISCA.h"
#include "net/ConnectDeadline.h"
#include "net/HostPort.h"
#include "net/VirtualGate.h"

#include <QPointer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

constexpr const char* kPtzPrefix = "ptz '";

void keepAlive(qintptr fd, int idle, int interval, int probes) {
    if (fd < 0) return;
    const int on = 1;
    const int s = static_cast<int>(fd);
    ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

}  // namespace

const char* PTZClient::rawValue(State state) {
    switch (state) {
        case State::connecting:
            return "connecting";
        case State::connected:
            return "connected";
        case State::failed:
            return "failed";
        case State::standby:
            return "standby";
    }
    return "failed";
}

PTZClient::PTZClient(std::string name, std::string host) : PTZClient(std::move(name), std::move(host), Timing{}) {}

PTZClient::PTZClient(std::string name, std::string host, Timing timing)
    : name(std::move(name)),
      host(std::move(host)),
      timing_(timing),
      queue_(platform::DispatchQueue::create("parlane.ptz." + this->name)),
      retryDelay_(timing.retryBase) {}

PTZClient::PTZClient(std::string name, std::string host, Inert)
    : name(std::move(name)), host(std::move(host)), retryDelay_(timing_.retryBase) {}

PTZClient::~PTZClient() {}

void PTZClient::post(std::function<void(PTZClient&)> work) {
    if (!queue_) return;
    queue_->async([weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

void PTZClient::event(const std::string& kind, const std::string& text) const {
    if (onEvent) onEvent(kind, text);
}
void PTZClient::stateChanged() const {
    if (onState) onState();
}

// ---- supervision and shutdown

void PTZClient::start() {
    post([](PTZClient& c) { c.connect(); });
}

void PTZClient::supervise() {
    post([](PTZClient& c) {
        if (c.stopped_ || c.host.empty() || c.snap_.state == State::connected) return;
        const double idle =
            c.lastAttempt_ ? platform::seconds(platform::monoNow() - *c.lastAttempt_) : c.timing_.supervisionGrace + 1;
        if (idle <= c.timing_.supervisionGrace) return;
        const auto whole = static_cast<long long>(std::min(idle, 1e15));
        c.event("fault",
                kPtzPrefix + c.name + "' had not tried to connect in " + std::to_string(whole) + " s — restarting it");
        c.retryDelay_ = c.timing_.retryBase;
        c.connect();
    });
}

void PTZClient::shutdown() {
    post([](PTZClient& c) {
        c.stopped_ = true;
        ++c.retryGeneration_;
        c.tearDown();
        c.edit([](Snapshot& s) { s.state = State::failed; });
        c.stateChanged();
    });
}

// ---- the connection

void PTZClient::tearDown() {
    ++gateGeneration_;
    if (conn_) {
        QTcpSocket* old = conn_;
        conn_ = nullptr;
        QObject::disconnect(old, nullptr, nullptr, nullptr);
        old->abort();
        old->deleteLater();
    }
    ++serial_;
    tcpUp_ = false;
    buffer_.clear();
    announced_ = false;
}

void PTZClient::connect() {
    if (stopped_) return;
    ++retryGeneration_;
    tearDown();
    lastAttempt_ = platform::monoNow();

    const auto target = HostPort::split(host, VISCA::defaultPort);
    if (!target) {
        // The state first, so whoever reacts to the line reads it failed.
        edit([](Snapshot& s) { s.state = State::failed; });
        event("fault", name + ": “" + host + "” is not a usable host:port — not connecting");
        stateChanged();
        return;
    }
    edit([](Snapshot& s) { s.state = State::connecting; });
    stateChanged();
    const auto verdict = VirtualGate::forClient(target->host);
    if (verdict.lookingUp) {
        queue_->after(platform::fromSeconds(timing_.lookupRetry),
                      [weak = weak_from_this(), generation = retryGeneration_] {
                          auto c = weak.lock();
                          if (c && c->retryGeneration_ == generation && !c->stopped_) c->connect();
                      });
        return;
    }
    if (verdict.refusal) {
        if (auto said = faults_.failure(kPtzPrefix + name + "': " + *verdict.refusal)) event("fault", *said);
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
            if (auto said = c->faults_.failure(kPtzPrefix + c->name + "': not answering at " + c->host))
                c->event("fault", *said);
            c->scheduleRetry();
        });
}

void PTZClient::connectionUp(std::uint64_t serial) {
    if (serial != serial_ || !conn_) return;
    tcpUp_ = true;
    retryDelay_ = timing_.retryBase;
    keepAlive(conn_->socketDescriptor(), timing_.keepAliveIdle, timing_.keepAliveInterval, timing_.keepAliveProbes);
    send(Bytes(VISCA::powerInquiry.begin(), VISCA::powerInquiry.end()), "power?");
    if (serial != serial_) return;
    const auto gate = ++gateGeneration_;
    queue_->after(platform::fromSeconds(timing_.powerGate), [weak = weak_from_this(), gate] {
        auto c = weak.lock();
        if (c && c->gateGeneration_ == gate) c->gateExpired();
    });
}

void PTZClient::gateExpired() {
    if (snap_.state == State::connected) return;
    if (auto said =
            faults_.failure(kPtzPrefix + name + "': " + host + " accepted a connection but did not answer as a camera"))
        event("fault-timing", *said);
    scheduleRetry();
}

void PTZClient::connectionEnded(std::uint64_t serial) {
    if (serial != serial_ || !conn_) return;
    if (!tcpUp_) {
        if (auto said = faults_.failure(kPtzPrefix + name + "' failed: " + conn_->errorString().toStdString()))
            event("fault-timing", *said);
        scheduleRetry();
        return;
    }
    readable(serial);
    if (serial != serial_) return;
    scheduleRetry();  // an ended stream or a read error says nothing of its own
}

void PTZClient::readable(std::uint64_t serial) {
    while (serial == serial_ && conn_ && conn_->bytesAvailable() > 0) {
        const QByteArray bytes = conn_->read(static_cast<qint64>(readSize));
        if (bytes.isEmpty()) break;
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        if (buffer_.size() > bufferCap) {
            event("fault", name + ": buffer overflow — reconnecting");
            scheduleRetry();
            return;
        }
        for (const auto& frame : VISCA::frames(buffer_)) {
            if (serial != serial_) return;
            handle(frame);
        }
    }
}

void PTZClient::handle(const Bytes& frame) {
    const auto reply = VISCA::parse(frame);
    if (!reply) return;
    if (reply->kind == VISCA::Reply::Kind::answer) {
        if (const auto on = VISCA::power(reply->bytes)) {
            ++gateGeneration_;
            edit([&](Snapshot& s) {
                s.state = *on ? State::connected : State::standby;
                s.lastRefusal.reset();
            });
            stateChanged();
            if (auto said = faults_.cleared("resolved: ptz '" + name + "' is answering at " + host))
                event("system", *said);
            if (!announced_) {
                announced_ = true;
                event("ptz", *on ? name + ": connected — PTZOptics at " + host
                                 : name + ": answered, but the camera is in STANDBY at " + host);
            }
            return;
        }
        if (const auto at = VISCA::position(reply->bytes)) {
            edit([&](Snapshot& s) {
                s.pan = at->pan;
                s.tilt = at->tilt;
            });
            stateChanged();
        }
        return;
    }
    if (const auto sentence = reply->fault()) {
        edit([&](Snapshot& s) { s.lastRefusal = *sentence; });
        stateChanged();
        event("fault", name + ": " + *sentence);
    }
}

void PTZClient::scheduleRetry() {
    tearDown();
    edit([](Snapshot& s) { s.state = State::failed; });
    stateChanged();
    const double d = retryDelay_;
    retryDelay_ = std::min(2 * d, timing_.retryCap);
    const auto generation = ++retryGeneration_;
    queue_->after(platform::fromSeconds(d), [weak = weak_from_this(), generation] {
        auto c = weak.lock();
        if (c && c->retryGeneration_ == generation && !c->stopped_) c->connect();
    });
}

// ---- commands

void PTZClient::send(const Bytes& frame, const std::string& label) {
    if (!conn_ || !tcpUp_) return;
    if (conn_->write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size())) < 0) {
        event("fault", name + ": could not send " + label + " — " + conn_->errorString().toStdString());
        scheduleRetry();
    }
}

bool PTZClient::connectedNow() const {
    std::lock_guard l(snapLock_);
    return snap_.state == State::connected;
}

SendOutcome PTZClient::queueFrame(Bytes frame, std::string label) {
    if (!queue_ || !connectedNow()) return SendOutcome::refused(notConnected());
    post([frame = std::move(frame), label = std::move(label)](PTZClient& c) { c.send(frame, label); });
    return SendOutcome::sent();
}

SendOutcome PTZClient::recallPreset(std::int64_t preset) {
    if (const auto fault = VISCA::checkPreset(preset)) return SendOutcome::refused(fault->said() + " — nothing sent");
    auto frame = VISCA::recallPreset(preset);
    if (!frame) return SendOutcome::refused(notConnected());
    return queueFrame(std::move(*frame), "recall " + std::to_string(preset));
}

SendOutcome PTZClient::storePreset(std::int64_t preset) {
    if (const auto fault = VISCA::checkPreset(preset)) return SendOutcome::refused(fault->said() + " — nothing sent");
    auto frame = VISCA::setPreset(preset);
    if (!frame) return SendOutcome::refused(notConnected());
    return queueFrame(std::move(*frame), "store " + std::to_string(preset));
}

SendOutcome PTZClient::goHome() { return queueFrame(Bytes(VISCA::home.begin(), VISCA::home.end()), "home"); }
