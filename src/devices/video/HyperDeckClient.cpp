#include "devices/video/HyperDeckClient.h"

#include "net/ConnectDeadline.h"
#include "net/DeviceText.h"
#include "net/HostPort.h"
#include "net/SecondsText.h"
#include "net/SupervisionClock.h"
#include "net/TcpReset.h"
#include "net/VirtualGate.h"

#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <charconv>

namespace {

constexpr const char* kDeckPrefix = "hyperdeck '";
// Said of a command the deck read and never answered.
constexpr const char* kDeckMayStill = "; the deck may still carry it out";

// "5400", "+12", "-3": the deck's recording time in seconds.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::string_view s = text;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The code of a deck's answer or notification: the three digits it begins
// with ("200 ok", "208 transport info:"), nothing for anything else.
std::optional<int> replyCode(const std::string& text) {
    if (text.size() < 3) return std::nullopt;
    int code = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        code = code * 10 + (text[i] - '0');
    }
    if (text.size() > 3 && text[3] != ' ' && text[3] != ':') return std::nullopt;
    return code;
}

using DeviceText::shown;

bool deckLineUnsafe(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

}  // namespace

const char* HyperDeckClient::rawValue(State state) {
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

HyperDeckClient::HyperDeckClient(std::string name, std::string host)
    : HyperDeckClient(std::move(name), std::move(host), Timing{}) {}

HyperDeckClient::HyperDeckClient(std::string name, std::string host, Timing timing)
    : name(std::move(name)),
      host(std::move(host)),
      timing_(timing),
      queue_(platform::DispatchQueue::create("parlane.hdk." + this->name)),
      retryDelay_(timing.retryBase) {}

HyperDeckClient::HyperDeckClient(std::string name, std::string host, Inert)
    : name(std::move(name)), host(std::move(host)), retryDelay_(timing_.retryBase) {}

HyperDeckClient::~HyperDeckClient() { pollTimer_.reset(); }

void HyperDeckClient::post(std::function<void(HyperDeckClient&)> work) {
    if (!queue_) return;
    queue_->async([weak = weak_from_this(), work = std::move(work)] {
        // Dropped at quit: nothing asked before it goes out after it.
        if (auto self = weak.lock(); self && !self->halted_) work(*self);
    });
}

void HyperDeckClient::event(const std::string& kind, const std::string& text) const {
    if (onEvent) onEvent(kind, text);
}
void HyperDeckClient::stateChanged() const {
    if (onState) onState();
}
std::string HyperDeckClient::deckWord() const { return kDeckPrefix + name + "'"; }

void HyperDeckClient::setState(State s) {
    edit([&](Snapshot& snap) { snap.state = s; });
}

// ---- supervision and shutdown

void HyperDeckClient::start() {
    post([](HyperDeckClient& c) { c.connect(); });
}

void HyperDeckClient::supervise() {
    post([](HyperDeckClient& c) {
        // A client waiting out its retry delay has not stopped trying.
        if (c.stopped_ || c.host.empty() || c.snap_.state == State::connected || c.retryPending_) return;
        const auto now = platform::monoNow();
        if (c.conn_ && c.tcpUp_) {
            // Up, but the deck has not sent its connection info: its
            // commands are refused until it does, however much it talks, so
            // the grace counts from when the connection came up.
            if (platform::seconds(now - c.tcpUpAt_) <= c.timing_.supervisionGrace) return;
            // A deck that never gets ready is restarted every grace for as
            // long as that lasts: one outage, so one FAULT row when it
            // begins, the later restarts to the session log only, and one
            // "resolved: " row when the deck at last says it is ready.
            const std::string restart = SupervisionClock::notReadyText(c.deckWord(), c.timing_.supervisionGrace);
            const std::string sayAs = c.faults_.kindFor("fault");
            c.faults_.failure(restart);
            c.event(sayAs, restart);
        } else {
            // Idle since the later of the last attempt and the last give-up:
            // a connection that lived for minutes was not an attempt that
            // stalled.
            const auto idle = SupervisionClock::idleSeconds({c.lastAttempt_, c.lastGiveUp_}, now)
                                  .value_or(c.timing_.supervisionGrace + 1);
            if (idle <= c.timing_.supervisionGrace) return;
            c.event("fault", SupervisionClock::restartText(c.deckWord(), idle, false));
        }
        // The retry delay stays: a restart is one more attempt, not a reason
        // to knock faster on a deck that keeps failing.
        c.connect();
    });
}

void HyperDeckClient::haltForQuit() {
    halted_ = true;
    if (!queue_) return;
    queue_->sync([this] {
        stopped_ = true;
        ++retryGeneration_;
        tearDown();
    });
}

void HyperDeckClient::shutdown() {
    post([](HyperDeckClient& c) {
        c.stopped_ = true;
        ++c.retryGeneration_;
        c.tearDown();
        c.setState(State::failed);
        c.stateChanged();
    });
}

// ---- the connection

void HyperDeckClient::tearDown() {
    pollTimer_.reset();
    forgetAwaited();
    if (conn_) {
        QTcpSocket* old = conn_;
        conn_ = nullptr;
        QObject::disconnect(old, nullptr, nullptr, nullptr);
        // Reset, not closed in order: lines still unsent (a cue's command
        // into a deck that stopped answering) must not reach it later.
        TcpReset::abortNow(*old);
        old->deleteLater();
    }
    ++serial_;
    tcpUp_ = false;
    edit([](Snapshot& s) { s.linkUp = false; });
}

void HyperDeckClient::connect() {
    if (stopped_) return;
    ++retryGeneration_;  // an older pending retry must not start a second chain
    retryPending_ = false;
    tearDown();
    lastAttempt_ = platform::monoNow();

    const auto target = HostPort::split(host, defaultPort);
    if (!target) {
        // The state first, so whoever reacts to the line reads it failed.
        setState(State::failed);
        event("fault", deckWord() + ": “" + host + "” is not a usable host:port — not connecting");
        stateChanged();
        return;
    }
    setState(State::connecting);
    stateChanged();
    const auto verdict = VirtualGate::forClient(target->host);
    if (verdict.lookingUp) {
        // Nothing is wrong yet: the name's first lookup is still running.
        queue_->after(platform::fromSeconds(timing_.lookupRetry),
                      [weak = weak_from_this(), generation = retryGeneration_] {
                          auto c = weak.lock();
                          if (c && c->retryGeneration_ == generation && !c->stopped_) c->connect();
                      });
        return;
    }
    if (verdict.refusal) {
        if (refusedSaid_ != verdict.refusal) {
            refusedSaid_ = verdict.refusal;
            event("fault", deckWord() + ": " + *verdict.refusal);
        }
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
            c->failure(c->deckWord() + ": not answering at " + c->host);
        });
}

