#include "devices/show/ModbusClient.h"

#include "net/ConnectDeadline.h"
#include "net/HostPort.h"
#include "net/TcpReset.h"
#include "net/VirtualGate.h"

#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>

using platform::MonoTime;
using platform::monoNow;

namespace {

constexpr std::int64_t receiveSize = 4096;

std::string relayText(int relay) { return "relay " + std::to_string(relay); }

const std::string droppedBeforeAnswer = " \u2014 the box dropped off the network before it answered";

// The 0-based relay a request switches off, or nothing for any other request.
std::optional<int> offRelay(const Modbus::Bytes& pdu) {
    if (pdu.size() != 5 || pdu[0] != Modbus::rawValue(Modbus::Function::writeSingleCoil) || pdu[3] != 0 || pdu[4] != 0)
        return std::nullopt;
    return (pdu[1] << 8) | pdu[2];
}

} // namespace

std::string_view ModbusClient::rawValue(State state) {
    switch (state) {
        case State::connecting: return "connecting";
        case State::connected: return "connected";
        case State::failed: return "failed";
    }
    return "failed";
}

ModbusClient::ModbusClient(std::string name, std::string host) : name(std::move(name)), host(std::move(host)) {}

ModbusClient::ModbusClient(std::string name, std::string host, const Options& o, Callbacks callbacks)
    : name(std::move(name)), host(std::move(host)), live_(true), unit_(o.unit),
      inputCount_(std::clamp(o.inputs, 1, Modbus::maxReadBits)),
      relayCount_(std::clamp(o.relays, 1, Modbus::maxReadBits)), profile_(o.profile),
      pollInterval_(std::max(10.0, o.pollMs) / 1000.0), timing_(o.timing), callbacks_(std::move(callbacks)),
      retryDelay_(o.timing.retryBase) {
    for (double ms : o.debounceMs) debounce_.push_back(std::max(0.0, ms) / 1000.0);
}

std::shared_ptr<ModbusClient> ModbusClient::start(std::string name, std::string host, Options options,
                                                  Callbacks callbacks) {
    std::shared_ptr<ModbusClient> client(
        new ModbusClient(std::move(name), std::move(host), options, std::move(callbacks)));
    client->queue_ = platform::DispatchQueue::create("parlane.modbus." + client->name);
    client->onQueue([](ModbusClient& c) { c.connect(); });
    return client;
}

ModbusClient::~ModbusClient() {
    if (!queue_) return;
    // The socket lives on the queue's thread and is deleted there.
    auto drop = [this] {
        pollTimer_.reset();
        if (conn_) {
            QObject::disconnect(conn_, nullptr, nullptr, nullptr);
            TcpReset::abortNow(*conn_);
            delete conn_;
            conn_ = nullptr;
        }
    };
    if (queue_->isCurrent())
        drop();
    else
        queue_->sync(drop);
}

