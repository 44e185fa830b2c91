#pragma once
// The DMX receiver: sACN and Art-Net as they arrive, one datagram at a time.
// It arbitrates between sACN sources, follows the owner of an Art-Net
// universe, applies the sequence rules, keeps the latest 512 levels of every
// universe heard on every interface (its frames) and reports the show's
// watched channels through its callbacks. It also notes per interface what
// was heard (presence), answers ArtPoll and passes on the nodes that offer
// universes in their ArtPollReply.
//
// Every operation marked "receive queue" runs on one thread at a time (the
// receiver's queue); callbacks run there too, synchronously and never under a
// lock of the receiver, so a callback may read frames. Frames and presence
// are read from any thread as copies.
//
// Bytes are read and written only through the wire codecs (E131Packets,
// ArtNetPackets). Once a universe has been heard, handling a packet formats
// no text and allocates nothing: the tables are keyed by numbers and
// interface names, and texts are made only for reports.
#include "dmx/DMXArrival.h"
#include "net/NetInterface.h"
#include "net/TxLedger.h"
#include "platform/Clock.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DMXOwnOutput;

namespace platform {
class DispatchQueue;
class TimerSource;
} // namespace platform

// The receiver's timing; tests shorten it.
struct DMXReceiverTiming {
    std::chrono::milliseconds silenceCheckEvery{2000};
    std::chrono::milliseconds firstRejoinAfter{5000};
    std::chrono::milliseconds longestRejoinWindow{120000};
    // sACN or discovery heard this recently: the interface is not silent.
    std::chrono::milliseconds heardWithin{5000};
    // How long a universe's sACN sources are collected once the receiver
    // begins to listen to it, before the winner's levels are its first
    // frame: the first source heard is not always the one that wins.
    std::chrono::milliseconds samplingPeriod{1500};
};

class DMXReceiver {
public:
    using View = std::span<const std::uint8_t>;
    using Levels = std::array<std::uint8_t, 512>;  // slot 1 at index 0

    // What the receiver listens to. The interfaces and ports decide its
    // sockets; the universes and channels only what it keeps and reports.
    struct Config {
        std::vector<NetInterface> artIfaces;
        std::vector<NetInterface> sacnIfaces;
        std::set<int> artUniverses;
        std::set<int> sacnUniverses;
        // Per "sacn/<universe>" or "artnet/<universe>": the channels (1-512)
        // whose levels are reported, on every interface.
        std::map<std::string, std::set<int>> channels;
        std::uint16_t artPort = 6454;
        std::uint16_t sacnPort = 5568;
        std::vector<NetInterface> presenceIfaces;  // watched for Art-Net only
        std::optional<std::set<std::string>> sacnWatched;  // absent: every sACN interface

        // Interfaces compare by name, address and netmask: a display name
        // arriving later (a ZeroTier network's) changes nothing received.
        bool operator==(const Config&) const;
    };

    using Timing = DMXReceiverTiming;

    // The live state of one universe received on one interface.
    struct Frame {
        Levels levels{};
        // Per slot, when it last changed, in seconds since 2001-01-01 00:00:00
        // UTC; 0 until it changes after the frame was made.
        std::array<double, 512> changedAt{};
        platform::MonoTime lastFrame = platform::distantPastMono();
        std::int64_t frames = 0;
        std::int64_t seqGaps = 0;
        std::string sourceName;  // the winning sACN source; empty for Art-Net
        int priority = 0;        // the winning sACN source's; 0 for Art-Net

        bool operator==(const Frame&) const = default;
    };

    // What has been heard on one interface; the sets are capped so a busy or
    // hostile network cannot grow them.
    struct Presence {
        std::optional<platform::MonoTime> lastArtNet;
        std::set<int> artUniverses;          // at most 64, the smallest kept
        std::set<std::string> artSources;    // at most 16, the first in text order kept
        std::optional<platform::MonoTime> lastSACN;
        std::optional<platform::MonoTime> lastSACNAnnounce;
        std::set<int> sacnUniverses;         // at most 64, the smallest kept

        bool operator==(const Presence&) const = default;
    };

    struct Observed {
        std::string net;
        int universe = 0;
        std::string iface;

        bool operator==(const Observed&) const = default;
    };

