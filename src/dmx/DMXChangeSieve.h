#pragma once
// Sifts the level changes of watched DMX channels on the receive queue, so
// that the main thread meets only the changes it has work for. A desk in a
// long fade over hundreds of universes changes a watched channel tens of
// thousands of times a second; nearly all of those changes fire nothing and
// are never shown, only counted into a folded row.
//
// A change goes on to the main thread when:
// - it may move a cue's edge: its level and the last level handed on for
//   its channel lie on different sides of a bound of a DMX-level trigger
//   watching that universe and channel (a level on the same side moves no
//   edge and fires nothing), or nothing is known of the channel since the
//   router's edges last moved by other means (invalidate), or it came on
//   another interface than the last one;
// - its channel is the remote gate's or drives a camera link (every change
//   of those is work);
// - its row is shown.
// Every other change is held back by the DMX rows' throttle, which lives
// here for that reason, under the same rule as every other stream of rows:
// per channel and interface one row per window, the rest counted and the
// latest shown folded once the window has passed. A change handed on
// without a row decision is judged by the main thread (only it knows
// whether the change fired); while such a change of a row's key is on its
// way, every further change of that key is handed on too, so the key's rows
// are judged in the order the changes came.
//
// Thread-safe: the receive queue sifts, the main thread judges, takes the
// folded rows and sets the plan; one lock guards it all.
#include "model/LogThrottle.h"
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class DMXChangeSieve {
public:
    // A channel of a universe of a net (sACN or else Art-Net).
    struct Channel {
        bool sacn = false;
        int universe = 0;
        int channel = 0;
        bool operator==(const Channel&) const = default;
    };
    struct ChannelHash {
        std::size_t operator()(const Channel& c) const {
            return (static_cast<std::size_t>(static_cast<unsigned>(c.universe)) << 10 ^
                    static_cast<std::size_t>(static_cast<unsigned>(c.channel))) * 2 +
                   (c.sacn ? 1 : 0);
        }
    };

    // What the sifting goes by, made on the main thread from the show.
    struct Plan {
        // Per channel, the level windows [lo, hi] of the DMX-level triggers
        // on it, enabled or not.
        std::unordered_map<Channel, std::vector<std::pair<std::int64_t, std::int64_t>>, ChannelHash> windows;
        // Channels whose every change is handed on (the camera links').
        std::unordered_set<Channel, ChannelHash> always;
        // The remote gate's channel: every change handed on, and no row
        // decided here (the gate writes its own rows).
        std::optional<Channel> gate;
        bool operator==(const Plan&) const = default;
    };

    struct Change {
        std::string net;  // the receiver's word, "sacn" or "artnet"
        int universe = 0;
        int channel = 0;
        int value = 0;
        std::string iface;
        platform::MonoTime at{};  // when the receive queue took it
    };

    // How a change goes on to the main thread.
    struct Handed {
        bool mayMoveEdge = false;  // the main thread matches it at once
        // The row's decision when it was taken here; none: the main thread
        // judges the row (judge) once it knows whether the change fired.
        std::optional<LogThrottle::Decision> row;
        bool operator==(const Handed&) const = default;
    };

    // Main thread, set before reception starts: the text of a held row,
    // made when it is shown folded (on the main thread, in due()).
    std::function<std::string(const Change&)> heldRowText;

    // Main thread: the plan to sift by, set before the router's table
    // changes; each channel's next change is handed on. Until the first
    // plan, every change is handed on.
    void setPlan(Plan plan);
    // Main thread: the plan to sift by unless it is the one set last; then
    // what is known of each channel stands and nothing more is handed on.
    // For a configuration that may leave the show's triggers as they were
    // (the supervision tick's): where the router's table changes, setPlan.
    // Whether the plan was set.
    bool setPlanIfChanged(Plan plan);
    // Main thread, before the router's edges move by anything but a change
    // handed on (a reset, a first frame, a look at the present levels):
    // each channel's next change is handed on.
    void invalidate();

    // Receive queue: a first frame's level, which the router is primed with.
    void baseline(const Change& change);
    // Receive queue: none when the change stops here (its row held). The
    // second form takes the change's parts as the receiver reports them.
    std::optional<Handed> sift(const Change& change);
    std::optional<Handed> sift(const std::string& net, int universe, int channel, int value, const std::string& iface,
                               platform::MonoTime at);

    // Main thread: the row decision for a change handed on without one, by
    // its row key, at the time the change was taken. The maker is kept only
    // while the row is held.
    LogThrottle::Decision judge(const std::string& key, platform::MonoTime at, bool fired,
                                std::function<std::string()> makeRow);
    // Main thread: a change handed on without a row decision that writes no
    // row (the gate's channel).
    void release(const std::string& key);
    // Main thread: the held rows whose window has passed, by key.
    std::vector<LogThrottle::Folded> due(platform::MonoTime now);

    // A change's row key, "net/universe/channel/iface". The second form
    // writes it into a buffer kept by the caller: a fade over hundreds of
    // universes asks for thousands a second, on both threads.
    static std::string rowKey(const Change& change);
    static void rowKey(std::string& into, const std::string& net, std::int64_t universe, std::int64_t channel,
                       const std::string& iface);

    // What is known of a channel, for tests.
    std::size_t channelsKnown() const;
    // How many rows due() has to look at, for tests.
    std::size_t rowsHolding() const;

private:
    // One row key's state: the rows' throttle (the rule every stream of rows
    // follows, LogThrottle's) and the changes of the key on their way to the
    // main thread. Kept across plans, so a held row is never lost; found
    // from a channel of the plan without making its key again.
    struct Row {
        // What each change of the key reads first.
        int onTheirWay = 0;  // changes handed on without a decision, not yet judged
        bool judged = false;  // a row of the key was decided
        int pending = 0;      // rows held back since the last shown
        bool inHolding = false;  // in holding_, where a row is at most once
        platform::MonoTime lastShown{};
        // The latest held row: the level and time of the change held here,
        // or else the maker the main thread gave.
        bool heldHere = false;
        int heldValue = 0;
        platform::MonoTime heldAt{};
        // What the key is made of, for the text of a row held here.
        std::string iface;
        std::string net;
        int universe = 0;
        int channel = 0;
        bool described = false;
        std::string key;
        std::function<std::string()> make;
    };
    using Rows = std::unordered_map<std::string, Row>;

    // A channel of the plan, as the receive queue finds it: by a binary
    // search of the plan's universes and of their channels, without hashing.
    struct Watched {
        std::uint32_t windowsBegin = 0;  // into Compiled::windows
        std::uint32_t windowsEnd = 0;
        bool always = false;
        // The last level handed on, when known.
        bool known = false;
        std::int64_t value = 0;
        std::string iface;
        std::uint64_t generation = 0;
        // The channel's rows, one per interface heard (and net word), while
        // rowsEpoch holds: the first kept here beside the channel, which is
        // all a desk on one interface needs.
        struct Link {
            std::string iface;
            std::string net;
            Row* row = nullptr;
        };
        Link first;
        std::vector<Link> more;
        std::uint64_t rowsEpoch = 0;
    };
    struct Compiled {
        std::vector<std::uint64_t> universes;  // (sacn, universe), ascending
        std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;  // per universe, into channels
        std::vector<int> channels;     // per universe, ascending
        std::vector<Watched> watched;  // beside channels
        std::vector<std::pair<std::int64_t, std::int64_t>> windows;
        std::optional<Channel> gate;
    };

    static bool sacnWord(const std::string& net);
    static std::uint64_t universeKey(bool sacn, int universe);
    static Compiled compile(const Plan& plan);
    Watched* watched(bool sacn, int universe, int channel);
    bool crosses(Watched& at, std::int64_t value, const std::string& iface);
    Row& rowOf(Watched* at, const std::string& net, int universe, int channel, const std::string& iface);
    Row& rowByKey(const std::string& key);
    LogThrottle::Decision decide(Row& row, platform::MonoTime now, bool fired);
    void settle(Row& row);  // one change of the key judged or released
    void prune(platform::MonoTime now);

    // The plan set last, as it was given: main thread only.
    std::optional<Plan> given_;
    mutable std::mutex lock_;
    bool planned_ = false;  // until the first plan, everything is handed on
    Compiled plan_;
    std::uint64_t generation_ = 1;
    Rows rows_;
    std::uint64_t rowsEpoch_ = 1;    // moves on when rows are forgotten
    // Rows that began holding since they last showed one, each once: a row
    // shown by a later change and holding again is already here.
    std::vector<Row*> holding_;
    platform::MonoTime lastPrune_ = platform::distantPastMono();
    std::string key_;  // the receive queue's key buffer
};
