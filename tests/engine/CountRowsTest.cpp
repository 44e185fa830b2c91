// Every row that counts others counts what it names, with the word that
// fits its number: the messages of OSC addresses not shown one by one are
// counted as messages, and the row of several crowded packets says the sum
// of the messages they left out and names the hosts that sent them. Through
// the OSC handler and the collector, on the program's own throttle, at
// times the test chooses.
#include "engine/EngineApp.h"
#include "engine/FoldedRows.h"
#include "support/TestSupport.h"

#include "OSCBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace countrows {

using namespace std::chrono_literals;
using oscbytes::Bytes;

const std::string more = "\u2026 and ";
const std::string heldBackTail =
    " not shown \u2014 messages from the network arrive faster than 5 rows a second can tell";
const std::string floodRow =
    "a flood of new addresses \u2014 beyond a few a second their messages are not shown one by one but counted in "
    "one \u201C\u2026 and N more messages\u201D row a second";

// What the OSC rows of a case said, read back from their texts alone.
struct Reading {
    long long messages = 0;          // the messages the rows stand for
    int countRows = 0;               // rows that count others ("… and N more")
    int leftOutRows = 0;             // rows of packets that left messages out
    std::vector<std::string> wrong;  // rows whose words do not fit what they count
    std::vector<std::string> named;  // hosts the left-out rows name, row after row
    long long hostsCounted = 0;      // hosts they name or count
};

// "a, b and 3 more hosts": the hosts named, and how many more are counted.
void readHosts(std::string list, Reading& reading) {
    const std::regex counted(" and ([0-9]+) more (host|hosts)$");
    std::smatch m;
    if (std::regex_search(list, m, counted)) {
        const long long n = std::stoll(m[1]);
        if ((n == 1) != (m[2] == "host")) reading.wrong.push_back(list);
        reading.hostsCounted += n;
        list = m.prefix();
    }
    for (std::size_t comma; (comma = list.find(", ")) != std::string::npos; list.erase(0, comma + 2)) {
        reading.named.push_back(list.substr(0, comma));
        ++reading.hostsCounted;
    }
    reading.named.push_back(list);
    ++reading.hostsCounted;
}

Reading read(const std::vector<EngineRow>& rows) {
    Reading r;
    const std::regex one("^a packet from (.+) on lo held more than 64 messages \u2014 ([0-9]+) more left out$");
    const std::regex several(
        "^packets from (.+) on lo held more than 64 messages each \u2014 ([0-9]+) more left "
        "out in all  \\(\u00D7([0-9]+)\\)$");
    const std::regex count("^\u2026 and ([0-9]+) more (messages|message)(.*)$");
    for (const auto& row : rows) {
        if (row.source != "osc-in") continue;
        const std::string& text = row.message;
        std::smatch m;
        if (text.starts_with("a flood of ")) {
            if (text != floodRow) r.wrong.push_back(text);
        } else if (text.starts_with(more)) {
            ++r.countRows;
            if (!std::regex_match(text, m, count) || (std::stoll(m[1]) == 1) != (m[2] == "message") ||
                (m[3] != "" && m[3] != heldBackTail)) {
                r.wrong.push_back(text);
                continue;
            }
            r.messages += std::stoll(m[1]);
        } else if (std::regex_match(text, m, one) || std::regex_match(text, m, several)) {
            ++r.leftOutRows;
            r.messages += std::stoll(m[2]);
            readHosts(m[1], r);
        } else if (text.find("left out") != std::string::npos) {
            r.wrong.push_back(text);
        } else {
            r.messages += foldedrows::standsFor(text);
        }
    }
    return r;
}

