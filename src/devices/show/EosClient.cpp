/*
 * Keeps one TCP connection to an Eos console, asks it questions in OSC and reports its state, cues
 * and faults through callbacks. The socket, timer and retry state are worked on the client's own
 * queue; other threads read only a locked snapshot. Each attempt starts in connect(), bytes go
 * through the framer to handlePacket() and handleMessage(), and the first console message marks
 * the client connected. Failures end in scheduleRetry(), which waits longer each time, and
 * supervise() restarts a client that has neither a connection nor a retry pending.
 */
#include "devices/show/EosClient.h"

#include "net/ConnectDeadline.h"
#include "net/HostPort.h"
#include "net/OSCEncode.h"
#include "net/OSCPacket.h"
#include "net/Utf8Repair.h"
#include "net/VirtualGate.h"

#include <QPointer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::monoNow;

std::string_view EosClient::rawValue(State state) {
    switch (state) {
        case State::connecting: return "connecting";
        case State::connected: return "connected";
        case State::failed: return "failed";
    }
    return "failed";
}

EosClient::EosClient(std::string name, std::string host, Timing timing, Callbacks callbacks)
    : name(std::move(name)), host(std::move(host)), timing_(timing), callbacks_(std::move(callbacks)),
      retryDelay_(timing.retryBase) {}

// The queue and the first connect come after the shared pointer exists, because onQueue() takes a
// weak reference, which would be empty inside the constructor. The attempt itself runs on the
// queue.
std::shared_ptr<EosClient> EosClient::start(std::string name, std::string host, Timing timing, Callbacks callbacks) {
    std::shared_ptr<EosClient> client(new EosClient(std::move(name), std::move(host), timing, std::move(callbacks)));
    client->queue_ = platform::DispatchQueue::create("parlane.eos." + client->name);
    client->onQueue([](EosClient& c) { c.connect(); });
    return client;
}

// Without a queue onQueue() does nothing, so supervise(), ask() and shutdown() have no effect on
// such a client.
std::shared_ptr<EosClient> EosClient::unstarted(std::string name, std::string host, Callbacks callbacks) {
    return std::shared_ptr<EosClient>(new EosClient(std::move(name), std::move(host), Timing{}, std::move(callbacks)));
}

EosClient::~EosClient() {
    if (!queue_) return;
    // The socket lives on the queue's thread and is deleted there.
    auto drop = [this] {
        pingTimer_.reset();
        if (conn_) {
            // Disconnected before the abort, so that its signals cannot call into a client being
            // destroyed.
            QObject::disconnect(conn_, nullptr, nullptr, nullptr);
            conn_->abort();
            delete conn_;
            conn_ = nullptr;
        }
    };
    // The last reference may be let go by work on the queue itself, where a sync would wait for
    // its own end.
    if (queue_->isCurrent())
        drop();
    else
        queue_->sync(drop);
}

template <typename F>
void EosClient::onQueue(F work) {
    // Work holds the client weakly while it waits, so queued work neither keeps a client alive nor
    // runs on one that is gone. It holds a strong reference only while it runs.
    if (!queue_) return;
    queue_->async([weak = weak_from_this(), work = std::move(work)] {
        // Dropped at quit: nothing asked before it goes out after it.
        if (auto self = weak.lock(); self && !self->halted_) work(*self);
    });
}

void EosClient::event(const std::string& kind, const std::string& text) {
    if (callbacks_.onEvent) callbacks_.onEvent(kind, text);
}

template <typename F>
void EosClient::publish(F change) {
    {
        // The lock covers the change alone. onState is called after it is released, so the
        // callback can take a snapshot().
        std::lock_guard lock(snapLock_);
        change(snap_);
    }
    if (callbacks_.onState) callbacks_.onState();
}

EosClient::Snapshot EosClient::snapshot() const {
    std::lock_guard lock(snapLock_);
    return snap_;
}

void EosClient::supervise() {
    onQueue([](EosClient& c) { c.doSupervise(); });
}

void EosClient::haltForQuit() {
    // Set before the sync, so that work already waiting in the queue turns into nothing when its
    // turn comes. When this returns, the connection is dropped; no state is published.
    halted_ = true;
    if (!queue_) return;
    queue_->sync([this] {
        stopped_ = true;
        dropConnection();
    });
}

void EosClient::shutdown() {
    onQueue([](EosClient& c) {
        // stopped_ keeps a waiting retry, a lookup wait and supervision from connecting again
        // after the drop.
        c.stopped_ = true;
        c.dropConnection();
        c.publish([](Snapshot& s) { s.state = State::failed; });
    });
}