void HyperDeckClient::connectionUp(std::uint64_t serial) {
    if (serial != serial_ || !conn_) return;
    tcpUp_ = true;
    tcpUpAt_ = platform::monoNow();
    // The retry delay goes back to its base only when the deck answers: a
    // deck that accepts and then turns the connection away ("120 connection
    // rejected", or a close) is retried at the doubling waits.
    lastReceived_ = platform::monoNow();
    cutter_.reset();
    announced_ = false;
    greeting_.reset();
    loggedTransport_.reset();
    slots_.clear();
    // A refusal said before this connection is news again when it returns.
    refusedSaid_.reset();
    edit([](Snapshot& s) {
        s.recordingTime.reset();
        s.slotStatus.reset();
        s.fault.reset();
        s.linkUp = true;
    });
    stateChanged();
    for (const char* line : {"notify: transport: true", "notify: slot: true", "transport info", "slot info"}) {
        if (serial != serial_) return;
        sendLine(line);
    }
    if (serial != serial_) return;
    pollTimer_ = queue_->repeating(
        platform::fromSeconds(timing_.pollEvery),
        [weak = weak_from_this(), serial] {
            auto c = weak.lock();
            if (c && c->serial_ == serial) c->poll();
        },
        platform::fromSeconds(timing_.pollEvery));
}

void HyperDeckClient::failed(const std::string& error) { failure(deckWord() + " failed: " + error); }

void HyperDeckClient::failure(const std::string& fault) {
    // The first failure of an outage is its row; every later one, the same
    // again included, goes to the session log, which keeps how it went on.
    const std::string sayAs = faults_.kindFor("fault");
    faults_.failure(fault);
    event(sayAs, fault);
    scheduleRetry();
}

void HyperDeckClient::connectionEnded(std::uint64_t serial) {
    if (serial != serial_ || !conn_) return;
    if (tcpUp_) {
        // What arrived before the end is handled first.
        readable(serial);
        if (serial != serial_ || !conn_) return;
    }
    failed(conn_->errorString().toStdString());
}

void HyperDeckClient::readable(std::uint64_t serial) {
    while (serial == serial_ && conn_ && conn_->bytesAvailable() > 0) {
        const QByteArray bytes = conn_->read(static_cast<qint64>(readSize));
        if (bytes.isEmpty()) break;
        lastReceived_ = platform::monoNow();
        if (!cutter_.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
            failure(deckWord() + " buffer overflow — reconnecting");
            return;
        }
        for (const auto& piece : cutter_.drain()) {
            if (serial != serial_) return;
            if (piece.block) handleBlock(piece.text);
            else handleLine(piece.text);
        }
    }
}

