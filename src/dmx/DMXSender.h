#pragma once
// The program as an sACN (E1.31) and Art-Net source. Cue steps set single
// channels; the sender keeps the last 512 levels of every universe it was
// asked to drive, per net and interface, and sends each change three times
// (0, 25 and 50 ms after a 5 ms gathering), refreshes every universe every
// 0.9 s, announces its sACN universes (universe discovery), polls for
// Art-Net nodes and sends ArtDmx to those that asked for the universe, and
// ends its sACN streams when the gate closes or the program quits.
//
// Everything it holds lives on its own queue, "parlane.dmx.tx": the calls
// below return at once and do their work there, except `set`'s range checks
// (on the caller's thread) and `terminate` and the read-backs (which wait for
// the queue). Nothing on the queue ever waits for another thread, so the main
// thread may wait for it. onLog and onInfo are called on the queue.
#include "dmx/ArtSubscribers.h"
#include "dmx/DMXOwnOutput.h"
#include "dmx/DMXTarget.h"
#include "dmx/SacnCID.h"
#include "net/NetInterface.h"
#include "net/TxLedger.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class UserDefaults;
}  // namespace platform

// The sending schedule; tests shorten it.
struct DMXSenderTiming {
    using Duration = std::chrono::steady_clock::duration;
    Duration gather = std::chrono::milliseconds(5);  // changes gathered before a flush
    std::vector<Duration> sends{std::chrono::milliseconds(0), std::chrono::milliseconds(25),
                                std::chrono::milliseconds(50)};  // after the flush
    Duration refresh = std::chrono::milliseconds(900);
    Duration discoveryFirst = std::chrono::seconds(1);
    Duration discoveryEvery = std::chrono::seconds(10);
    Duration pollFirst = std::chrono::milliseconds(200);
    Duration pollEvery = std::chrono::seconds(3);
    Duration subscriberKeep = std::chrono::seconds(12);
    // Nodes are expired on a clock of their own, whether or not Art-Net is
    // being sent; the news of nodes that subscribe after the first one of a
    // universe is gathered this long into one row.
    Duration subscriberSweep = std::chrono::seconds(1);
    Duration subscriberNewsFold = std::chrono::seconds(1);
    Duration sendErrorEvery = std::chrono::seconds(10);
};

class DMXSender {
public:
    using Callback = std::function<void(const std::string&)>;
    using Levels = std::array<std::uint8_t, 512>;  // slot 1 at index 0
    using Duration = std::chrono::steady_clock::duration;
    using Timing = DMXSenderTiming;

    // Settles the CID from the defaults store (making and storing one when
    // none reads). No socket is opened and no timer runs until the first set.
    explicit DMXSender(platform::UserDefaults& defaults, TxLedger& ledger = TxLedger::shared(), Timing timing = {});
    ~DMXSender();
    DMXSender(const DMXSender&) = delete;
    DMXSender& operator=(const DMXSender&) = delete;

    // The interfaces and transmit settings. Closes every send socket (the
    // next sends open fresh ones); levels, sequence numbers, subscribers, the
    // gate and the timers stay. The priority is held to 0-200.
    void configure(const std::vector<NetInterface>& interfaces, std::int64_t priority,
                   const std::set<std::string>& artTxOff, const std::set<std::string>& sacnTxOff, bool legacyBroadcast,
                   bool sacnIPv4, bool sacnIPv6, const std::optional<std::string>& sourceName);

    // One level of a universe on a net ("sacn" or "artnet"), leaving by the
    // interface (empty: the default route). "ok" when queued; else why not,
    // and nothing is queued. Any thread.
    std::string set(const std::string& net, std::int64_t universe, std::int64_t channel, std::int64_t value,
                    const std::string& iface);

    // The master gate's copy: closed, changes and refreshes stop and the sACN
    // streams end; open, the stored levels go out with the next refresh.
    void setGate(bool open);

    // An Art-Net node at `ip` said it outputs `universe`, which this program
    // sends on `iface`; it gets unicast ArtDmx for it while it keeps saying so.
    // The first node of a universe is said at once; those that follow within
    // a moment are said together in one row. Past the table's caps a node is
    // left out, and that is said once per universe.
    void noteSubscriber(std::int64_t universe, const std::string& ip, const std::string& iface);

    // Ends every sACN stream with stream-terminated packets and stops for
    // good; returns once they are sent. Gate open or closed alike.
    void terminate();

    // Faults (FAULT rows) and news (system rows). Called on the sender's
    // queue: whoever installs them moves the work on without waiting.
    void onLog(Callback callback);
    void onInfo(Callback callback);