void EosClient::ask(std::string address) {
    // Goes through the same allow list as the client's own questions; an allowed address is
    // dropped silently while there is no connection.
    onQueue([address = std::move(address)](EosClient& c) { c.sendAddress(address); });
}

// ---- The connection, on the queue

void EosClient::dropConnection() {
    pingTimer_.reset();
    if (conn_) {
        // Cut off before the abort, or its signals could come back as a fresh failure of a
        // connection that is being dropped on purpose.
        QObject::disconnect(conn_, nullptr, nullptr, nullptr);
        conn_->abort();
        conn_->deleteLater();  // we may be inside one of its own signals
        conn_ = nullptr;
    }
}

void EosClient::connect() {
    dropConnection();
    lastAttempt_ = monoNow();
    // A retry or lookup wait still queued carries the older number, finds it changed and does
    // nothing, so two chains of attempts never run side by side.
    ++retryGeneration_;
    retryPending_ = false;
    // Ping answers count per connection: an old answer time would make the new connection look
    // silent at its first ping.
    lastPong_.reset();
    pingsAnswered_ = false;
    announced_ = false;

    // An unusable host schedules no retry; from here only supervise() leads to another attempt,
    // once its grace has passed.
    const auto target = HostPort::split(host, EosCue::defaultPort);
    if (!target) {
        // Published first: whoever reads the line reads the state beside it.
        publish([](Snapshot& s) { s.state = State::failed; });
        event("fault", "eos '" + name + "': \u201C" + host + "\u201D is not a usable host:port \u2014 not connecting");
        return;
    }
    // The port decides the framing, and both directions follow it: framing_ for what is sent,
    // framer_ for what is read. The fresh framer also forgets a half-read packet of the last
    // connection.
    const bool lengthPrefixed = EosCue::isLengthPrefixed(target->port);
    framing_ = lengthPrefixed ? OSCStreamFramer::Framing{OSCStreamFramer::LengthPrefixed{}}
                              : OSCStreamFramer::Framing{OSCStreamFramer::Slip{}};
    framer_ = OSCStreamFramer(lengthPrefixed ? OSCStreamFramer::Mode::lengthPrefixed : OSCStreamFramer::Mode::slip);
    publish([](Snapshot& s) { s.state = State::connecting; });

    const auto verdict = VirtualGate::forClient(target->host);
    // This wait is no failure, so it leaves the retry delay alone and the state at connecting.
    if (verdict.lookingUp) {
        // Nothing is wrong yet: the name's first lookup is still running.
        queue_->after(platform::fromSeconds(timing_.lookupRetry),
                      [weak = weak_from_this(), generation = retryGeneration_] {
                          auto self = weak.lock();
                          if (self && !self->stopped_ && !self->conn_ && self->retryGeneration_ == generation)
                              self->connect();
                      });
        return;
    }
    if (const auto& refused = verdict.refusal) {
        if (auto said = faults_.failure("eos '" + name + "': " + *refused)) event("fault", *said);
        scheduleRetry();
        return;
    }

    auto* socket = new QTcpSocket();
    // One read at a time: a console sending faster than the client takes
    // its messages in waits in the network's buffers, where TCP slows it
    // down, not in ours. Unbounded, each turn took all the kernel had, tens
    // of megabytes under a flood, and the heap kept them after it.
    socket->setReadBufferSize(receiveSize);
    conn_ = socket;
    // The handlers below carry this number, so that work begun for one socket can tell whether the
    // client has moved on to another.
    const std::uint64_t serial = ++connSerial_;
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
                             receive();  // what came before the close still counts
                             // Reading the last bytes may itself have ended the connection, for
                             // instance on a framing refusal; a second fault would then double the
                             // wait once more.
                             if (isCurrent(serial))
                                 connectionFault("fault", "eos '" + name + "' closed the connection at " + host);
                             return;
                         }
                         connectionFault("fault-timing",
                                         "eos '" + name + "' failed: " + socket->errorString().toStdString());
                     });
    socket->connectToHost(QString::fromStdString(target->host), target->port);
    // Given weak references, since the deadline may come due after the client is gone. The serial
    // ties it to this attempt, not to a later one.
    ConnectDeadline::arm(
        QPointer<QAbstractSocket>(socket), *queue_, timing_.connectDeadline,
        [weak = weak_from_this(), serial] {
            auto self = weak.lock();
            return self && self->isCurrent(serial);
        },
        [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return;
            self->connectionFault("fault", "eos '" + self->name + "': not answering at " + self->host);
        });
}

