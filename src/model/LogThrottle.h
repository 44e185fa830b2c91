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
// bytes are reached, a new key of a family is taken only a few a second, and when the
// table is full it takes the place of the keys shown least recently (those
// holding no rows), however few keys fill it. The rows of keys not taken
// are counted per family (the key's text before its first "/") and shown
// as one "… and N more <rows>" row per collection, after one row that
// says the flood, in the words the family's rows are called by. Beyond
// `keepKeys`, keys are also forgotten `forgetAfter` after their last row, a
// bounded number per call, so forgetting a burst never holds the main
// thread.
//
// Each family has a pace of its own, so no family's traffic silences
// another's: its own new keys (above), and, unless it is named unpaced
// (a local device's controls), its rows: beyond `sharedRowBurst` of them at
// most `sharedRowsPerSecond` are shown a second in all, a new key's first
// row as any other, however many keys a flood cycles through and however
// often they are forgotten and come back, and what the pace holds back is
// counted in one "… and N more <rows> not shown" row of the family at most
// once a `sharedSayEvery`. A row that fired a cue is never held back, and
// one key's stream, at most a row a window, is always within the pace. A
// family's flood and count rows come at most once per call of due().
// A full table makes room first from keys holding no rows, then from the
// held rows of the family holding the most bytes (counted with what its
// pace held back), so a busy family's held rows never shut a quiet one out.
//
// A row that tells a state (decideState: a universe's active source, a
// device's state, a hub output's route, what a packet left out, a status
// query answered) is folded to its latest per key as any row is, but never
// held back by its family's pace, its new key never waits for the pace of
// new keys, and its key never gives its place up while it holds a row: its
// latest is shown by the first due() a window after it.
#include "platform/Clock.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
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
    // What a family's rows are called in the rows that count them.
    struct Noun {
        std::string one;
        std::string many;
    };
    static Noun addresses() { return {"address", "addresses"}; }
    static Noun messages() { return {"message", "messages"}; }
    static Noun plainRows() { return {"row", "rows"}; }
    // A family named at construction: what its rows are called, whether
    // its known keys' rows are paced, and what its keys are called where
    // that is not what its rows are (OSC's keys are addresses, each of its
    // rows a message). A family not named is paced and its rows are called
    // rows. A count is always of rows: one row held back is one counted.
    struct Family {
        std::string name;
        Noun rows = plainRows();
        bool paced = true;
        std::optional<Noun> keys = {};
    };

    static constexpr double window = 0.3;         // seconds
    static constexpr double forgetAfter = 60.0;   // seconds
    static constexpr std::size_t keepKeys = 256;  // idle keys are only forgotten beyond this many
    // Beyond keepKeys keys, or with the table full, a family's new keys are
    // taken at this pace, with a burst.
    static constexpr double newKeysPerSecond = 4.0;
    static constexpr double newKeyBurst = 64.0;
    // Never more keys than this, nor more bytes of keys and held rows: a
    // new key beyond them takes the place of the least recently shown.
    static constexpr std::size_t maxKeys = 4096;
    static constexpr std::size_t maxBytes = 4u << 20;
    // Keys forgotten at most per call.
    static constexpr std::size_t forgetPerCall = 1024;
    // The pace each paced family's rows are shown at, with a burst, and
    // how often the count of those held back is said.
    static constexpr double sharedRowsPerSecond = 5.0;
    static constexpr double sharedRowBurst = 32.0;
    static constexpr double sharedSayEvery = 1.0;  // seconds

    LogThrottle() = default;
    explicit LogThrottle(std::vector<Family> families);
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
    // A row that tells a state: see above. It stands for `lines` of the
    // state's lines, itself the latest, when its caller folded the others
    // on their way here.
    Decision decideState(const std::string& key, platform::MonoTime now, bool fired, const std::string& row,
                         double windowSeconds = window, int lines = 1);
    // The same, its text made only when it is shown folded (decideLazily):
    // its maker may sum what the rows it stands for said.
    Decision decideStateLazily(const std::string& key, platform::MonoTime now, bool fired,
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
    static std::string moreText(long long count, const Noun& rows = messages());
    // The message of the row that says a flood of new keys began, the keys
    // called as the rows unless they have words of their own.
    static std::string floodText(const Noun& rows = messages(), const std::optional<Noun>& keys = addresses());
    // The message of the row that counts the rows a family's pace held back.
    static std::string heldBackText(long long count, const Noun& rows = plainRows());

private:
    // A held row: its text, or the maker of it (the lazy form).
    struct Held {
        std::string row;
        std::function<std::string()> make;
        std::string text() const { return make ? make() : row; }
    };
    // The rows not shown one by one but counted.
    struct Overflow {
        long long count = 0;
        Held latest;
        platform::MonoTime last = platform::distantPastMono();
        bool said = false;  // the flood was said; again only after forgetAfter of calm
    };
    // One family's pace and counts.
    struct Flow {
        Noun rows = plainRows();
        bool paced = true;
        std::optional<Noun> keys = {};
        double keyTokens = newKeyBurst;
        platform::MonoTime keyTokensAt = platform::distantPastMono();
        double rowTokens = sharedRowBurst;
        platform::MonoTime rowTokensAt = platform::distantPastMono();
        Overflow notTaken;  // the rows of its new keys not taken
        Overflow heldBack;  // the rows its pace held back; `last` is when their count was last said
        std::size_t bytes = 0;  // of its keys and their held rows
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
        bool state = false;   // its rows tell a state
        Flow* flow = nullptr;
    };

    // decide and decideState: the row kept where the judgement holds it.
    Decision decideRow(const std::string& key, platform::MonoTime now, bool fired, bool state, const std::string& row,
                       double windowSeconds, int lines = 1);
    // The lazy forms: the maker kept where the judgement holds the row.
    Decision decideMade(const std::string& key, platform::MonoTime now, bool fired, bool state,
                        std::function<std::string()> makeRow, double windowSeconds);
    // The decision, where a held row is to be kept by the caller, and the
    // family whose bytes that slot counts in (none for a count's row). The
    // row stands for `lines` rows.
    Decision judge(const std::string& key, platform::MonoTime now, bool fired, bool state, double windowSeconds,
                   std::size_t rowBytes, Held*& slot, Flow*& owner, int lines = 1);
    Flow& flowOf(const std::string& key);
    bool admit(Flow& flow, bool state, std::size_t cost, platform::MonoTime now);
    // Takes one of the family's rows from its pace; false when it is spent.
    static bool takeRow(Flow& flow, platform::MonoTime now);
    // Whether this many bytes more, and a new key when asked, fit within
    // maxBytes and maxKeys.
    bool roomFor(std::size_t cost, bool newKey = true) const;
    // Forgets idle keys, and when asked the busiest family's keys holding
    // rows, until the cost fits; false when it still does not.
    bool makeRoom(std::size_t cost, bool newKey, bool takeHeld);
    Flow* heaviest();
    void forget(Node* node);
    // Counts `count` rows the family's pace held back; the slot is where
    // the latest of them is to be kept.
    static Held& holdBack(Flow& flow, long long count);
    void sayCounts(const std::string& family, Flow& flow, platform::MonoTime now, std::vector<Folded>& out);
    void prune(platform::MonoTime now);
    void unlink(Node* node);
    void linkNewest(Node* node);
    void keep(Held& slot, Held held, Flow* owner);
    static std::size_t costOf(const Held& held) { return held.row.size(); }

    Keys keys_;
    Node* oldest_ = nullptr;
    Node* newest_ = nullptr;
    std::size_t bytes_ = 0;
    // The families met, each kept for the throttle's life: they are the
    // callers' fixed words and the devices' names, few.
    std::map<std::string, Flow, std::less<>> flows_;
    std::vector<Family> named_;
    // The keys that began holding rows since they last showed one: due()
    // looks at these alone. Nodes of the map stay put while it grows, and
    // an entry is never forgotten while it is listed here.
    std::vector<Node*> holding_;
    platform::MonoTime lastPrune_ = platform::distantPastMono();
    bool pruning_ = false;  // a round of forgetting is still under way
};
