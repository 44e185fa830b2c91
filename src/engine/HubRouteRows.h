#pragma once
// The Monitor rows of the hubs' route changes, bounded per hub whatever a
// hub sends. A hub of a thousand outputs may change every one of them many
// times a second; each output's route is a state, and what the operator
// needs is its latest, soon. So, per hub:
//   - a change is shown at once as its own row while the hub's rows shown
//     one by one keep within `rowsPerSecond` (after a burst of `rowBurst`),
//     and its output showed no row within `window`;
//   - any other change waits as its output's latest, counted, and every
//     waiting route is written by the next collection (due(), called by the
//     display tick; at most once a `collectEvery` per hub), several outputs
//     sharing a row of at most about `rowBytes` bytes;
//   - a change that fires a cue is always shown at once, standing for the
//     changes of its output that waited before it.
// So a hub's rows a second are at most the burst, then the pace, plus two
// collections of rows that each hold every output once. Pure logic on the
// main thread; the time is given by the caller.
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class HubRouteRows {
public:
    // One route change as the hub's client reported it, ports counted from 1.
    struct Change {
        std::int64_t output = 0;
        std::int64_t input = 0;
        bool external = false;
        std::optional<double> late;  // seconds since this program sent it, when it took effect late
        bool operator==(const Change&) const = default;
    };
    struct Decision {
        bool show = false;
        int stands = 0;  // the changes the shown row stands for, itself included; 0 when it waits
        bool operator==(const Decision&) const = default;
    };
    // A route that waited, and the changes of its output it stands for.
    struct Waiting {
        Change change;
        int count = 1;
        bool operator==(const Waiting&) const = default;
    };
    // One hub's waiting routes, in output order.
    struct Due {
        std::string hub;
        std::vector<Waiting> routes;
    };
    // One collected row's message, and the changes it stands for.
    struct Row {
        std::string message;
        int stands = 0;
        bool operator==(const Row&) const = default;
    };

    static constexpr double window = 0.3;         // seconds
    static constexpr double rowsPerSecond = 5.0;  // a hub's rows shown one by one, beyond the burst
    static constexpr double rowBurst = 64.0;
    static constexpr double collectEvery = 0.75;  // seconds
    static constexpr std::size_t rowBytes = 4000;

    Decision decide(const std::string& hub, const Change& change, platform::MonoTime now, bool fired);
    // Every hub's waiting routes whose collection is due, taken out.
    std::vector<Due> due(platform::MonoTime now);

    // "route changed EXTERNALLY: ", "route confirmed: " or "route took
    // effect late: ": what begins a route's row.
    static std::string lead(const Change& change);
    // "out 3 ← in 7", with the ports as the row names them, and for a late
    // route how late it took effect.
    static std::string words(const Change& change, const std::string& outText, const std::string& inText);
    // The rows of one hub's waiting routes: those of one lead share rows,
    // in output order, each row at most `rowBytes` bytes unless one route
    // alone is longer. `portText(port, output)` names a port.
    static std::vector<Row> rows(const std::vector<Waiting>& routes,
                                 const std::function<std::string(std::int64_t port, bool output)>& portText);

private:
    struct Output {
        platform::MonoTime lastShown = platform::distantPastMono();
        std::optional<Waiting> waiting;
    };
    struct Hub {
        double tokens = rowBurst;
        platform::MonoTime tokensAt = platform::distantPastMono();
        platform::MonoTime collected = platform::distantPastMono();
        std::map<std::int64_t, Output> outputs;
        std::size_t waiting = 0;
    };
    std::map<std::string, Hub, std::less<>> hubs_;
};