void EosClient::ready() {
    // The wait before the next attempt stays as it is until the console
    // answers: a TCP connection alone proves nothing about it.
    // Keep-alive finds a console that vanished without closing (a pulled
    // cable, a switched-off desk): pings alone never drop a console that
    // has not answered one.
    const int fd = static_cast<int>(conn_->socketDescriptor());
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &timing_.keepAliveIdle, sizeof timing_.keepAliveIdle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &timing_.keepAliveInterval, sizeof timing_.keepAliveInterval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &timing_.keepAliveCount, sizeof timing_.keepAliveCount);

    // The answer to this question can be what first marks the client connected and gives the
    // version for its connected line.
    sendAddress(EosCue::getVersion);
    // A failed write has already dropped the connection and scheduled a retry; a timer started now
    // would belong to no connection.
    if (!conn_) return;
    pingTimer_ = queue_->repeating(
        platform::fromSeconds(timing_.pingEvery),
        [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->pingTick();
        },
        platform::fromSeconds(timing_.pingEvery));
}

void EosClient::sendAddress(std::string_view address) {
    // Checked before the connection, so a forbidden address is reported even while offline. The
    // client's own version question and pings pass through here too.
    if (std::find(EosCue::allowedOutbound.begin(), EosCue::allowedOutbound.end(), address) ==
        EosCue::allowedOutbound.end()) {
        event("fault", "eos '" + name + "': refused to send " + std::string(address) +
                           " \u2014 Parlane only ever asks a console questions");
        return;
    }
    if (!conn_) return;
    const auto message = OSCEncode::message(address, {});
    if (!message) return;
    const auto framed = OSCStreamFramer::encode(*message, framing_);
    // A write that takes fewer bytes than the whole frame counts as a failure, as the console
    // would be left with a broken stream.
    if (conn_->write(reinterpret_cast<const char*>(framed.data()), static_cast<qint64>(framed.size())) !=
        static_cast<qint64>(framed.size())) {
        connectionFault("fault", "eos '" + name + "': could not send " + std::string(address) + " \u2014 " +
                                     conn_->errorString().toStdString());
    }
}

void EosClient::receive() {
    while (conn_ && conn_->bytesAvailable() > 0) {
        char buf[receiveSize];
        const qint64 n = conn_->read(buf, receiveSize);
        if (n <= 0) return;
        const std::uint64_t reading = connSerial_;
        const auto packets =
            framer_.feed(std::span(reinterpret_cast<const std::uint8_t*>(buf), static_cast<std::size_t>(n)));
        for (const auto& packet : packets) {
            handlePacket(packet, 0);
            // Handling a packet may end the connection; the packets left over from it must not
            // count for the next one.
            if (!isCurrent(reading)) return;
        }
        // Looked at after the packets, so those completed before the stream went bad are still
        // handled. Reconnecting brings a new framer.
        if (const auto* refused = std::get_if<OSCStreamFramer::Refused>(&framer_.framing())) {
            connectionFault("fault", "eos '" + name + "': " + refused->reason + " \u2014 reconnecting");
            return;
        }
    }
}

void EosClient::handlePacket(std::span<const std::uint8_t> packet, int depth) {
    if (auto elements = OSCPacket::bundleElements(packet)) {
        // The outermost packet has depth 0, so bundles are opened at depths 0 to maxBundleDepth
        // and a deeper one is dropped whole. This bounds the recursion, whatever the console
        // sends.
        if (depth > maxBundleDepth) return;
        for (const auto& element : *elements) handlePacket(element, depth + 1);
        return;
    }
    handleMessage(packet);
}

