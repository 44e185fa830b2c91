// The lines of a HyperDeck record step and what the monitor says of them.
#include "devices/video/DeckRecord.h"

#include <gtest/gtest.h>

namespace {
// Takes the calendar year and a month from 1, while std::tm counts years from 1900 and months from
// 0. The weekday, day of the year and daylight saving fields stay zero.
std::tm at(int year, int month, int day, int h, int m, int s) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}
using Lines = std::vector<std::string>;
} // namespace

TEST(DeckRecord, LinesEndInTheRecordLineAndSaidNamesWhatTheySet) {
    const auto t = at(2025, 3, 14, 14, 3, 22);
    struct Case {
        bool stamp, name;
        const char* prefix;
        Lines lines;
        // The prefix matters only when a name is asked for. Its blank becomes an underscore, and
        // "***" leaves nothing usable, so the clip is named as if there were no prefix.
        const char* said;
    } cases[] = {
        {false, false, "Show A", {"record"}, "sent"},
        {true, false, "",
         {"configuration: timecode input: preset", "configuration: timecode preset: 14:03:22:00", "record"},
         "sent · timecode 14:03:22:00"},
        {false, true, "", {"record: name: 2025-03-14_14-03-22"}, "sent · clip 2025-03-14_14-03-22"},
        {false, true, "***", {"record: name: 2025-03-14_14-03-22"}, "sent · clip 2025-03-14_14-03-22"},
        {true, true, "Show A",
         {"configuration: timecode input: preset", "configuration: timecode preset: 14:03:22:00",
          "record: name: Show_A_2025-03-14_14-03-22"},
         "sent · timecode 14:03:22:00 · clip Show_A_2025-03-14_14-03-22"},
    };
    for (const auto& c : cases) {
        const auto lines = DeckRecord::lines(c.stamp, c.name, c.prefix, t);
        EXPECT_EQ(lines, c.lines);
        // said() works from the finished lines alone, so its text follows what is really sent.
        EXPECT_EQ(DeckRecord::said(lines), c.said);
    }
    // The year is padded to four digits, so 987 becomes 0987.
    EXPECT_EQ(DeckRecord::timePart(at(987, 1, 2, 3, 4, 5)), "0987-01-02_03-04-05");
    // The last field is 00, as std::tm carries no frames.
    EXPECT_EQ(DeckRecord::timeOfDayTimecode(at(2025, 1, 1, 0, 0, 9)), "00:00:09:00");
}