    // When a datagram is handled: the monotonic time judges the source
    // timeout and Art-Net ownership; the wall time stamps slot changes.
    struct Stamp {
        platform::MonoTime mono;
        platform::WallTime wall;
        static Stamp current() { return {platform::monoNow(), platform::wallNow()}; }
    };

    using LevelCallback =
        std::function<void(const std::string& net, int universe, int channel, int value, const std::string& iface)>;

    // Set once before reception starts; always called on the receive queue.
    LevelCallback onChange;
    LevelCallback onBaseline;
    // A note or fault ("dmx" or "fault") and its text. `fold` is empty for a
    // row to be shown as it comes; otherwise the key under which the rows
    // that a network can make many of (forged sACN sources) are folded.
    // A fold key that begins with `stateFold` folds a row that tells a
    // state (a universe's active source): its latest is always shown.
    std::function<void(const std::string& kind, const std::string& text, const std::string& fold)> onEvent;
    static constexpr const char* stateFold = "sacn/active/";
    std::function<void(int universe, const std::string& ip)> onArtSubscriber;

    // An sACN source is current while heard within this time.
    static constexpr std::chrono::milliseconds sourceTimeout{2500};
    // An Art-Net owner keeps its universe this long after its last packet.
    static constexpr std::chrono::seconds artOwnerHold{10};
    // Sequence numbers this far behind the last one (0 included) are late
    // or repeated packets and are dropped.
    static constexpr int sequenceWindow = 20;

    // Bounds on what the network can make the receiver remember.
    // Current sACN sources per universe and interface: a new source past
    // this is ignored until one of them falls silent or terminates.
    static constexpr std::size_t maxSourcesPerUniverse = 32;
    // Frames of undeclared Art-Net universes per interface (about 4.7 KB
    // each): past this, further undeclared universes are not recorded.
    static constexpr std::size_t maxObservedOnlyPerIface = 256;
    // Once-only reports whose key comes off the wire (a source's CID with an
    // invalid priority, a polling controller's address), per kind: past
    // this, such reports are no longer made.
    static constexpr std::size_t maxOnceOnlyRows = 256;
    // Nodes passed on as subscribers per universe and interface, and per
    // interface in all; a node is forgotten when it has not offered the
    // universe for subscriberHold.
    static constexpr std::size_t maxSubscribersPerUniverse = 32;
    static constexpr std::size_t maxSubscribersPerIface = 1024;
    static constexpr std::chrono::seconds subscriberHold{12};
    // A poll is answered with at most this many replies (BindIndex is one byte).
    static constexpr int maxPollReplies = 255;
    // An asking address gets at most one answer in this time: a 14-byte poll
    // draws up to 255 replies of 239 bytes. At most maxPollersHeld addresses
    // are remembered; while that many were answered within the time, a new
    // one waits.
    static constexpr std::chrono::seconds pollAnswerEvery{1};
    static constexpr std::size_t maxPollersHeld = 1024;

    explicit DMXReceiver(TxLedger& ledger = TxLedger::shared(), Timing timing = {});
    ~DMXReceiver();
    DMXReceiver(const DMXReceiver&) = delete;
    DMXReceiver& operator=(const DMXReceiver&) = delete;

    // Any thread: applies a configuration on the receive queue "parlane.dmx.rx"
    // and returns at once. Equal to the one in force, it only retries the
    // sockets and group joins that failed; it rebuilds the sockets of the
    // interfaces that came, went or changed (address, netmask, kernel index,
    // what they listen to, ports) and forgets what was heard there; the
    // other sockets stay, with their tables, and change group memberships.
    void configure(const Config& config);
    // Any thread: waits until every step queued so far has run.
    void settle();
    // Any thread: what this program's own sender puts on the wire. From the
    // step queued here on, sACN carrying its CID (data and discovery) and
    // ArtDmx from one of its Art-Net sockets are dropped on arrival: they are
    // not a source, not presence and not a frame.
    void leaveOut(std::shared_ptr<const DMXOwnOutput> own);
    // Receive queue: whether a datagram read on an Art-Net socket is an
    // ArtDmx of our own sender, heard back (a broadcast is always looped
    // back to this machine).
    bool isOwnArtDmx(View data, const std::string& from, std::uint16_t fromPort) const;
    // Any thread: the receive buffer the kernel granted the last socket
    // opened (bytes; 0 before any).
    int receiveBufferGranted() const { return rcvbufGranted_.load(); }