void EosClient::handleMessage(std::span<const std::uint8_t> packet) {
    if (packet.empty() || packet[0] != '/') return;
    // An OSC address ends at its first zero byte; a packet without one is ignored.
    const auto nul = std::find(packet.begin(), packet.end(), std::uint8_t{0});
    if (nul == packet.end()) return;
    const std::string address =
        utf8::repaired(std::string_view(reinterpret_cast<const char*>(packet.data()),
                                        static_cast<std::size_t>(nul - packet.begin())));
    // Other addresses are no sign of life: they neither mark the client connected nor reset the
    // retry delay.
    if (!address.starts_with("/eos/out/")) return;
    // Arguments that cannot be read become an empty list, so the message still shows that the
    // console answers.
    const auto args = OSCPacket::arguments(packet).value_or(std::vector<OSCArg>{});
    auto firstString = [&]() -> std::optional<std::string> {
        for (const auto& a : args)
            if (const auto* s = std::get_if<std::string>(&a)) return *s;
        return std::nullopt;
    };

    if (snapshot().state != State::connected) {
        // The console has answered: the next failure starts the waits afresh.
        retryDelay_ = timing_.retryBase;
        publish([](Snapshot& s) { s.state = State::connected; });
    }

    if (address == "/eos/out/get/version") {
        // Published before announce(), which reads the version back from the snapshot. If another
        // message comes first, the connected line goes out without it and is not repeated on this
        // connection.
        publish([&](Snapshot& s) { s.version = firstString(); });
        announce();
    } else if (address == "/eos/out/ping") {
        lastPong_ = monoNow();
        // From the first answer on, pingTick() holds the console to the silence limit.
        pingsAnswered_ = true;
        announce();
    } else if (address == "/eos/out/active/cue/text") {
        publish([&](Snapshot& s) { s.activeCue = firstString(); });
        announce();
    } else {
        announce();
        // What is no cue event ends here, having already counted as an answer.
        const auto cue = EosCue::parse(address, args);
        if (!cue) return;
        if (cue->action == EosCue::Action::fire) {
            // List 1, cue 12 with the label Blackout reads 1/12 “Blackout”. Only a fire changes
            // lastCue, while onCue gets the other parsed actions too.
            std::string text = std::to_string(cue->list) + "/" + cue->cue;
            if (cue->label) text += " \u201C" + *cue->label + "\u201D";
            publish([&](Snapshot& s) { s.lastCue = text; });
        }
        if (callbacks_.onCue) callbacks_.onCue(*cue);
    }
}

void EosClient::announce() {
    // Tried at each call, ahead of the once-per-connection check, so a fault's end is told before
    // the connected line.
    if (auto said = faults_.cleared("resolved: eos '" + name + "' is answering at " + host)) event("system", *said);
    if (announced_) return;
    announced_ = true;
    std::string line = name + ": connected \u2014 the console answered at " + host;
    if (const auto version = snapshot().version) line += " \u00B7 Eos " + *version;
    event("eos", line);
}

void EosClient::pingTick() {
    if (!conn_) return;
    // Counted from the last ping answer; other messages do not extend it. A console that has never
    // answered a ping on this connection is not dropped here.
    if (pingsAnswered_ && lastPong_ && platform::seconds(monoNow() - *lastPong_) > timing_.silenceLimit) {
        connectionFault("fault", "eos '" + name + "' stopped answering pings \u2014 reconnecting");
        return;
    }
    sendAddress(EosCue::ping);
}

// A failure that ends the connection: said once while it lasts (announce
// says its end), then a retry.
void EosClient::connectionFault(const std::string& kind, const std::string& text) {
    const std::string sayAs = faults_.kindFor(kind);
    if (auto said = faults_.failure(text)) event(sayAs, *said);
    scheduleRetry();
}

void EosClient::scheduleRetry() {
    dropConnection();
    publish([](Snapshot& s) { s.state = State::failed; });
    // The wait used is the one before doubling. With a base of 1 and a cap of 30 the waits run 1,
    // 2, 4, 8, 16, 30 and stay at 30 until a console message resets them.
    const double d = retryDelay_;
    retryDelay_ = std::min(2 * d, timing_.retryCap);
    // Stamped at the failure too: supervision counts from the later of the
    // last attempt and the drop.
    lastAttempt_ = monoNow();
    const auto generation = ++retryGeneration_;
    if (!queue_) return;
    retryPending_ = true;
    queue_->after(platform::fromSeconds(d), [weak = weak_from_this(), generation] {
        auto self = weak.lock();
        // The wait may have been overtaken by a shutdown, a newer attempt or a live connection;
        // each of them voids this retry.
        if (!self || self->stopped_ || self->retryGeneration_ != generation || self->conn_) return;
        self->connect();
    });
}

void EosClient::doSupervise() {
    // A pending retry is the chain still running, however long its wait.
    if (stopped_ || host.empty() || conn_ || retryPending_) return;
    const bool never = lastAttempt_ == platform::distantPastMono();
    // A client that never tried is restarted without the grace, and its line says 0 s, not the
    // distance to the placeholder time.
    const double elapsed = never ? 0.0 : platform::seconds(monoNow() - lastAttempt_);
    if (!never && elapsed <= timing_.supervisionGrace) return;
    event("fault", "eos '" + name + "' had not tried to connect in " +
                       std::to_string(static_cast<std::int64_t>(std::floor(elapsed))) + " s \u2014 restarting it");
    // The wait keeps its doubling: a restart is one more attempt, not a
    // fresh start that would hammer a console still failing.
    connect();
}