void HyperDeckClient::poll() {
    if (platform::seconds(platform::monoNow() - lastReceived_) > timing_.silence) {
        failure(deckWord() + " silent for " + secondsText(timing_.silence) + " s — reconnecting");
        return;
    }
    const auto serial = serial_;
    sendLine("transport info");
    if (serial == serial_) sendLine("slot info");
}

void HyperDeckClient::scheduleRetry() {
    tearDown();
    setState(State::failed);
    stateChanged();
    lastGiveUp_ = platform::monoNow();
    const double d = retryDelay_;
    retryDelay_ = std::min(2 * d, timing_.retryCap);
    const auto generation = ++retryGeneration_;
    retryPending_ = true;
    queue_->after(platform::fromSeconds(d), [weak = weak_from_this(), generation] {
        auto c = weak.lock();
        if (c && c->retryGeneration_ == generation && !c->stopped_) c->connect();
    });
}

// ---- what the deck says

void HyperDeckClient::handleBlock(const std::string& text) {
    const auto block = HyperDeckDrain::readBlock(text);
    if (block.head.empty()) return;
    const std::string& head = block.head;
    const auto late = answerTo(replyCode(head));
    if (late) answered();
    if (late && late->fromCue && late->overdueSaid)
        event("hdk", deckWord() + " " + shown(late->line) + " was answered late: " + shown(head));
    if (head.rfind("500", 0) == 0) {
        const std::string* model = block.field("model");
        edit([&](Snapshot& s) {
            s.model = model ? *model : std::string();
            s.state = State::connected;
        });
        stateChanged();
        // Said once the deck answers as well: a deck that greets every
        // connection and then turns it away is not back.
        if (!announced_ && !greeting_) {
            const std::string* version = block.field("protocol version");
            greeting_ = name + ": connected — " + (model ? shown(*model) : std::string("HyperDeck")) + " · protocol " +
                        (version ? shown(*version) : std::string("?"));
        }
        return;
    }
    const std::string* statusField = block.field("status");
    const std::string status = statusField ? *statusField : "-";
    const auto currentSlot = [&](Snapshot& s) {
        auto it = slots_.find(s.slot);
        s.slotStatus = it == slots_.end() ? std::nullopt : it->second.status;
        s.recordingTime = it == slots_.end() ? std::nullopt : it->second.time;
    };
    const bool transport = head.find("transport info") != std::string::npos;
    const bool slotInfo = !transport && head.find("slot info") != std::string::npos;
    if (transport) {
        const auto valueOr = [&](const char* key, const char* otherwise) {
            const std::string* v = block.field(key);
            return v ? *v : std::string(otherwise);
        };
        edit([&](Snapshot& s) {
            s.transport = status;
            const std::string* tc = block.field("timecode");
            s.timecode = tc ? *tc : valueOr("display timecode", "-");
            s.clip = valueOr("clip id", "-");
            s.slot = valueOr("slot id", "-");
            currentSlot(s);
        });
        stateChanged();
    } else if (slotInfo) {
        if (const std::string* id = block.field("slot id")) {
            const std::string* recording = block.field("recording time");
            SlotEntry entry{statusField ? std::optional(*statusField) : std::nullopt,
                            recording ? wholeNumber(*recording) : std::nullopt};
            if (slots_.count(*id) || slots_.size() < maxSlots) {
                slots_[*id] = std::move(entry);
            } else if (*id == snap_.slot) {
                // Full: the current slot's entry takes the place of another.
                slots_.erase(slots_.begin());
                slots_[*id] = std::move(entry);
            }
        }
        edit(currentSlot);
        stateChanged();
    }
    if (transport) {
        if (loggedTransport_ != status) {
            loggedTransport_ = status;
            event("hdk", name + ": " + shown(status));
        }
    } else if (!slotInfo) {
        event("hdk", name + ": " + shown(head));
    }
}