    // Receive queue: the sACN groups every sACN interface joins, the
    // discovery group first.
    std::vector<std::string> sacnGroupsWanted() const;
    // Receive queue: joins what is wanted and not held on every sACN
    // interface, drops what is held and no longer wanted.
    void updateSACNMemberships();
    // Receive queue: opens one receive socket and its reader; -1 on failure.
    // Quietly (a silent interface's socket opened again) only its faults
    // are said.
    int openSocket(std::uint16_t port, const std::optional<NetInterface>& iface, bool sacn, bool presenceOnly,
                   bool quietly = false);
    // Receive queue: closes every socket and forgets what was heard on them.
    void teardown();
    // Receive queue: the interface (its name, or "any") began to listen for
    // sACN at `since` (its socket was opened). A universe first heard
    // there within the sampling period reports no frame until the period
    // has ended, and then the winner's levels as its first frame.
    void noteListening(const std::string& ifaceKey, platform::MonoTime since);
    // Receive queue: the silence watch (started by the first reopen).
    void watchForSilence();
    void checkSACNSilence(platform::MonoTime now = platform::monoNow());
    // Closes the sACN sockets of an interface and opens them again.
    void rebindSACN(const std::optional<NetInterface>& iface);
    // The silence the next recovery step of a silent interface needs after
    // `attempts` steps: doubling from the first, up to the longest.
    std::chrono::milliseconds rejoinWindow(int attempts) const;

    // Receive queue. The configuration in force; changing it keeps every
    // table, so a universe declared again continues where it was.
    void setConfig(const Config& config);
    const Config& config() const { return config_; }
    // This machine's IPv4 addresses: a poll reply from one of them named
    // "Parlane" is this program's own answer heard back.
    void setLocalIPs(std::set<std::string> ips) { localIPs_ = std::move(ips); }
    // Forgets everything heard (sources, owners, sequence numbers, levels,
    // frames, once-only reports, subscribers) when every socket is closed.
    // Presence is emptied separately.
    void emptyTables();
    void emptyPresence();

    // Receive queue: one datagram of an sACN socket, of the interface given
    // or of none.
    void handleSACN(View datagram, const std::optional<NetInterface>& iface, Stamp now = Stamp::current());
    // Receive queue: one datagram of an Art-Net socket, from the sender's
    // dotted address; `fd` is that socket, which poll answers leave by.
    void handleArtNet(View datagram, const std::string& from, int fd, const std::optional<NetInterface>& iface,
                      Stamp now = Stamp::current());
    // Receive queue: answers one ArtPoll from `to` on `fd`, UDP port 6454,
    // unless that address was answered less than pollAnswerEvery ago.
    void replyToArtPoll(const std::string& to, int fd, const std::optional<NetInterface>& iface,
                        platform::MonoTime now = platform::monoNow());

    // Presence, noted on the receive queue under its own lock.
    void notePresence(const std::string& iface, int artUniverse, std::optional<std::string_view> from,
                      platform::MonoTime now = platform::monoNow());
    void noteSACNPresence(const std::string& iface, int universe, bool announced,
                          platform::MonoTime now = platform::monoNow());
    // Any thread: a copy of what each interface has heard.
    std::map<std::string, Presence> presence() const;

    // The key of an interface's per-universe tables: its name, or "any"
    // without one, "/" and the universe ("en0/1").
    static std::string wireKey(const std::optional<NetInterface>& iface, int universe);

    // Any thread: a copy of the frame of a net ("sacn", "artnet"), universe
    // and interface name ("" for none), or nothing.
    std::optional<Frame> frame(const std::string& net, int universe, const std::string& iface) const;
    // Any thread: the (net, universe, interface) of every frame held whose
    // interface has a name, in the text order of "net/universe/iface".
    std::vector<Observed> observedUniverses() const;

    // Receive queue: the first frame of a universe on an interface (every
    // watched channel reported through onBaseline), a later frame (the
    // watched channels that changed through onChange), missed sequence
    // numbers and the winning sACN source. Each makes its frame if needed.
    void baseline(const std::string& net, int universe, const Levels& levels, const std::string& iface,
                  Stamp now = Stamp::current());
    void diff(const std::string& net, int universe, const Levels& oldLevels, const Levels& newLevels,
              const std::string& iface, Stamp now = Stamp::current());
    void noteSeqGaps(const std::string& net, int universe, const std::string& iface, std::int64_t missed);
    void noteSource(const std::string& net, int universe, const std::string& iface, const std::string& name,
                    int priority);

