#pragma once
// Folds streams of repeated monitor rows (a fader moving, a controller being
// turned, an OSC stream). Per key, one source of repeated messages, a row is
// let through at most once per window; the rows held back in between are
// counted and the latest of them kept, to be shown with the count once the
// window has passed. A row for a message that fired a cue is never held
// back. Pure logic on the main thread; the time is given by the caller.
#include "platform/Clock.h"

#include <cstddef>
#include <functional>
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
    static constexpr std::size_t keepKeys = 256;  // keys are only forgotten beyond this many

    Decision decide(const std::string& key, platform::MonoTime now, bool fired, const std::string& row,
                    double windowSeconds = window);
    // The same, with the row's text made only when it is shown folded by
    // due(): a row shown at once is written by the caller, who needs no held
    // copy of it, and a held row that a later one replaces is never made.
    // The maker is kept until then, so it owns whatever it reads.
    Decision decideLazily(const std::string& key, platform::MonoTime now, bool fired,
                          std::function<std::string()> makeRow, double windowSeconds = window) {
        Entry* entry = nullptr;
        const Decision d = judge(key, now, fired, windowSeconds, entry);
        if (!d.show) entry->held = Held{{}, std::move(makeRow)};
        return d;
    }
    // The rows held back whose window has passed, by key in ascending order.
    std::vector<Folded> due(platform::MonoTime now, double windowSeconds = window);

    // Whether a window of `seconds` that began at `since` has passed by
    // `now` (a time before it has not).
    static bool passed(platform::MonoTime since, platform::MonoTime now, double seconds);

    // "  (×N)" for a count of 2 or more, else nothing.
    static std::string note(int count);
    std::size_t trackedCount() const { return keys_.size(); }

    // A row as the callers hand it in: source, U+001F, protocol, U+001F,
    // message.
    static std::string row(const std::string& source, const std::string& protocol, const std::string& message);
    // Split at the first two U+001F only, so a message that holds the
    // character itself stays whole. With fewer separators the text that is
    // there is kept: without any, all of it is the message.
    static Row splitRow(const std::string& row);

private:
    // A held row: its text, or the maker of it (the lazy form).
    struct Held {
        std::string row;
        std::function<std::string()> make;
        std::string text() const { return make ? make() : row; }
    };
    // One key's state, found with one hash lookup per row: a long fade over
    // hundreds of universes asks for thousands of keys many times a second.
    struct Entry {
        platform::MonoTime lastShown;
        int pending = 0;  // rows held back since the last shown
        Held held;        // the latest of them
    };
    using Keys = std::unordered_map<std::string, Entry>;

    // The decision, and the key's entry; a held row's text is the caller's
    // to keep there.
    Decision judge(const std::string& key, platform::MonoTime now, bool fired, double windowSeconds, Entry*& entry);
    void prune(platform::MonoTime now);

    Keys keys_;
    // The keys that began holding rows since they last showed one: due()
    // looks at these alone. Nodes of the map stay put while it grows, and
    // an entry is never forgotten while it holds.
    std::vector<Keys::value_type*> holding_;
    platform::MonoTime lastPrune_ = platform::distantPastMono();
};
