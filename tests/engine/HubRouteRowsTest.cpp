// A hub's route rows on a clock of the test's own: bounded per hub in rows
// and bytes from the first second whatever the hub changes, every output's
// latest route said by the next collection, and a change that fires always
// shown at once.
#include "engine/HubRouteRows.h"
#include "support/RouteRows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace hub_route_rows_test {

using namespace std::chrono_literals;
using Change = HubRouteRows::Change;

namespace {

std::string portText(std::int64_t port, bool) { return std::to_string(port); }

// A row as the handler and the collector write it: the message and its
// size in bytes.
struct Written {
    double at;  // seconds from the start
    std::string message;
};

}  // namespace

// Hubs of 1,024 and of 16 outputs changing every output 20 times a second,
// and one output changing 1,000 times a second: in every second, from the
// first, a bounded number of rows and bytes; each output's final route said
// within 2 s of its last change.
TEST(HubRouteRows, AHubsRowsAreBoundedEverySecondAndEachOutputsLatestIsSaidSoon) {
    struct Case {
        const char* label;
        int outputs;
        int changesPerSecond;  // of every output
        long maxRowsASecond;
        long maxBytesASecond;
    };
    const std::vector<Case> cases = {
        {"1,024 outputs at 20 a second", 1024, 20, 100, 64000},
        {"16 outputs at 20 a second", 16, 20, 100, 8000},
        {"one output at 1,000 a second", 1, 1000, 80, 6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HubRouteRows rows;
        const auto start = platform::monoNow();
        const auto at = [&](double s) {
            return start + std::chrono::duration_cast<platform::MonoTime::duration>(std::chrono::duration<double>(s));
        };
        std::vector<Written> written;
        std::map<std::int64_t, std::int64_t> latest;  // output → input
        std::map<std::int64_t, double> changedAt;
        const auto collect = [&](double s) {
            for (const auto& hub : rows.due(at(s)))
                for (const auto& row : HubRouteRows::rows(hub.routes, portText)) written.push_back({s, row.message});
        };
        constexpr double seconds = 4.0;
        const double step = 1.0 / c.changesPerSecond;
        double nextTick = 1.0;  // the display tick: once a second
        long k = 0;
        for (double s = 0; s < seconds; s += step, ++k) {
            while (nextTick <= s) collect(nextTick++);
            for (int o = 1; o <= c.outputs; ++o) {
                const Change change{o, (k + o) % 40 + 1, true, std::nullopt};
                const auto d = rows.decide("Hub", change, at(s), false);
                if (d.show)
                    written.push_back(
                        {s, HubRouteRows::lead(change) +
                                HubRouteRows::words(change, portText(o, true), portText(change.input, false))});
                latest[o] = change.input;
                changedAt[o] = s;
            }
        }
        for (; nextTick <= seconds + 2; ++nextTick) collect(nextTick);

        for (int second = 0; second < static_cast<int>(seconds) + 2; ++second) {
            long n = 0, bytes = 0;
            for (const auto& w : written)
                if (w.at >= second && w.at < second + 1) {
                    ++n;
                    bytes += static_cast<long>(w.message.size());
                }
            EXPECT_LE(n, c.maxRowsASecond) << "second " << second;
            EXPECT_LE(bytes, c.maxBytesASecond) << "second " << second;
        }
        // Each output's last said route is its final one, said within 2 s
        // of its last change.
        std::map<std::int64_t, routerows::Said> last;
        std::map<std::int64_t, double> saidAt;
        for (const auto& w : written)
            for (const auto& s : routerows::routes(w.message)) {
                last[s.output] = s;
                saidAt[s.output] = w.at;
            }
        ASSERT_EQ(last.size(), static_cast<std::size_t>(c.outputs));
        for (const auto& [o, input] : latest) {
            EXPECT_EQ(last[o].input, input) << "out " << o;
            EXPECT_LE(saidAt[o] - changedAt[o], 2.0) << "out " << o;
        }
    }
}

// Changes that fire a cue are shown at once, each standing for what its
// output had waiting; the collector says only what still waits, and no
// shared row passes its size unless one route alone does.
TEST(HubRouteRows, AChangeThatFiresIsShownAtOnceAndStandsForWhatWaited) {
    HubRouteRows rows;
    const auto t0 = platform::monoNow();
    const auto ext = [](std::int64_t o, std::int64_t i) { return Change{o, i, true, std::nullopt}; };
    EXPECT_EQ(rows.decide("Hub", ext(1, 1), t0, false), (HubRouteRows::Decision{true, 1}));
    // Within its output's window: waits, whatever the pace.
    EXPECT_EQ(rows.decide("Hub", ext(1, 2), t0 + 10ms, false), (HubRouteRows::Decision{false, 0}));
    EXPECT_EQ(rows.decide("Hub", ext(1, 3), t0 + 20ms, false), (HubRouteRows::Decision{false, 0}));
    EXPECT_EQ(rows.decide("Hub", ext(2, 3), t0 + 20ms, false), (HubRouteRows::Decision{true, 1}));
    // Fires: at once, for itself and the two that waited.
    EXPECT_EQ(rows.decide("Hub", ext(1, 4), t0 + 30ms, true), (HubRouteRows::Decision{true, 3}));
    EXPECT_TRUE(rows.due(t0 + 40ms).empty());
    // Another hub has a pace of its own.
    EXPECT_EQ(rows.decide("Other", ext(1, 2), t0 + 40ms, false), (HubRouteRows::Decision{true, 1}));

    const auto long1 = std::string(HubRouteRows::rowBytes, 'x');
    const std::vector<HubRouteRows::Waiting> waiting = {
        {ext(1, 2), 3}, {Change{2, 2, false, std::nullopt}, 1}, {ext(3, 4), 1}, {Change{4, 5, false, 12.34}, 1}};
    EXPECT_EQ(
        HubRouteRows::rows(waiting, portText),
        (std::vector<HubRouteRows::Row>{{"route changed EXTERNALLY: out 1 \u2190 in 2, out 3 \u2190 in 4", 4},
                                        {"route confirmed: out 2 \u2190 in 2", 1},
                                        {"route took effect late: out 4 \u2190 in 5 (12.3 s after it was sent)", 1}}));
    const auto longText = [&](std::int64_t port, bool output) {
        return port == 3 && output ? long1 : portText(port, output);
    };
    const auto split = HubRouteRows::rows({{ext(1, 2), 1}, {ext(3, 4), 1}, {ext(5, 6), 1}}, longText);
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].message, "route changed EXTERNALLY: out 1 \u2190 in 2");
    EXPECT_EQ(split[2].message, "route changed EXTERNALLY: out 5 \u2190 in 6");
}

}  // namespace hub_route_rows_test