    // Routing of one datagram read on a receive socket.
    using Arrival = DMXArrival;
    struct RxSocket {
        int fd = -1;
        std::optional<NetInterface> iface;
        bool sacn = false;
        bool presenceOnly = false;  // watched for Art-Net activity only
        unsigned ifIndex = 0;       // of `iface`, when the kernel knows it
    };
    static Arrival parseArrival(std::span<const std::byte> control, long length) {
        return DMXArrivals::parse(control, length);
    }
    static bool isUnicast(std::uint32_t dst, const std::optional<std::string>& ip,
                          const std::optional<std::string>& netmask) {
        return DMXArrivals::isUnicast(dst, ip, netmask);
    }
    // Receive queue. Whether `dst` is addressed to this host on the
    // configured interface named `arrivedOn` (any unconfigured interface
    // counts unless the address is a broadcast or multicast one).
    bool isUnicastToUs(std::uint32_t dst, const std::string& arrivedOn) const;
    // Receive queue: hands one datagram to the handling of the interface it
    // arrived on. A datagram that arrived on another interface than its
    // socket's is handled there when it was addressed to this host, and
    // dropped otherwise.
    void route(View data, const Arrival& arrival, const std::string& from, const RxSocket& socket);
    void routeFrom(View data, const std::optional<std::string>& arrivedOn, std::optional<std::uint32_t> dst,
                   const std::string& from, const RxSocket& socket);
    void dispatchRerouted(View data, const std::string& from, const std::string& arrivedOn, bool sacn);
    // Receive queue: a presence-only socket's datagram: ArtDmx is noted as
    // presence and ArtPollReply offers are taken as subscribers; the rest,
    // polls included, leaves no trace.
    void sniffArtNet(View data, const std::string& from, const std::string& iface);

    // Seconds since 2001-01-01 00:00:00 UTC, the unit of Frame::changedAt.
    static double referenceSeconds(platform::WallTime t);

private:
    struct Tables;
    struct Index;
    struct FrameKey {
        std::string net;
        int universe = 0;
        std::string iface;
        auto operator<=>(const FrameKey&) const = default;
    };
    struct SACNPacket;
    struct ArtPacket;

    // sACN and Art-Net steps past their first checks.
    void takeSACNData(const SACNPacket& p);
    // The sampling period of a universe on an interface: begun with its
    // first packet when the interface or the universe began to listen less
    // than the period ago, and ended by a timer or by the first packet
    // after it.
    std::optional<platform::MonoTime> listeningSince(std::string_view ifaceKey, int universe) const;
    void startSampling(const SACNPacket& p);
    // Ends the sampling of a universe when it is still the one that ends
    // at `ends` (a rebuild may have begun another since).
    void endSampling(const std::optional<NetInterface>& iface, int u, platform::MonoTime ends, Stamp now);
    void takeArtDmx(const ArtPacket& p);
    void takeObservedOnly(const ArtPacket& p);
    void takePollReply(View datagram, const std::string& from, const std::string& ifaceName,
                       platform::MonoTime now);
    bool admitSubscriber(const std::string& ifaceName, int universe, const std::string& ip, platform::MonoTime now);

    // Frames: with frameLock_ held, the frame of a key, made when missing;
    // `cache` remembers it for the next packet of the same universe.
    Frame& frameAt(Frame*& cache, const std::string& net, int universe, const std::string& iface);
    // Sets the change time of every slot whose level differs.
    static void stampChanges(Frame& f, const Levels& oldLevels, const Levels& newLevels, double t);
    void takeBaseline(Frame*& cache, const std::string& net, int universe, const Levels& levels,
                      const std::string& iface, std::span<const std::uint16_t> watched, Stamp now);
    void takeDiff(Frame*& cache, const std::string& net, int universe, const Levels& oldLevels,
                  const Levels& newLevels, const std::string& iface, std::span<const std::uint16_t> watched,
                  Stamp now);
    void addSeqGaps(Frame*& cache, const std::string& net, int universe, const std::string& iface,
                    std::int64_t missed);
    void setSource(Frame*& cache, const std::string& net, int universe, const std::string& iface,
                   const std::string& name, int priority);
    std::vector<std::uint16_t> watchedByText(const std::string& net, int universe) const;

    void report(const char* kind, const std::string& text, const std::string& fold = {}) const;

