#pragma once
// What one device client hands the main thread, bounded whatever its peer
// sends. The client's callbacks run on its own queue; each puts its work
// here, and one hop at a time carries everything waiting to the main queue,
// in the order it came. A peer that sends faster than the main thread can
// handle fills no memory and holds no thread:
//   - a stream (event lines, log lines, cue events, inputs) keeps at most
//     `maxWaiting` items waiting; what comes beyond is left out and counted;
//   - the lines that tell the device's own state (its faults and their
//     ends, said once an outage by the client itself, never a peer's line)
//     have a room of `maxWaiting` of their own, so a peer's flood of lines
//     never leaves them out; in it each state (DeviceStateKey) waits as its
//     latest line, with the count of the lines it stands for, in the place
//     after what came since the earlier one: the latest of every state
//     reaches the main thread, in the order the states last changed;
//   - a table (a hub's routing) keeps the latest work of each key waiting,
//     in the place its key first took: an older one is replaced, and counted;
//   - a state change waits once, however often it is told, and runs at most
//     once a `stateEvery`.
// The counts are said on the main thread at most once a `sayEvery` (the
// rest at the end of that time), through the `say` the creator gives.
// Made on the main thread with the application's lifetime: nothing runs
// once it is gone.
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class DeviceFeed : public std::enable_shared_from_this<DeviceFeed> {
public:
    static constexpr std::size_t maxWaiting = 256;
    static constexpr std::size_t maxKeys = 1024;  // a table's keys waiting, at most
    static constexpr double stateEvery = 0.1;      // seconds
    static constexpr double sayEvery = 1.0;        // seconds

    // What was left out since the last say: stream items, and table items
    // replaced by a later one of their key.
    using Say = std::function<void(long long leftOut, long long replaced)>;

    static std::shared_ptr<DeviceFeed> make(std::weak_ptr<void> alive, Say say);

    // Any thread.
    void post(std::function<void()> work);
    // A client's event line of this kind and text: in the room of the
    // state's lines when it tells the device's state, else in the stream.
    // The work is told how many lines it stands for: 1 but for a state's.
    using Lines = std::function<void(int lines)>;
    void postEvent(const std::string& kind, const std::string& text, Lines work);
    // The kinds of line a client says of its device's state (its faults,
    // their ends, its connection), once an outage by its own rules, as
    // against the lines it passes on from its peer.
    static bool tellsState(const std::string& kind) { return kind.starts_with("fault") || kind == "system"; }
    // A line of this state, in the room of the states' lines (above).
    void postStateLine(std::string state, Lines work);
    void postLatest(std::int64_t key, std::function<void()> work);
    void postState(std::function<void()> work);

private:
    DeviceFeed(std::weak_ptr<void> alive, Say say) : alive_(std::move(alive)), say_(std::move(say)) {}
    // Keeps the work unless `waiting` items of its stream already wait.
    void postCounted(std::function<void()> work, std::size_t& waiting);
    // Posts the hop unless one is on its way; under the lock.
    void hopLocked();
    // Drops the places of lines a later one of their state took, once they
    // are many; under the lock.
    void dropSupersededLocked();
    void drain();  // main thread
    bool stateDue(platform::MonoTime now) const;
    void sayCounts(platform::MonoTime now);
    void after(double seconds, bool& armed);

    struct Item {
        std::optional<std::int64_t> key;
        std::function<void()> work;
        // A state's line: what it is the state of, its work and how many
        // lines it stands for. No work once a later line took its place.
        std::string state;
        Lines stateWork;
        int lines = 1;
        bool gone() const { return !work && !stateWork; }
    };

    const std::weak_ptr<void> alive_;
    const Say say_;

    std::mutex m_;  // guards the waiting work and its counts
    std::vector<Item> items_;
    std::size_t streamWaiting_ = 0;
    std::size_t stateLinesWaiting_ = 0;
    std::unordered_map<std::int64_t, std::size_t> keyed_;  // key → its item's place
    std::unordered_map<std::string, std::size_t> states_;  // state → its latest line's place
    std::size_t superseded_ = 0;                           // places left empty by a later line
    std::function<void()> state_;
    bool hopOnItsWay_ = false;
    long long leftOut_ = 0;
    long long replaced_ = 0;

    // Main thread only.
    platform::MonoTime stateRan_ = platform::distantPastMono();
    platform::MonoTime said_ = platform::distantPastMono();
    long long unsaidLeftOut_ = 0;
    long long unsaidReplaced_ = 0;
    bool stateTimer_ = false;
    bool sayTimer_ = false;
};
