/*
 * Keeps one VISCA connection to a camera over TCP and writes preset and home commands to it.
 * connect() opens the socket, connectionUp() asks for the power state, and the first power answer
 * makes the client connected or standby and starts the polling. A failed or lost connection goes
 * through scheduleRetry(), which tears it down and queues the next connect(). Commands are checked
 * on the caller's thread, then posted to the queue that runs the socket and the timers. Pending
 * timers compare a serial or generation number and do nothing once it has moved on.
 */
#include "devices/video/PTZClient.h"

#include "devices/video/VISCA.h"
#include "net/ConnectDeadline.h"
#include "net/HostPort.h"
#include "net/SecondsText.h"
#include "net/SupervisionClock.h"
#include "net/VirtualGate.h"

#include <QPointer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

// Ends in an open quote that each message closes after the name: prefix, "cam1" and "' connection
// dropped" give "ptz 'cam1' connection dropped".
constexpr const char* kPtzPrefix = "ptz '";

// Has the kernel probe an idle connection, so that a peer gone without closing is noticed. The
// time to notice is about idle + interval * probes: 10, 5 and 3 would give some 25 s. An option
// the system refuses keeps its default and the connection goes on.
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

// The queue's name is built from this->name because the parameter of the same name has already
// been moved from.
PTZClient::PTZClient(std::string name, std::string host, Timing timing)
    : name(std::move(name)),
      host(std::move(host)),
      timing_(timing),
      queue_(platform::DispatchQueue::create("parlane.ptz." + this->name)),
      retryDelay_(timing.retryBase) {}

// queue_ stays empty here, which is what makes post() do nothing and queueFrame() refuse.
PTZClient::PTZClient(std::string name, std::string host, Inert)
    : name(std::move(name)), host(std::move(host)), retryDelay_(timing_.retryBase) {}

PTZClient::~PTZClient() {}

void PTZClient::post(std::function<void(PTZClient&)> work) {
    if (!queue_) return;
    // The weak pointer needs the client to be owned by a shared_ptr already. halted_ is read when
    // the work runs, not when it is posted, so work queued before the quit is skipped too.
    queue_->async([weak = weak_from_this(), work = std::move(work)] {
        // Dropped at quit: nothing asked before it goes out after it.
        if (auto self = weak.lock(); self && !self->halted_) work(*self);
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
        // A client waiting out its backoff is not stuck: its retry comes.
        if (c.stopped_ || c.host.empty() || c.snap_.state == State::connected || c.retryPending_) return;
        // Counted from the last sign of life: the last attempt, the last
        // failure (a connection that lived long and just dropped is not
        // idle), or the last bytes read on an open connection (a camera in
        // standby answers its polls and is alive).
        const bool open = c.conn_ && c.tcpUp_;
        // The last bytes count only while the connection is open. With none of the three times
        // known, the idle time is taken as one second over the grace, so the client is restarted.
        const auto idle =
            SupervisionClock::idleSeconds({c.lastAttempt_, c.lastFailure_, open ? c.lastHeard_ : std::nullopt},
                                          platform::monoNow())
                .value_or(c.timing_.supervisionGrace + 1);
        if (idle <= c.timing_.supervisionGrace) return;
        c.event("fault", SupervisionClock::restartText(kPtzPrefix + c.name + "'", idle, open));
        c.connect();
    });
}

void PTZClient::haltForQuit() {
    // Set before the wait below, so that work still in the queue passes quickly without sending.
    // The teardown is handed to sync() directly because post() would now drop it.
    halted_ = true;
    if (!queue_) return;
    queue_->sync([this] {
        stopped_ = true;
        ++retryGeneration_;
        retryPending_ = false;
        tearDown();
    });
}

void PTZClient::shutdown() {
    post([](PTZClient& c) {
        c.stopped_ = true;
        // A retry timer already queued compares this number when it fires, so moving it on cancels
        // that timer.
        ++c.retryGeneration_;
        c.retryPending_ = false;
        c.tearDown();
        c.edit([](Snapshot& s) { s.state = State::failed; });
        c.stateChanged();
    });
}

// ---- the connection