template <typename F>
void ModbusClient::onQueue(F work) {
    if (!queue_) return;
    queue_->async([weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

void ModbusClient::event(const std::string& kind, const std::string& text) {
    if (callbacks_.onEvent) callbacks_.onEvent(kind, text);
}

void ModbusClient::stateChanged() {
    if (callbacks_.onState) callbacks_.onState();
}

template <typename F>
void ModbusClient::publish(F change) {
    {
        std::lock_guard lock(snapLock_);
        change(snap_);
    }
    stateChanged();
}

std::string ModbusClient::box() const { return "GPIO box '" + name + "'"; }

ModbusClient::Snapshot ModbusClient::snapshot() const {
    std::lock_guard lock(snapLock_);
    return snap_;
}

// ---- Commands, on the caller's thread

std::optional<std::string> ModbusClient::refusal(std::int64_t relay) const {
    if (relay < 1 || relay > relayCount_)
        return "relay " + std::to_string(relay) + " is outside 1\u2013" + std::to_string(relayCount_) +
               ", which is all '" + name + "' has \u2014 nothing sent";
    if (endAsked_ || snapshot().state != State::connected)
        return "GPIO box '" + name + "' not connected \u2014 nothing sent";
    return std::nullopt;
}

void ModbusClient::enqueue(Modbus::Bytes pdu, std::string label, int relay) {
    onQueue([pdu = std::move(pdu), label = std::move(label), relay](ModbusClient& c) {
        if (c.endAsked_) return;
        ++c.commandCount_[relay - 1];
        c.writes_.push_back({pdu, label});
        c.sendNext();
    });
}

SendOutcome ModbusClient::setRelay(std::int64_t relay, bool on) {
    if (auto why = refusal(relay)) return SendOutcome::refused(*why);
    const int n = static_cast<int>(relay);
    enqueue(Modbus::writeCoil(static_cast<std::uint16_t>(n - 1), on), relayText(n) + (on ? " on" : " off"), n);
    return SendOutcome::sent();
}

SendOutcome ModbusClient::toggleRelay(std::int64_t relay) {
    if (auto why = refusal(relay)) return SendOutcome::refused(*why);
    const int n = static_cast<int>(relay);
    const auto address = static_cast<std::uint16_t>(n - 1);
    if (profile_ == Profile::waveshare) {
        enqueue(Modbus::toggleCoil(address), relayText(n) + " toggle", n);
        return SendOutcome::sent();
    }
    const auto relays = snapshot().relays;
    if (!relays || static_cast<int>(relays->size()) < n)
        return SendOutcome::refused(relayText(n) + " has not been read back from '" + name +
                                    "' yet, and a toggle needs it \u2014 nothing sent");
    const bool on = !(*relays)[static_cast<std::size_t>(n - 1)];
    enqueue(Modbus::writeCoil(address, on), relayText(n) + (on ? " toggle (on)" : " toggle (off)"), n);
    return SendOutcome::sent(std::string("now ") + (on ? "on" : "off"));
}

SendOutcome ModbusClient::pulseRelay(std::int64_t relay, std::int64_t ms) {
    if (auto why = refusal(relay)) return SendOutcome::refused(*why);
    const int n = static_cast<int>(relay);
    const std::int64_t held = std::clamp<std::int64_t>(ms, 1, maxPulseMs);
    onQueue([n, held](ModbusClient& c) {
        if (c.endAsked_) return;
        const std::int64_t mark = ++c.commandCount_[n - 1];
        c.pulsing_[n - 1] = mark;
        c.writes_.push_back({Modbus::writeCoil(static_cast<std::uint16_t>(n - 1), true), relayText(n) + " pulse on"});
        c.sendNext();
        c.queue_->after(std::chrono::milliseconds(held), [weak = c.weak_from_this(), n, held, mark] {
            auto self = weak.lock();
            // An ended client took the pulse's off with it.
            if (!self || self->stopped_ || self->commandCount_[n - 1] != mark) return;
            self->pulsing_.erase(n - 1);
            if (self->conn_ && self->snapshot().state == State::connected) {
                self->writes_.push_back({Modbus::writeCoil(static_cast<std::uint16_t>(n - 1), false),
                                         relayText(n) + " pulse off", false, mark});
                self->sendNext();
                return;
            }
            self->owedOff_.insert(n - 1);
            self->event("fault", self->box() + ": " + relayText(n) +
                                     " was left ON \u2014 the box dropped off the network before its " +
                                     std::to_string(held) +
                                     " ms pulse ended; it will be switched off when the box answers again");
        });
    });
    return SendOutcome::sent();
}

void ModbusClient::setDebounce(const std::vector<double>& ms) {
    std::vector<double> seconds;
    for (double m : ms) seconds.push_back(std::max(0.0, m) / 1000.0);
    onQueue([seconds = std::move(seconds)](ModbusClient& c) { c.debounce_ = seconds; });
}

void ModbusClient::supervise() {
    onQueue([](ModbusClient& c) { c.doSupervise(); });
}

std::string_view ModbusClient::endingWords(Ending why) {
    switch (why) {
        case Ending::removed: return "it was removed";
        case Ending::suspended: return "it was suspended";
        case Ending::readdressed: return "its address was changed";
        case Ending::showReplaced: return "another show replaced this one";
        case Ending::networkOff: return "virtual networks were switched off";
        case Ending::quitting: return "quitting";
    }
    return "it was removed";
}

void ModbusClient::shutdown() { end(Ending::removed); }

void ModbusClient::haltForQuit() { end(Ending::quitting); }

void ModbusClient::end(Ending why, std::weak_ptr<ModbusClient> successor, std::function<void()> done) {
    const bool again = endAsked_.exchange(true);
    if (!queue_) {
        if (done) done();
        return;
    }
    // Asked once already: that end is under way, or over, and is not held
    // up for this one; `done` waits for it.
    if (again) {
        if (done)
            queue_->async([self = shared_from_this(), done = std::move(done)]() mutable {
                self->whenEnded(std::move(done));
            });
        return;
    }
    // Held strongly on the way: the owner lets go of the client now, and the
    // client lets go of itself once its offs are done.
    queue_->async([self = shared_from_this(), why, successor = std::move(successor), done = std::move(done)] {
        std::vector<std::function<void()>> waiting;
        if (done) waiting.push_back(done);
        self->doEnd(EndingNow{why, successor, std::move(waiting), {}, self});
    });
}

void ModbusClient::whenEnded(std::function<void()> done) {
    if (ending_) ending_->done.push_back(std::move(done));
    else done();
}

void ModbusClient::takeOwed(const std::set<int>& relays) {
    if (relays.empty()) return;
    onQueue([relays](ModbusClient& c) { c.owe(relays); });
}

// ---- The connection, on the queue

void ModbusClient::teardown() {
    ++serial_;
    ++gateGeneration_;
    pollTimer_.reset();
    if (conn_) {
        QObject::disconnect(conn_, nullptr, nullptr, nullptr);
        // Reset, not closed in order: a write still unsent or unanswered (an
        // off into a box that stopped answering) must not reach the box
        // when it answers again, long after this connection was given up.
        TcpReset::abortNow(*conn_);
        conn_->deleteLater();  // we may be inside one of its own signals
        conn_ = nullptr;
    }
}

void ModbusClient::connect() {
    if (stopped_) return;
    teardown();
    retryPending_ = false;
    deframer_ = Modbus::Deframer{};
    inFlight_.reset();
    answered_ = false;
    lastAttempt_ = monoNow();

    const auto target = HostPort::split(host, Modbus::defaultPort);
    if (!target) {
        // Said once: the host never changes for this client, and a corrected
        // definition makes a new one.
        if (auto said = faults_.failure(box() + ": \u201C" + host + "\u201D is not a usable host:port \u2014 not connecting"))
            event("fault", *said);
        publish([](Snapshot& s) {
            s.state = State::failed;
            s.inputs.reset();
        });
        return;
    }
    publish([](Snapshot& s) {
        s.state = State::connecting;
        s.inputs.reset();
    });
    const auto verdict = VirtualGate::forClient(target->host);
    if (verdict.lookingUp) {
        // Nothing is wrong yet: the name's first lookup is still running.
        retryPending_ = true;
        queue_->after(platform::fromSeconds(timing_.lookupRetry), [weak = weak_from_this(), serial = serial_] {
            auto self = weak.lock();
            if (self && !self->stopped_ && self->serial_ == serial) self->connect();
        });
        return;
    }
    if (const auto& refused = verdict.refusal) {
        if (auto said = faults_.failure("GPIO box '" + name + "': " + *refused)) event("fault", *said);
        scheduleRetry();
        return;
    }

    auto* socket = new QTcpSocket();
    socket->setReadBufferSize(0);
    conn_ = socket;
    const std::uint64_t serial = serial_;
    QObject::connect(socket, &QTcpSocket::connected, socket, [this, serial] {
        if (isCurrent(serial)) ready();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, serial] {
        if (isCurrent(serial)) receive();
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                     [this, socket, serial](QAbstractSocket::SocketError error) {
                         if (!isCurrent(serial)) return;
                         if (error == QAbstractSocket::RemoteHostClosedError) {
                             receive();  // what came before the close is still the box's
                             if (!isCurrent(serial)) return;
                             connectionFault("fault", "GPIO box '" + name + "' closed the connection at " + host);
                             return;
                         }
                         connectionFault("fault-timing",
                                         "GPIO box '" + name + "' failed: " + socket->errorString().toStdString());
                     });
    socket->connectToHost(QString::fromStdString(target->host), target->port);
    ConnectDeadline::arm(
        QPointer<QAbstractSocket>(socket), *queue_, timing_.connectDeadline,
        [weak = weak_from_this(), serial] {
            auto self = weak.lock();
            return self && self->isCurrent(serial);
        },
        [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return;
            self->connectionFault("fault", "GPIO box '" + self->name + "': not answering at " + self->host);
        });
}

// The first failure of an outage is its row; every later one, the same
// again included, goes to the session log, which keeps how it went on.
void ModbusClient::connectionFault(const std::string& kind, const std::string& text) {
    const std::string sayAs = faults_.kindFor(kind);
    faults_.failure(text);
    event(sayAs, text);
    scheduleRetry();
}

// The TCP connection alone does not end the backoff: a box that accepts and
// hangs up, or answers with what is not an answer, keeps doubling its wait
// until it answers as a box must (answered).
void ModbusClient::ready() { ask(); }

void ModbusClient::readFault(FaultOnce& channel, const std::string& text) {
    if (auto said = channel.failure(text)) event("fault", *said);
}

void ModbusClient::ask() {
    sendNext();
    const auto generation = ++gateGeneration_;
    queue_->after(platform::fromSeconds(timing_.answerGrace), [weak = weak_from_this(), generation] {
        auto self = weak.lock();
        if (!self || self->gateGeneration_ != generation || self->stopped_) return;
        if (self->snapshot().state == State::connected) return;
        self->connectionFault("fault-timing",
                              "GPIO box '" + self->name + "': " + self->host +
                                  " accepted a connection but did not answer as a Modbus TCP box \u2014 check it is "
                                  "set to Modbus TCP, not RTU over TCP");
    });
}

void ModbusClient::sendNext() {
    if (inFlight_ || !conn_ || conn_->state() != QAbstractSocket::ConnectedState) return;
    if (!writes_.empty()) {
        const Request first = writes_.front();
        writes_.pop_front();
        send(first);
        return;
    }
    if (ending_) return;  // an ending client only switches its relays off
    ++polls_;
    const bool connected = snapshot().state == State::connected;
    if (connected && (readRelaysNext_ || polls_ % relayReadEvery == 0)) {
        readRelaysNext_ = false;
        if (auto pdu = Modbus::readCoils(0, relayCount_)) {
            send({*pdu, "relays?"});
            return;
        }
    }
    if (auto pdu = Modbus::readDiscreteInputs(0, inputCount_)) send({*pdu, "inputs?"});
}

void ModbusClient::send(const Request& request) {
    if (!conn_) return;
    ++transaction_;  // wraps from 65535 to 0
    inFlight_ = InFlight{transaction_, request.pdu, request.label, monoNow(), request.owed, request.endsPulse};
    const auto frame = Modbus::frame(request.pdu, transaction_, unit_);
    if (conn_->write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size())) !=
        static_cast<qint64>(frame.size())) {
        connectionFault("fault", box() + ": could not send " + request.label + " \u2014 " +
                                     conn_->errorString().toStdString());
    }
}

void ModbusClient::startPolling() {
    pollTimer_ = queue_->repeating(
        platform::fromSeconds(pollInterval_),
        [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->tick();
        },
        platform::fromSeconds(pollInterval_));
}

void ModbusClient::tick() {
    if (!conn_) return;
    if (inFlight_) {
        if (platform::seconds(monoNow() - inFlight_->sent) > timing_.replyTimeout)
            connectionFault("fault", "GPIO box '" + name + "' stopped answering at " + host);
        return;
    }
    sendNext();
}

void ModbusClient::receive() {
    while (conn_ && conn_->bytesAvailable() > 0) {
        const MonoTime arrived = monoNow();
        char buf[receiveSize];
        const qint64 n = conn_->read(buf, receiveSize);
        if (n <= 0) return;
        auto fed = deframer_.feed(std::span(reinterpret_cast<const std::uint8_t*>(buf), static_cast<std::size_t>(n)));
        if (fed.fault) {
            connectionFault("fault", "GPIO box '" + name + "': " + host +
                                         " is not speaking Modbus TCP \u2014 check the box is set to Modbus TCP, not "
                                         "RTU over TCP");
            return;
        }
        const std::uint64_t reading = serial_;
        for (const auto& reply : fed.replies) {
            handle(reply, arrived);
            if (!isCurrent(reading)) return;  // a reply ended this connection
        }
    }
}

void ModbusClient::handle(const Modbus::Reply& reply, MonoTime arrived) {
    if (!inFlight_ || reply.transaction != inFlight_->tx || reply.unit != unit_) return;
    const InFlight request = *inFlight_;
    inFlight_.reset();
    const std::uint8_t function = request.pdu.empty() ? 0 : request.pdu[0];
    const bool isRead = request.label.ends_with("?");

    if (reply.isException() || reply.answers() != function) {
        const std::string reason = reply.isException() ? Modbus::exceptionSaid(reply.exception().value_or(0))
                                                       : "the box answered a different question";
        publish([&](Snapshot& s) { s.lastRefusal = request.label + ": " + reason; });
        if (!isRead) {
            event("fault", box() + ": " + request.label + " \u2014 " + reason);
        } else {
            const bool inputs = function == Modbus::rawValue(Modbus::Function::readDiscreteInputs);
            readFault(inputs ? inputFaults_ : relayFaults_,
                      box() + ": reading " + (inputs ? "inputs" : "relays") + " \u2014 " + reason);
            becameConnected();
        }
        // A refusal of the question asked is a box's answer; an answer to
        // another question is not.
        if (reply.isException() && reply.answers() == function) answered();
    } else if (function == Modbus::rawValue(Modbus::Function::readDiscreteInputs)) {
        const auto bits = Modbus::bits(reply, inputCount_);
        if (!bits) {
            readFault(inputFaults_, box() + ": reading inputs \u2014 the answer does not hold " +
                                        std::to_string(inputCount_) + " inputs");
        } else {
            if (auto said = inputFaults_.cleared("resolved: " + box() + " inputs are being read"))
                event("system", *said);
            // The debounced inputs are published before anyone hears of a
            // change, so a reader of the snapshot never lags its callback.
            if (snapshot().state == State::connected && counted_) {
                const auto settled = count(*bits, arrived);
                publish([&](Snapshot& s) { s.inputs = counted_; });
                if (callbacks_.onInput)
                    for (const auto& change : settled) callbacks_.onInput(change.index, change.closed, change.since);
            } else {
                becameConnected();
                counted_ = *bits;
                pending_.clear();
                publish([&](Snapshot& s) { s.inputs = counted_; });
                if (callbacks_.onBaseline) callbacks_.onBaseline(*bits);
            }
            answered();
        }
    } else if (function == Modbus::rawValue(Modbus::Function::readCoils)) {
        if (auto bits = Modbus::bits(reply, relayCount_)) {
            publish([&](Snapshot& s) { s.relays = *bits; });
            if (auto said = relayFaults_.cleared("resolved: " + box() + " relays are being read"))
                event("system", *said);
            answered();
        }
    } else {
        if (Modbus::confirms(reply, request.pdu)) {
            answered();
            readRelaysNext_ = true;
            if (const auto off = offRelay(request.pdu); off && ending_) ending_->unconfirmed.erase(*off);
            if (const auto off = offRelay(request.pdu); off && request.owed)
                event("system", "resolved: " + box() + " " + relayText(*off + 1) +
                                    " is off \u2014 switched off when the box answered again");
        } else {
            event("fault", box() + ": " + request.label + " \u2014 the box answered, but not with what was asked");
        }
        // A write sent first on a new connection is not the read that makes
        // the box connected, and the poll clock starts only with that read:
        // ask for the inputs now rather than let the answer gate give up on
        // a box that is answering.
        if (snapshot().state != State::connected) {
            sendNext();
            return;
        }
    }
    if (!writes_.empty()) sendNext();
    if (ending_ && !inFlight_ && writes_.empty()) finishEnd();
}

void ModbusClient::becameConnected() {
    if (snapshot().state == State::connected) return;
    ++gateGeneration_;
    publish([](Snapshot& s) {
        s.state = State::connected;
        s.lastRefusal.reset();
    });
    readRelaysNext_ = true;
    for (int relay : owedOff_)  // ascending: each goes in front, so the highest ends first
        writes_.push_front({Modbus::writeCoil(static_cast<std::uint16_t>(relay), false),
                            relayText(relay + 1) + " off (left on while the box was away)", true});
    owedOff_.clear();
    startPolling();
}

// The box answered a question of this connection as a box must: the bits
// it was asked for, the echo of a write, or its refusal of that very
// question. Only then is an outage over (and its backoff): a box that
// connects and answers with something else, then drops, is still down.
void ModbusClient::answered() {
    if (answered_ || snapshot().state != State::connected) return;
    answered_ = true;
    retryDelay_ = timing_.retryBase;
    if (auto said = faults_.cleared("resolved: " + box() + " is answering at " + host))
        event("system", *said);
    if (!announced_) {
        announced_ = true;
        event("modbus", name + ": connected \u2014 Modbus TCP at " + host + ", unit " + std::to_string(unit_));
    }
}

std::vector<ModbusClient::Settled> ModbusClient::count(const std::vector<bool>& bits, MonoTime t) {
    std::vector<Settled> settled;
    auto counted = *counted_;
    const std::size_t n = std::min(bits.size(), counted.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int index = static_cast<int>(i);
        if (bits[i] == counted[i]) {
            pending_.erase(index);
            continue;
        }
        const double hold = i < debounce_.size() ? debounce_[i] : 0.0;
        if (auto p = pending_.find(index); p != pending_.end() && p->second.state == bits[i]) {
            if (platform::seconds(t - p->second.since) >= hold) {
                const MonoTime since = p->second.since;
                counted[i] = bits[i];
                pending_.erase(p);
                settled.push_back({index, bits[i], since});
            }
            continue;
        }
        if (hold <= 0) {
            counted[i] = bits[i];
            settled.push_back({index, bits[i], t});
            continue;
        }
        pending_[index] = Pending{bits[i], t};
    }
    counted_ = std::move(counted);
    return settled;
}

// Every write the drop ends is said: one that was sent may have been done
// or not, one still queued was not. An off among them is owed: whatever its
// answer would have been, the relay may be on, so the off goes again as soon
// as the box answers. An owed off lost again stays owed without a word: it
// was said when it was first owed.
void ModbusClient::reportLost() {
    auto lost = [&](const std::string& label, const Modbus::Bytes& pdu, bool owed, bool sent) {
        const std::string what = box() + ": " + label + (sent ? " was not confirmed" : " was NOT done") +
                                 droppedBeforeAnswer;
        if (const auto off = offRelay(pdu)) {
            owedOff_.insert(*off);
            if (!owed)
                event("fault", what + "; " + relayText(*off + 1) +
                                   " may be left ON \u2014 it will be switched off when the box answers again");
            return;
        }
        event("fault", sent ? what + ", so it may or may not have been done" : what);
    };
    if (inFlight_ && !inFlight_->label.ends_with("?")) lost(inFlight_->label, inFlight_->pdu, inFlight_->owed, true);
    for (const auto& w : writes_) lost(w.label, w.pdu, w.owed, false);
}

void ModbusClient::scheduleRetry() {
    // An ending client does not come back: what it could not send is said
    // (or handed on) as it ends.
    if (ending_) {
        finishEnd();
        return;
    }
    teardown();
    reportLost();
    writes_.clear();
    inFlight_.reset();
    counted_.reset();
    pending_.clear();
    publish([](Snapshot& s) {
        s.state = State::failed;
        s.inputs.reset();
    });
    const double d = retryDelay_;
    retryDelay_ = std::min(std::max(2 * d, timing_.retryBase), timing_.retryCap);
    lastDrop_ = monoNow();
    retryPending_ = true;
    queue_->after(platform::fromSeconds(d), [weak = weak_from_this(), serial = serial_] {
        auto self = weak.lock();
        if (self && !self->stopped_ && self->serial_ == serial) self->connect();
    });
}

// Only a client whose retries have stopped is restarted: one waiting out its
// backoff is left to it, and the time counts from the later of its last
// attempt and its last drop. A host that is not usable is never retried:
// it is this client's for good, and was said once.
void ModbusClient::doSupervise() {
    if (stopped_ || retryPending_ || snapshot().state == State::connected || host.empty()) return;
    if (!HostPort::split(host, Modbus::defaultPort)) return;
    const MonoTime since = std::max(lastAttempt_, lastDrop_);
    const bool never = since == platform::distantPastMono();
    const double elapsed = platform::seconds(monoNow() - since);
    if (!never && elapsed <= timing_.supervisionGrace) return;
    const auto whole = never ? std::int64_t{0} : static_cast<std::int64_t>(std::floor(elapsed));
    // Said through the connection's channel, so that its end is said too.
    if (auto said = faults_.failure(box() + " had not tried to connect in " + std::to_string(whole) +
                                    " s \u2014 restarting it"))
        event("fault", *said);
    retryDelay_ = timing_.retryBase;
    connect();
}

// ---- Ending, on the queue

void ModbusClient::owe(const std::set<int>& handed) {
    // An off handed over is older than any word this client was given: a
    // relay it was told to switch since is left to that word.
    std::set<int> relays;
    for (int relay : handed)
        if (!commandCount_.contains(relay)) relays.insert(relay);
    if (relays.empty()) return;
    if (stopped_) {
        if (!ending_) {
            leaveOn(relays, endedAs_);
            return;
        }
        // Still switching its own relays off: these go with them.
        for (int relay : relays)
            if (ending_->unconfirmed.insert(relay).second)
                writes_.push_back({Modbus::writeCoil(static_cast<std::uint16_t>(relay), false),
                                   relayText(relay + 1) + " off (left on while the box was away)", true});
        sendNext();
        return;
    }
    if (conn_ && snapshot().state == State::connected) {
        for (int relay : relays)  // ascending: each goes in front, so the highest ends first
            writes_.push_front({Modbus::writeCoil(static_cast<std::uint16_t>(relay), false),
                                relayText(relay + 1) + " off (left on while the box was away)", true});
        sendNext();
        return;
    }
    owedOff_.insert(relays.begin(), relays.end());
}

// The offs are the relays left on by this client: pulses still running (the
// last word on their relay) and offs owed since the box was away. Nothing
// else queued goes out: it was asked of a client that is ending.
void ModbusClient::doEnd(EndingNow ending) {
    if (stopped_) {
        for (auto& done : ending.done) done();
        return;
    }
    stopped_ = true;
    endedAs_ = ending.why;
    ++gateGeneration_;
    pollTimer_.reset();
    std::set<int> offs = owedOff_;
    owedOff_.clear();
    for (const auto& [relay, mark] : pulsing_)
        if (commandCount_[relay] == mark) offs.insert(relay);
    pulsing_.clear();
    // A pulse whose time is up but whose off the box has not confirmed (still
    // queued, or sent and unanswered) may have its relay on as much as one
    // still running: dropped with the rest, it would be left on unsaid.
    const auto offEnding = [&](const std::optional<std::int64_t>& endsPulse, const Modbus::Bytes& pdu) {
        const auto relay = offRelay(pdu);
        if (endsPulse && relay && commandCount_[*relay] == *endsPulse) offs.insert(*relay);
    };
    if (inFlight_) offEnding(inFlight_->endsPulse, inFlight_->pdu);
    for (const auto& w : writes_) offEnding(w.endsPulse, w.pdu);
    writes_.clear();
    ending.unconfirmed = offs;
    ending_ = std::move(ending);
    if (offs.empty() || !conn_ || snapshot().state != State::connected) {
        finishEnd();
        return;
    }
    for (int relay : offs)
        writes_.push_back({Modbus::writeCoil(static_cast<std::uint16_t>(relay), false), relayText(relay + 1) + " off"});
    queue_->after(platform::fromSeconds(timing_.endGrace), [weak = weak_from_this()] {
        if (auto self = weak.lock(); self && self->ending_) self->finishEnd();
    });
    sendNext();
}

void ModbusClient::finishEnd() {
    EndingNow ending = std::move(*ending_);
    ending_.reset();
    teardown();
    writes_.clear();
    inFlight_.reset();
    publish([](Snapshot& s) { s.state = State::failed; });
    if (!ending.unconfirmed.empty()) {
        if (auto next = ending.successor.lock()) next->takeOwed(ending.unconfirmed);
        else leaveOn(ending.unconfirmed, ending.why);
    }
    for (auto& done : ending.done) done();
    // Let go a turn later: the caller may still be inside this client.
    queue_->async([hold = std::move(ending.hold)] {});
}

// Said now, while nobody can send them; whoever made the client keeps them
// for the box's next client.
void ModbusClient::leaveOn(const std::set<int>& relays, Ending why) {
    for (int relay : relays)
        event("fault", box() + " " + relayText(relay + 1) +
                           " may be left ON \u2014 Parlane could not switch it off before " +
                           std::string(endingWords(why)));
    if (callbacks_.onLeftOn) callbacks_.onLeftOn(relays);
}