void HyperDeckClient::handleLine(const std::string& line) {
    const auto code = replyCode(line);
    if (code == 120) {
        // Another controller holds the deck's one session: the deck turns
        // this connection away. Said once, and retried at doubling waits.
        failure(deckWord() + ": " + shown(line));
        return;
    }
    const auto to = answerTo(code);
    if (to) answered();
    const bool toCue = to && to->fromCue;
    if (line.rfind("200", 0) == 0) {
        if (toCue && to->overdueSaid)
            event("hdk", deckWord() + " " + shown(to->line) + " was answered late: " + shown(line));
        if (!snap_.fault) return;
        const std::string cleared = *snap_.fault;
        edit([](Snapshot& s) { s.fault.reset(); });
        stateChanged();
        event("hdk", name + ": " + shown(cleared) + " — cleared");
        return;
    }
    if (line.front() == '1') {
        // A cue's command refused is news every time; the deck's other
        // error lines are said when they change.
        if (toCue) event("fault", deckWord() + " " + shown(to->line) + " was refused: " + shown(line));
        else if (snap_.fault != line) event("fault", deckWord() + ": " + shown(line));
        edit([&](Snapshot& s) { s.fault = line; });
        stateChanged();
        return;
    }
    if (toCue && to->overdueSaid)
        event("hdk", deckWord() + " " + shown(to->line) + " was answered late: " + shown(line));
    event("hdk", name + ": " + shown(line));
}

// ---- answers

void HyperDeckClient::answered() {
    // Ready, and answering a line this connection sent: the deck is back.
    // Until then the outage goes on, and so do its doubling waits.
    if (snap_.state != State::connected || announced_) return;
    announced_ = true;
    retryDelay_ = timing_.retryBase;
    if (greeting_) event("hdk", *greeting_);
    greeting_.reset();
    if (auto resolved = faults_.cleared("resolved: " + deckWord() + " is answering at " + host))
        event("system", *resolved);
}

std::optional<HyperDeckClient::Awaited> HyperDeckClient::answerTo(std::optional<int> code) {
    // "1xx" and "2xx" answer the oldest line awaiting an answer; "5xx" are
    // the deck's own notifications, and anything else answers nothing.
    if (!code || (*code / 100 != 1 && *code / 100 != 2) || awaiting_.empty()) return std::nullopt;
    Awaited front = std::move(awaiting_.front());
    awaiting_.pop_front();
    return front;
}

void HyperDeckClient::answerOverdue(std::uint64_t id) {
    for (auto& a : awaiting_) {
        if (a.id != id) continue;
        if (a.overdueSaid) return;
        a.overdueSaid = true;
        // Sent, and unanswered: the deck may still carry it out.
        event("fault", deckWord() + " " + shown(a.line) + " was never confirmed — no answer from the deck in " +
                           secondsText(timing_.answerWithin) + " s" + kDeckMayStill);
        return;
    }
}

void HyperDeckClient::forgetAwaited() {
    // The connection goes: what it carried will never be answered. A cue's
    // command already said as unanswered is not said again.
    auto lost = std::move(awaiting_);
    awaiting_.clear();
    for (const auto& a : lost)
        if (a.fromCue && !a.overdueSaid)
            event("fault", deckWord() + " " + shown(a.line) + " was never confirmed — the connection was lost first" +
                               kDeckMayStill);
}

// ---- sending

void HyperDeckClient::sendLine(const std::string& line, bool fromCue) {
    // A cue's command goes only to a deck that has answered on this
    // connection; nothing waits for the next one.
    if (!conn_ || !tcpUp_ || (fromCue && snap_.state != State::connected)) {
        if (fromCue) event("fault", deckWord() + " " + shown(line) + " was not sent — the connection was lost first");
        return;
    }
    if (awaiting_.size() >= maxAwaiting) {
        if (fromCue)
            event("fault", deckWord() + " " + shown(line) + " was not sent — the deck has not answered the " +
                               std::to_string(maxAwaiting) + " lines before it");
        return;
    }
    const auto id = ++nextAwaitedId_;
    awaiting_.push_back({id, line, fromCue});
    const std::string bytes = line + "\r\n";
    if (conn_->write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) {
        failed(conn_->errorString().toStdString());
        return;
    }
    if (fromCue) {
        queue_->after(platform::fromSeconds(timing_.answerWithin), [weak = weak_from_this(), id] {
            if (auto c = weak.lock()) c->answerOverdue(id);
        });
    }
}

std::optional<std::string> HyperDeckClient::command(const std::string& line) {
    if (deckLineUnsafe(line)) return name + ": a command line cannot hold a line break or NUL — nothing sent";
    State state;
    bool linkUp;
    {
        std::lock_guard l(snapLock_);
        state = snap_.state;
        linkUp = snap_.linkUp;
    }
    if (!queue_) return name + " not connected";
    // Up but not ready is its own trouble: the network reaches the deck,
    // which has not yet answered as a HyperDeck.
    if (state == State::connecting && linkUp)
        return name + " not ready — connected, but the deck has not said it is ready";
    if (state != State::connected) return name + " not connected";
    post([line](HyperDeckClient& c) { c.sendLine(line, true); });
    return std::nullopt;
}