void PTZClient::tearDown() {
    ++gateGeneration_;
    ++pollGeneration_;
    inquiry_ = 0;
    if (conn_) {
        QTcpSocket* old = conn_;
        conn_ = nullptr;
        // Disconnected before abort(), whose signals would otherwise come back into
        // connectionEnded(). The deletion is deferred because this can run inside one of the
        // socket's own signals.
        QObject::disconnect(old, nullptr, nullptr, nullptr);
        old->abort();
        old->deleteLater();
    }
    ++serial_;
    tcpUp_ = false;
    buffer_.clear();
    announced_ = false;
    // Commands acknowledged earlier are forgotten in silence; the others are reported here,
    // because their own timers will find the serial changed.
    for (const auto& command : awaited_.takeAllUnanswered())
        neverConfirmed(command.what, "the connection was lost first");
}

void PTZClient::connect() {
    if (stopped_) return;
    // Cancels a retry still waiting, so that a restart by supervise() does not lead to a second
    // connect() soon after.
    ++retryGeneration_;
    retryPending_ = false;
    tearDown();
    lastAttempt_ = platform::monoNow();

    const auto target = HostPort::split(host, VISCA::defaultPort);
    if (!target) {
        // The state first, so whoever reacts to the line reads it failed.
        edit([](Snapshot& s) { s.state = State::failed; });
        // No retry is scheduled on this path, so another attempt has to come from supervise()
        // after its grace.
        event("fault", kPtzPrefix + name + "': “" + host + "” is not a usable host:port — not connecting");
        stateChanged();
        return;
    }
    edit([](Snapshot& s) { s.state = State::connecting; });
    stateChanged();
    const auto verdict = VirtualGate::forClient(target->host);
    if (verdict.lookingUp) {
        // Marks the short wait as a retry, so supervise() leaves it alone. It is not a failure:
        // the state stays connecting and the backoff does not grow.
        retryPending_ = true;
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
    // Taken after tearDown() moved the serial on, so it names this attempt alone. An error and a
    // disconnect both lead to connectionEnded(); the first one handled changes the serial and the
    // second is ignored.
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
            // Later in an outage already said (a drop, then attempts that
            // hang) it goes to the session log, not to a second row.
            const std::string sayAs = c->faults_.kindFor("fault");
            if (auto said = c->faults_.failure(c->notAnswering())) c->event(sayAs, *said);
            c->scheduleRetry();
        });
}

void PTZClient::connectionUp(std::uint64_t serial) {
    if (serial != serial_ || !conn_) return;
    tcpUp_ = true;
    // The backoff starts again only once the camera answers: a peer that
    // accepts and then says nothing, or closes, is not a recovery.
    keepAlive(conn_->socketDescriptor(), timing_.keepAliveIdle, timing_.keepAliveInterval, timing_.keepAliveProbes);
    // Needs tcpUp_ set above, as send() refuses without it. The state stays connecting until the
    // answer comes, and the gate timer below, not inquiry_, watches for that answer.
    send(Bytes(VISCA::powerInquiry.begin(), VISCA::powerInquiry.end()), "power?");
    // A failed write has already torn the connection down and scheduled a retry; arming the gate
    // now would time a connection that is gone.
    if (serial != serial_) return;
    const auto gate = ++gateGeneration_;
    queue_->after(platform::fromSeconds(timing_.powerGate), [weak = weak_from_this(), gate] {
        auto c = weak.lock();
        if (c && c->gateGeneration_ == gate) c->gateExpired();
    });
}

void PTZClient::gateExpired() {
    if (snap_.state == State::connected) return;
    // A camera already said not to answer that takes a connection and still
    // says nothing is the same outage, not a new one.
    const std::string text =
        faults_.said == notAnswering()
            ? notAnswering()
            : kPtzPrefix + name + "': " + host + " accepted a connection but did not answer as a camera";
    const std::string sayAs = faults_.kindFor("fault-timing");
    if (auto said = faults_.failure(text)) event(sayAs, *said);
    scheduleRetry();
}

void PTZClient::connectionEnded(std::uint64_t serial) {
    if (serial != serial_ || !conn_) return;
    if (!tcpUp_) {
        const std::string sayAs = faults_.kindFor("fault-timing");
        // The error text is read before scheduleRetry(), which gives up the socket it comes from.
        if (auto said = faults_.failure(kPtzPrefix + name + "' failed: " + conn_->errorString().toStdString()))
            event(sayAs, *said);
        scheduleRetry();
        return;
    }
    // Reads what arrived just before the close, so that an acknowledgement among it settles its
    // command before tearDown() reports the rest as never confirmed. That reading can itself end
    // the connection, hence the second check of the serial.
    readable(serial);
    if (serial != serial_) return;
    failSaying(kPtzPrefix + name + "' connection dropped");
}