    // Read-backs, waiting for the queue (so everything asked before is done).
    bool gate() const;
    // The level a channel holds on a net; with no interface given, on
    // whichever interface that universe is driven first.
    std::optional<int> level(const std::string& net, std::int64_t universe, std::int64_t channel,
                             const std::optional<std::string>& iface = std::nullopt) const;
    const SacnCID::CID& cid() const { return cid_; }
    // The CID and the Art-Net source ports of this sender, for the receiver
    // to leave out what it hears of them.
    std::shared_ptr<const DMXOwnOutput> ownOutput() const { return own_; }
    // The Art-Net nodes held, in all (waiting for the queue).
    std::size_t subscriberCount() const;
    // The transmit settings the last configure() left.
    struct Transmit {
        std::vector<std::string> interfaces;  // by name, in name order
        int priority = 100;
        std::set<std::string> artTxOff;
        std::set<std::string> sacnTxOff;
        bool legacyBroadcast = false;
        bool sacnIPv4 = true;
        bool sacnIPv6 = false;
        std::array<std::uint8_t, 64> sourceName{};
    };
    Transmit transmit() const;

private:
    // Schedule (DMXSenderSchedule.cpp).
    void change(const std::string& net, const DMXTarget& target, int channel, std::uint8_t value);
    void markDirty(const std::string& net, const DMXTarget& target);
    void flush();
    void sendDirty(const std::vector<DirtyKey>& keys);
    void startRefresh();
    void startDiscovery();
    void startPolling();
    void refreshTick();
    void discoveryTick();
    void pollTick();
    void closeGate();
    void endStreams();
    void startExpiry();
    void expireSubscribers();
    void sayFoldedNews();
    // Whether sending is off for a target's interface: by its own switch,
    // or, for an interface that is not present (the datagram leaves by the
    // default route), by the default route's.
    bool sendingOff(const std::set<std::string>& off, const std::string& iface) const;
    std::set<std::string> sacnInterfaces() const;

    // Packets (DMXSenderPackets.cpp).
    void sendSACN(const DMXTarget& target, std::uint8_t options);
    void sendArt(const DMXTarget& target);
    void sendDiscovery(const std::string& iface, const std::vector<std::uint16_t>& universes);
    void reportSendError(const std::string& text, int error);
    void say(const Callback& to, const std::string& text) const;

    // Sockets (DMXSenderSockets.cpp).
    int ensureArtFD(const std::string& iface);
    int ensureSacnFD(const std::string& iface);
    int ensureSacn6FD(const std::string& iface);
    void closeSockets();
    std::optional<std::string> broadcastAddress(const std::string& iface) const;
    // 0 when the socket took the datagram, else the error number.
    int sendTo4(int fd, const std::vector<std::uint8_t>& bytes, const std::string& host, std::uint16_t port) const;
    int sendTo6(int fd, const std::vector<std::uint8_t>& bytes, int universe) const;

    platform::QueuePtr queue_;
    TxLedger& ledger_;
    const Timing timing_;
    const SacnCID::CID cid_;
    const std::shared_ptr<DMXOwnOutput> own_;

    // Owned by the queue from here on.
    std::map<DMXTarget, Levels> artBuf_;
    std::map<DMXTarget, Levels> sacnBuf_;
    std::map<DMXTarget, std::uint8_t> artSeq_;
    std::map<DMXTarget, std::uint8_t> sacnSeq_;
    std::map<std::string, int> artFDs_;
    std::map<std::string, int> sacnFDs_;
    std::map<std::string, int> sacn6FDs_;
    bool useIPv4_ = true;
    bool useIPv6_ = false;
    std::map<std::string, NetInterface> ifaces_;
    std::uint8_t priority_ = 100;
    std::array<std::uint8_t, 64> sourceNameBytes_{};
    std::set<std::string> artTxOff_;
    std::set<std::string> sacnTxOff_;
    bool legacyBroadcast_ = false;
    ArtSubscribers artSubs_;
    std::unique_ptr<platform::TimerSource> expiryTimer_;
    // Nodes new since the first of their universe's row, said together.
    std::map<DMXTarget, std::vector<std::string>> foldedNews_;
    bool foldPending_ = false;
    std::set<DMXTarget> warnedFull_;
    std::set<DMXTarget> warnedNoSubs_;
    bool warnedNoIPVersion_ = false;
    bool gateOpen_ = true;
    bool didTerminate_ = false;
    std::optional<platform::MonoTime> lastSendErrAt_;
    std::unique_ptr<platform::TimerSource> refresh_;
    std::unique_ptr<platform::TimerSource> discoveryTimer_;
    std::unique_ptr<platform::TimerSource> pollTimer_;
    bool flushPending_ = false;
    std::set<DirtyKey> dirty_;
    Callback onLog_;
    Callback onInfo_;
};
