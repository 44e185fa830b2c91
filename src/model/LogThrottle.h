#pragma once
// Folds streams of repeated monitor rows (a fader moving, a controller being
// turned, an OSC stream). Per key, one source of repeated messages, a row is
// let through at most once per window; the rows held back in between are
// counted and the latest of them kept, to be shown with the count once the
// window has passed. A row for a message that fired a cue is never held
// back. Pure logic on the main thread; the time is given by the caller.
//
// Keys come from outside (an OSC address is one), so what is kept is
// bounded: beyond `keepKeys` keys, or once `maxKeys` keys or `maxBytes`
// bytes are reached, a new key is taken only a few a second, and when the
// table is full it takes the place of the keys shown least recently (those
// holding no rows), however few keys fill it. The rows of keys not taken
// are counted per family (the key's text before its first "/") and shown
// as one "… and N more addresses" row per collection, after one row that
// says the flood. Beyond `keepKeys`, keys are also forgotten `forgetAfter`
// after their last row, a bounded number per call, so forgetting a burst
// never holds the main thread.
//
// The rows of the families named at construction (those an outside peer
// controls) also share one pace across all their keys: once a key is known,
// beyond `sharedRowBurst` of its rows and the other keys' at most
// `sharedRowsPerSecond` are shown a second in all, however many keys a flood
// cycles through. What that pace holds back is counted in one "… and N more
// rows not shown" row at most once a `sharedSayEvery`. A row that fired a
// cue is never held back, and one key's stream, at most a row a window, is
// always within the pace. A new key's first row has its own pace (above),
// and a family's flood and count rows come at most once per call of due().
#include "platform/Clock.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class LogThrottle {
public:
    struct Decision {
        bool show = false;
        int stands = 0;  // how many rows the shown row stands for, itself included; 0 when held
        bool operator==(const Decision&) const = default;
    };
    struct Folded {
        std::string key;
        std::string row;
        int stands = 0;  // how many rows were held back; the row is the latest of them
        bool operator==(const Folded&) const = default;
    };
    struct Row {
        std::string source;
        std::string protocol;
        std::string message;
        bool operator==(const Row&) const = default;
    };

    static constexpr double window = 0.3;         // seconds
    static constexpr double forgetAfter = 60.0;   // seconds
    static constexpr std::size_t keepKeys = 256;  // idle keys are only forgotten beyond this many
    // Beyond keepKeys keys, or with the table full, new keys are taken at
    // this pace, with a burst.
    static constexpr double newKeysPerSecond = 4.0;
    static constexpr double newKeyBurst = 64.0;
    // Never more keys than this, nor more bytes of keys and held rows: a
    // new key beyond them takes the place of the least recently shown.
    static constexpr std::size_t maxKeys = 4096;
    static constexpr std::size_t maxBytes = 4u << 20;
    // Keys forgotten at most per call.
    static constexpr std::size_t forgetPerCall = 1024;
    // The pace the shared families' rows are shown at, with a burst, and
    // how often the count of those held back is said.
    static constexpr double sharedRowsPerSecond = 5.0;
    static constexpr double sharedRowBurst = 32.0;
    static constexpr double sharedSayEvery = 1.0;  // seconds

    LogThrottle() = default;
    // The families (a key's text before its first "/") whose rows share the pace.
    explicit LogThrottle(std::vector<std::string> sharedFamilies) : shared_(std::move(sharedFamilies)) {}
    LogThrottle(const LogThrottle&) = delete;
    LogThrottle& operator=(const LogThrottle&) = delete;

    Decision decide(const std::string& key, platform::MonoTime now, bool fired, const std::string& row,
                    double windowSeconds = window);
    // The same, with the row's text made only when it is shown folded by
    // due(): a row shown at once is written by the caller, who needs no held
    // copy of it, and a held row that a later one replaces is never made.
    // The maker is kept until then, so it owns whatever it reads.
    Decision decideLazily(const std::string& key, platform::MonoTime now, bool fired,
                          std::function<std::string()> makeRow, double windowSeconds = window);
    // The rows held back whose window has passed, by key in ascending order,
    // and the rows that say a flood of new keys and count them.
    std::vector<Folded> due(platform::MonoTime now, double windowSeconds = window);

    // Whether a window of `seconds` that began at `since` has passed by
    // `now` (a time before it has not).
    static bool passed(platform::MonoTime since, platform::MonoTime now, double seconds);

    // "  (×N)" for a count of 2 or more, else nothing.
    static std::string note(int count);
    std::size_t trackedCount() const { return keys_.size(); }
    // Bytes of the keys and held rows kept.
    std::size_t trackedBytes() const { return bytes_; }

    // A row as the callers hand it in: source, U+001F, protocol, U+001F,
    // message.
    static std::string row(const std::string& source, const std::string& protocol, const std::string& message);
    // Split at the first two U+001F only, so a message that holds the
    // character itself stays whole. With fewer separators the text that is
    // there is kept: without any, all of it is the message.
    static Row splitRow(const std::string& row);

    // The message of the row that counts the rows of keys not taken.
    static std::string moreText(long long count);
    // The message of the row that says a flood of new keys began.
    static const char* const floodText;
    // The message of the row that counts the rows the shared pace held back.
    static std::string heldBackText(long long count);