void PTZClient::readable(std::uint64_t serial) {
    while (serial == serial_ && conn_ && conn_->bytesAvailable() > 0) {
        const QByteArray bytes = conn_->read(static_cast<qint64>(readSize));
        if (bytes.isEmpty()) break;
        // Bytes of every kind count as a sign of life for supervise(), even when they form no
        // complete frame.
        lastHeard_ = platform::monoNow();
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        if (buffer_.size() > bufferCap) {
            failSaying(kPtzPrefix + name + "' buffer overflow — reconnecting");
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
    awaited_.reply(*reply);
    if (reply->kind == VISCA::Reply::Kind::answer) {
        if (const auto on = VISCA::power(reply->bytes)) {
            // A power answer closes the gate, settles the open inquiry so that its timer does not
            // call silent(), and puts the backoff back to its base. It counts the same whether the
            // camera is on or in standby.
            ++gateGeneration_;
            inquiry_ = 0;
            retryDelay_ = timing_.retryBase;
            const State now = *on ? State::connected : State::standby;
            // A poll's answer that changes nothing leaves the last refusal
            // on show.
            if (!announced_ || snap_.state != now) {
                edit([&](Snapshot& s) {
                    s.state = now;
                    s.lastRefusal.reset();
                });
                stateChanged();
            }
            if (auto said = faults_.cleared("resolved: ptz '" + name + "' is answering at " + host))
                event("system", *said);
            if (!announced_) {
                announced_ = true;
                event("ptz", *on ? name + ": connected — PTZOptics at " + host
                                 : name + ": answered, but the camera is in STANDBY at " + host);
            }
            // Each power answer arms the next poll, and the poll asks for the next answer; this
            // keeps the cycle going.
            armPoll();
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
    // A refusal leaves the connection and state as they are. It does not pass through faults_, so
    // repeated refusals are each reported.
    if (const auto sentence = reply->fault()) {
        edit([&](Snapshot& s) { s.lastRefusal = *sentence; });
        stateChanged();
        event("fault", kPtzPrefix + name + "': " + *sentence);
    }
}

void PTZClient::scheduleRetry() {
    tearDown();
    lastFailure_ = platform::monoNow();
    edit([](Snapshot& s) { s.state = State::failed; });
    stateChanged();
    const double d = retryDelay_;
    // Doubles the wait for the next failure, up to the cap. A base of 3 s and a cap of 30 s would
    // give 3, 6, 12, 24, 30 and 30 s. Only a power answer starts it again from the base.
    retryDelay_ = std::min(2 * d, timing_.retryCap);
    const auto generation = ++retryGeneration_;
    retryPending_ = true;
    queue_->after(platform::fromSeconds(d), [weak = weak_from_this(), generation] {
        auto c = weak.lock();
        if (c && c->retryGeneration_ == generation && !c->stopped_) c->connect();
    });
}

// ---- commands

bool PTZClient::send(const Bytes& frame, const std::string& label) {
    if (!conn_ || !tcpUp_) return false;
    // A result of true means Qt took the bytes, not that the camera read them. On false after a
    // failed write the connection is already torn down, so callers must stop using it.
    if (conn_->write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size())) < 0) {
        event("fault", kPtzPrefix + name + "': could not send " + label + " — " + conn_->errorString().toStdString());
        scheduleRetry();
        return false;
    }
    return true;
}

void PTZClient::sendCommand(const Bytes& frame, const std::string& label, const std::string& what) {
    if (!conn_ || !tcpUp_) {
        // Accepted while the camera answered, then the connection went
        // before the queue reached it: the step's "sent" must not stand.
        event("fault", kPtzPrefix + name + "' " + what + " was never sent — the connection was lost first");
        return;
    }
    if (!send(frame, label)) return;
    // Listed only after the write succeeded; listed earlier, a failed write would also have the
    // command reported as never confirmed by tearDown().
    const auto added = awaited_.add(what);
    if (added.pushedOut) neverConfirmed(added.pushedOut->what, "too many commands were awaiting the camera's answer");
    queue_->after(platform::fromSeconds(timing_.answerWait),
                  [weak = weak_from_this(), serial = serial_, id = added.id] {
                      auto c = weak.lock();
                      if (c && c->serial_ == serial) c->commandOverdue(serial, id);
                  });
}

void PTZClient::commandOverdue(std::uint64_t serial, std::uint64_t id) {
    // Finds nothing when the command was acknowledged, refused or pushed out in the meantime, and
    // then there is nothing to say.
    const auto command = awaited_.takeUnanswered(id);
    if (!command) return;
    neverConfirmed(command->what, "the camera did not answer within " + secondsText(timing_.answerWait) + " s");
    if (serial == serial_) askPower();  // is the camera still there at all?
}

void PTZClient::neverConfirmed(const std::string& what, const std::string& why) {
    // Sent, and unanswered: a camera that stalls still carries out what it
    // read, seconds or a minute later.
    event("fault",
          kPtzPrefix + name + "' " + what + " was never confirmed — " + why + "; the camera may still carry it out");
}

void PTZClient::armPoll() {
    // Moving the generation on makes any earlier poll timer stale, so one poll at most is pending
    // however many answers arrive.
    const auto generation = ++pollGeneration_;
    queue_->after(platform::fromSeconds(timing_.pollEvery), [weak = weak_from_this(), generation] {
        auto c = weak.lock();
        if (c && c->pollGeneration_ == generation) c->askPower();
    });
}

void PTZClient::askPower() {
    // Zero means that no inquiry is open. While one is, a second is not sent: its answer or its
    // timer will decide.
    if (!conn_ || !tcpUp_ || inquiry_ != 0) return;
    const auto serial = serial_;
    if (!send(Bytes(VISCA::powerInquiry.begin(), VISCA::powerInquiry.end()), "power?")) return;
    // Each inquiry gets its own number. If inquiry 4 was answered and 5 is open, the timer of 4
    // finds 5 and does nothing.
    const auto asked = inquiry_ = ++inquiries_;
    queue_->after(platform::fromSeconds(timing_.answerWait), [weak = weak_from_this(), serial, asked] {
        auto c = weak.lock();
        if (c && c->serial_ == serial && c->inquiry_ == asked) c->silent();
    });
}

void PTZClient::silent() {
    // Stalled, or its link gone with no FIN: either way the connection is
    // given up, and what it still awaited is said with it.
    failSaying(notAnswering());
}

void PTZClient::failSaying(const std::string& fault) {
    // Failed before it is said, so a step fired on reading the line is
    // refused instead of handed to a connection about to go.
    edit([](Snapshot& s) { s.state = State::failed; });
    // The kind is chosen before failure() is told, so it reflects the outage as it stood before
    // this fault. onState is left to scheduleRetry().
    const std::string sayAs = faults_.kindFor("fault");
    if (auto said = faults_.failure(fault)) event(sayAs, *said);
    scheduleRetry();
}

bool PTZClient::connectedNow() const {
    // Called on the caller's thread through queueFrame(), so it takes the lock.
    std::lock_guard l(snapLock_);
    return snap_.state == State::connected;
}

SendOutcome PTZClient::queueFrame(Bytes frame, std::string label, std::string what) {
    // A camera in standby is refused as well, since only the connected state passes. "Sent" means
    // queued: a later loss or missing answer is reported as an event.
    if (!queue_ || !connectedNow()) return SendOutcome::refused(notConnected());
    post([frame = std::move(frame), label = std::move(label), what = std::move(what)](PTZClient& c) {
        c.sendCommand(frame, label, what);
    });
    return SendOutcome::sent();
}

SendOutcome PTZClient::recallPreset(std::int64_t preset) {
    // The number is checked before the connection, so a bad preset is named as such even when the
    // camera is away.
    if (const auto fault = VISCA::checkPreset(preset)) return SendOutcome::refused(fault->said() + " — nothing sent");
    auto frame = VISCA::recallPreset(preset);
    if (!frame) return SendOutcome::refused(notConnected());
    return queueFrame(std::move(*frame), "recall " + std::to_string(preset), "recall preset " + std::to_string(preset));
}

SendOutcome PTZClient::storePreset(std::int64_t preset) {
    if (const auto fault = VISCA::checkPreset(preset)) return SendOutcome::refused(fault->said() + " — nothing sent");
    auto frame = VISCA::setPreset(preset);
    if (!frame) return SendOutcome::refused(notConnected());
    // The short label names the frame in a write error; the longer text names the command when it
    // was never sent or never confirmed.
    return queueFrame(std::move(*frame), "store " + std::to_string(preset), "store preset " + std::to_string(preset));
}

SendOutcome PTZClient::goHome() { return queueFrame(Bytes(VISCA::home.begin(), VISCA::home.end()), "home", "home"); }