// Feeds the handler at the times a case chooses; the collector runs at
// each whole second, as the display tick runs it.
class Feed {
public:
    explicit Feed(EngineApp& app) : app_(app) {
        app_.rowClock = [this] { return now_; };
    }
    ~Feed() { app_.rowClock = platform::monoNow; }
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;
    // A packet from `host` at `ms` milliseconds from the start.
    void at(int ms, const Bytes& packet, const std::string& host = "127.0.0.9") {
        moveTo(t0 + std::chrono::milliseconds(ms));
        app_.handleOSCPacket(packet, host, 9000, 0, "lo");
    }
    // Seconds of calm afterwards, the collector running each second, so
    // whatever was held back is said.
    void drain() {
        const auto end = now_ + 6s;
        while (now_ < end) moveTo(now_ + 1s);
    }

private:
    void moveTo(platform::MonoTime t) {
        while (t - lastTick_ >= 1s) {
            lastTick_ += 1s;
            now_ = lastTick_;
            app_.flushFoldedRows();
        }
        now_ = t;
    }
    static constexpr platform::MonoTime t0 = platform::MonoTime(std::chrono::hours(1));
    EngineApp& app_;
    platform::MonoTime now_ = t0;
    platform::MonoTime lastTick_ = t0;
};

Bytes crowded(int messages, int first = 0) {
    std::vector<Bytes> elements;
    for (int i = 0; i < messages; ++i) elements.push_back(oscbytes::message("/b/" + std::to_string(first + i)));
    return oscbytes::bundleOf(elements);
}

struct Case {
    const char* what;
    std::function<long long(Feed&)> feed;  // the messages it sent
    int countRows;                         // at least this many rows count others
    std::vector<std::string> named;        // the hosts the left-out rows name, in order
    long long hosts;                       // the hosts they stand for
};

const Case cases[] = {
    {"60 repeating 65 KB addresses at 300 a second, none new",
     [](Feed& feed) {
         const std::string huge(65000, 'x');
         long long sent = 0;
         for (int ms = 0; ms < 4000; ms += 10)
             for (int n = 0; n < 3; ++n, ++sent)
                 feed.at(ms, oscbytes::message("/huge/" + std::to_string(sent % 60) + "/" + huge));
         return sent;
     },
     1,
     {},
     0},
    {"20 addresses at 1,000 messages a second",
     [](Feed& feed) {
         long long sent = 0;
         for (int ms = 0; ms < 3000; ++ms, ++sent) feed.at(ms, oscbytes::message("/fast/" + std::to_string(ms % 20)));
         return sent;
     },
     1,
     {},
     0},
    {"2,000 addresses each sent once within a second",
     [](Feed& feed) {
         long long sent = 0;
         for (int i = 0; i < 2000; ++i, ++sent) feed.at(i / 2, oscbytes::message("/unique/" + std::to_string(i)));
         return sent;
     },
     1,
     {},
     0},
    {"three crowded packets from three hosts within a window",
     [](Feed& feed) {
         feed.at(0, crowded(100), "127.0.0.2");
         feed.at(10, crowded(200), "127.0.0.3");
         feed.at(20, crowded(80), "127.0.0.4");
         return 380LL;
     },
     0,
     {"127.0.0.2", "127.0.0.3", "127.0.0.4"},
     3},
    {"crowded packets from eleven hosts, the last again and again",
     [](Feed& feed) {
         long long sent = 0;
         for (int h = 2; h <= 12; ++h) {
             feed.at(h, crowded(70 + h), "127.0.0." + std::to_string(h));
             sent += 70 + h;
         }
         for (int i = 0; i < 5; ++i) {
             feed.at(20 + i, crowded(90), "127.0.0.12");
             sent += 90;
         }
         return sent;
     },
     0,
     {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7", "127.0.0.8", "127.0.0.9",
      "127.0.0.10"},
     11},
};

}  // namespace countrows

// Each case's rows stand for every message sent, each row that counts
// others counts messages and says so, and the rows of crowded packets say
// how many they left out in all and name every host once.
TEST(CountRows, EachCountRowCountsWhatItNames) {
    for (const auto& c : countrows::cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
        EngineApp app{defaults};
        app.router.debounceDefaultMs = 0;
        countrows::Feed feed(app);
        const long long sent = c.feed(feed);
        feed.drain();
        const auto reading = countrows::read(app.rows);
        EXPECT_EQ(reading.messages, sent);
        EXPECT_GE(reading.countRows, c.countRows);
        for (const auto& wrong : reading.wrong)
            ADD_FAILURE() << "a row whose words do not fit: " << wrong.substr(0, 300);
        EXPECT_EQ(reading.named, c.named);
        EXPECT_EQ(reading.hostsCounted, c.hosts);
        if (!c.named.empty()) EXPECT_GE(reading.leftOutRows, 2);
    }
}