private:
    // A held row: its text, or the maker of it (the lazy form).
    struct Held {
        std::string row;
        std::function<std::string()> make;
        std::string text() const { return make ? make() : row; }
    };
    struct Entry;
    using Keys = std::unordered_map<std::string, Entry>;
    using Node = Keys::value_type;
    // One key's state, found with one hash lookup per row: a long fade over
    // hundreds of universes asks for thousands of keys many times a second.
    struct Entry {
        platform::MonoTime lastShown;
        int pending = 0;  // rows held back since the last shown
        Held held;        // the latest of them
        // In time order of lastShown, oldest first, so forgetting reads
        // only what it forgets.
        Node* older = nullptr;
        Node* newer = nullptr;
        bool listed = false;  // in holding_
    };
    // The rows of one family's keys that were not taken.
    struct Overflow {
        long long count = 0;
        Held latest;
        platform::MonoTime last = platform::distantPastMono();
        bool said = false;  // the flood was said; again only after forgetAfter of calm
    };

    // The decision, and where a held row's text is to be kept by the caller.
    Decision judge(const std::string& key, platform::MonoTime now, bool fired, double windowSeconds,
                   std::size_t rowBytes, Held*& slot);
    bool admit(std::size_t cost, platform::MonoTime now);
    // Whether a new key of this cost fits within maxKeys and maxBytes.
    bool roomFor(std::size_t cost) const;
    // Forgets the keys used least recently until one of this cost fits;
    // false when it still does not.
    bool makeRoom(std::size_t cost);
    // Takes one new key of the pace; false when it is spent.
    bool takeNewKey(platform::MonoTime now);
    void forget(Node* node);
    bool isShared(const std::string& key) const;
    // Takes one row of the shared pace; false when it is spent.
    bool takeRow(platform::MonoTime now);
    // Counts `count` rows the shared pace held back; the slot is where the
    // latest of them is to be kept.
    Held* holdBack(long long count);
    void prune(platform::MonoTime now);
    void unlink(Node* node);
    void linkNewest(Node* node);
    void keep(Held& slot, Held held);
    bool overflowSlot(const Held& slot) const;
    static std::size_t costOf(const Held& held) { return held.row.size(); }

    Keys keys_;
    Node* oldest_ = nullptr;
    Node* newest_ = nullptr;
    std::size_t bytes_ = 0;
    double tokens_ = newKeyBurst;
    platform::MonoTime tokensAt_ = platform::distantPastMono();
    std::map<std::string, Overflow> overflow_;
    // The keys that began holding rows since they last showed one: due()
    // looks at these alone. Nodes of the map stay put while it grows, and
    // an entry is never forgotten while it is listed here.
    std::vector<Node*> holding_;
    platform::MonoTime lastPrune_ = platform::distantPastMono();
    bool pruning_ = false;  // a round of forgetting is still under way

    // The shared pace: its families, its tokens, and what it held back.
    std::vector<std::string> shared_;
    double rowTokens_ = sharedRowBurst;
    platform::MonoTime rowTokensAt_ = platform::distantPastMono();
    Overflow heldBack_;  // `last` is when its count was last said
};
