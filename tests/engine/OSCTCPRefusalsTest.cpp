// The rows of refused OSC-over-TCP streams count hosts, not refusals: each
// row names the first hosts it stands for and counts the others once each,
// however often each was refused; past what it keeps it says "more than".
// Folded on a throttle at times the test chooses.
#include "engine/OSCTCPRefusals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace refusalrows {

using namespace std::chrono_literals;

const platform::MonoTime t0 = platform::MonoTime(std::chrono::hours(1));
const std::string reason = "bad packet length 7 mid-stream";

std::string host(int n) { return "127.1." + std::to_string(n / 250) + "." + std::to_string(1 + n % 250); }

// "127.1.0.1, …": the hosts from..to-1 joined as a row names them.
std::string named(int from, int to) {
    std::string out;
    for (int n = from; n < to; ++n) out += (out.empty() ? "" : ", ") + host(n);
    return out;
}

std::string refusedRow(const std::string& hosts, int stands = 1) {
    std::string row = "OSC-in TCP en0: " + hosts + " refused \u2014 " + reason;
    if (stands > 1) row += "  (\u00D7" + std::to_string(stands) + ")";
    return row;
}

struct Case {
    const char* what;
    std::vector<int> refused;       // hosts by number, in the order refused, all within one window
    std::vector<std::string> rows;  // what the rows say, at once then folded
};

std::vector<int> hostsThen(int distinct, int last, int again) {
    std::vector<int> out;
    for (int n = 0; n < distinct; ++n) out.push_back(n);
    for (int i = 0; i < again; ++i) out.push_back(last);
    return out;
}

const Case cases[] = {
    {"a tenth host refused fifty times is one more host",
     hostsThen(10, 9, 49),
     {refusedRow(host(0)), refusedRow(named(1, 9) + " and 1 more host", 58)}},
    {"three hosts past the eight named, each refused three times",
     [] {
         std::vector<int> out = hostsThen(9, 0, 0);
         for (int round = 0; round < 3; ++round)
             for (int n = 9; n < 12; ++n) out.push_back(n);
         return out;
     }(),
     {refusedRow(host(0)), refusedRow(named(1, 9) + " and 3 more hosts", 17)}},
    {"as many hosts as are counted, past the eight named",
     hostsThen(1 + 8 + 256, 0, 0),
     {refusedRow(host(0)), refusedRow(named(1, 9) + " and 256 more hosts", 264)}},
    {"more hosts than are counted",
     hostsThen(1 + 8 + 300, 0, 0),
     {refusedRow(host(0)), refusedRow(named(1, 9) + " and more than 256 more hosts", 308)}},
};

}  // namespace refusalrows

TEST(OSCTCPRefusals, ARowCountsTheHostsItStandsForOnceEach) {
    using namespace refusalrows;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogThrottle throttle({{"osc-tcp", {"OSC-over-TCP note", "OSC-over-TCP notes"}}});
        OSCTCPRefusals refusals;
        std::vector<std::string> rows;
        auto at = t0;
        for (const int n : c.refused) {
            at += 1us;
            if (auto row = refusals.fold(throttle, "en0", {host(n), reason}, at)) rows.push_back(*row);
        }
        for (const auto& folded : throttle.due(at + 1s))
            rows.push_back(LogThrottle::splitRow(folded.row).message + LogThrottle::note(folded.stands));
        EXPECT_EQ(rows, c.rows);
    }
}