    // Sockets (DMXReceiverSockets.cpp, DMXReceiverMemberships.cpp,
    // DMXReceiverReading.cpp, DMXReceiverSilence.cpp).
    struct Reader;
    struct SACNSocket {
        int fd = -1;
        std::optional<NetInterface> iface;
        std::set<std::string> joined;  // accepted by the kernel only
        bool full = false;             // refused a join for want of room
    };
    struct Failed {
        std::uint16_t port = 0;
        std::optional<NetInterface> iface;
        bool sacn = false;
    };
    struct JoinResult {
        bool refused = false;
        int error = 0;
    };
    struct ReadBuffers;
    // What the sockets of one interface were opened for. They stay open
    // while all of it holds: the interface's name, address and netmask,
    // the kernel's index of it (a re-plugged adapter comes back under the
    // same name with a new index, and a socket tied to the old one hears
    // nothing), what it listens to and on which ports.
    struct Listening {
        NetInterface iface;
        unsigned index = 0;  // 0: the kernel does not know the name
        bool art = false;
        bool sacn = false;
        bool presence = false;  // an Art-Net socket watched for activity only
        std::uint16_t artPort = 0;
        std::uint16_t sacnPort = 0;
        bool sameSockets(const Listening& o) const;
    };
    static std::map<std::string, Listening> listeningFor(const Config& config);
    void handleOnSocket(View data, const std::string& from, const RxSocket& socket);
    void apply(const Config& config);
    void reopen(std::int64_t generation);
    // Closes the sockets of one interface and forgets what was heard there.
    void closeInterface(const std::string& name);
    void forgetInterface(const std::string& name);
    bool retryPending() const;
    void retryFailedOpens();
    int newReceiveSocket(std::uint16_t port, const std::optional<NetInterface>& iface);
    void addReader(const RxSocket& socket);
    void closeReader(int fd);
    // Joins the wanted groups on an interface's sockets, spreading them over
    // further sockets when one is full.
    JoinResult joinGroups(const std::string& key, const std::optional<NetInterface>& iface);
    std::size_t groupsHeld(const std::string& key) const;
    void reportJoins(const std::string& key, const JoinResult& r);
    void readBatch(const RxSocket& socket);
    int readOneBatch(const RxSocket& socket);  // the datagrams read, or -1
    void rejoin(const std::string& key, std::chrono::milliseconds silentFor);
    void forgetLevels(const std::string& key);

    Timing timing_;
    std::shared_ptr<platform::DispatchQueue> queue_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::vector<std::unique_ptr<Reader>> readers_;
    std::vector<SACNSocket> sacnSockets_;
    std::vector<Failed> failedOpens_;
    std::map<std::string, Listening> listening_;  // by interface name, opened or about to be
    // The reason a port could not be bound, per port and interface key, as
    // last said: a port that stays taken is said again only for another
    // reason.
    std::map<std::pair<std::uint16_t, std::string>, int> bindErrors_;
    std::set<std::string> toOpen_;                // interfaces the next reopen opens
    std::int64_t configGeneration_ = 0;
    std::map<std::string, int> rejoinAttempts_;
    std::map<std::string, platform::MonoTime> rejoinNextAt_;
    std::map<std::string, platform::MonoTime, std::less<>> socketOpenedAt_;
    // Interfaces whose silence has been said, and when that silence began:
    // it is said once more, when it ends.
    std::map<std::string, platform::MonoTime> silenceSaid_;
    // When each sACN universe declared while the sockets stayed open began
    // to be listened to.
    std::map<int, platform::MonoTime> universeListenSince_;
    std::unique_ptr<platform::TimerSource> silenceTimer_;
    std::unique_ptr<ReadBuffers> buffers_;
    std::atomic<int> rcvbufGranted_{0};

    TxLedger& ledger_;
    std::shared_ptr<const DMXOwnOutput> own_;
    Config config_;
    std::set<std::string> localIPs_;
    // The Art-Net socket of each Art-Net interface, for answers to datagrams
    // rerouted there.
    std::map<std::string, int> artRxFD_;
    std::unique_ptr<Index> index_;
    std::unique_ptr<Tables> tables_;

    mutable std::mutex presenceLock_;
    std::map<std::string, Presence, std::less<>> presenceMap_;

    mutable std::mutex frameLock_;
    std::map<FrameKey, Frame> frames_;
};
