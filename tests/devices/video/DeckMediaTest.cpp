// What the status display says about a deck's media.
#include "devices/video/DeckMedia.h"

#include <gtest/gtest.h>

namespace {

using DeckMedia::Level;
using MediaState = DeckMedia::State;

// Rows fill these members by position, so their order matters. A {} in a row means the deck did
// not report that value, and a want of nullopt means there is nothing to show.
struct MediaCase {
    const char* what;
    std::optional<std::string> slot, slotStatus;
    std::optional<std::int64_t> recordingTime;
    std::optional<std::string> fault;
    std::optional<MediaState> want;
};

} // namespace

// Rows in the order the rules are tried: each shows a rule winning over the
// ones after it, or giving way to them.
TEST(DeckMedia, StateTakesTheFirstRuleThatApplies) {
    // The fault text is tried first: words for missing media give "no card", and other text is
    // shown trimmed as the fault. Then come slot status "error", slot status "empty", slot "none"
    // and last the recording time. So a slot of "none" with 7200 seconds left still reads "no
    // card". At zero seconds or below the time gives a "card full" warning, otherwise the text of
    // hoursMinutes() with " left" after it.
    const MediaCase cases[] = {
        {"fault saying no media", "1", "mounted", 3600, "No media in slot", MediaState{"no card", Level::info}},
        {"fault wins over everything", "none", "error", 0, "remote disabled",
         MediaState{"remote disabled", Level::fault}},
        {"fault trimmed of blanks and tabs", {}, {}, {}, " \t remote disabled\u00a0 ",
         MediaState{"remote disabled", Level::fault}},
        {"line breaks are not trimmed", {}, {}, {}, "\nremote disabled\r\n",
         MediaState{"\nremote disabled\r\n", Level::fault}},
        {"a lone line break is a fault", {}, "mounted", 600, "\n", MediaState{"\n", Level::fault}},
        {"blank-only fault falls through", {}, "Empty", {}, "  ", MediaState{"no card", Level::info}},
        {"empty fault falls through", "1", "mounted", 600, "", MediaState{"10m left", Level::plain}},
        {"slot status ERROR", "1", "ERROR", 600, {}, MediaState{"card error", Level::fault}},
        {"slot status error before empty slot", "none", "error", {}, {}, MediaState{"card error", Level::fault}},
        {"slot status empty", "1", "empty", 600, {}, MediaState{"no card", Level::info}},
        {"slot status must match whole", "1", "errors", 600, {}, MediaState{"10m left", Level::plain}},
        {"slot none", "none", "mounted", 7200, {}, MediaState{"no card", Level::info}},
        {"slot NONE", "NONE", {}, {}, {}, MediaState{"no card", Level::info}},
        {"nothing telling", "1", "mounted", {}, {}, std::nullopt},
        {"nothing at all", {}, {}, {}, {}, std::nullopt},
        {"card full at 0", "1", "mounted", 0, {}, MediaState{"card full", Level::warning}},
        {"card full below 0", {}, {}, -30, {}, MediaState{"card full", Level::warning}},
        {"under a minute", "1", "mounted", 59, {}, MediaState{"<1m left", Level::plain}},
        {"one second", {}, {}, 1, {}, MediaState{"<1m left", Level::plain}},
        {"hours", {}, {}, 3720, {}, MediaState{"1h 02m left", Level::plain}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the rows share one EXPECT line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DeckMedia::state(c.slot, c.slotStatus, c.recordingTime, c.fault), c.want);
    }
}

TEST(DeckMedia, NoMediaWordsInAnyCase) {
    // The words are looked for anywhere in the text, even inside longer words, as "xno mediax"
    // shows.
    for (const char* yes : {"no disk", "No Card inserted", "slot 2: NO MEDIA", "xno mediax"}) {
        SCOPED_TRACE(yes);
        EXPECT_TRUE(DeckMedia::isNoMedia(yes));
    }
    // The match is literal apart from case: two blanks, no blank or the spelling "disc" all miss.
    for (const char* no : {"", "no  card", "nocard", "no disc", "media error"}) {
        SCOPED_TRACE(no);
        EXPECT_FALSE(DeckMedia::isNoMedia(no));
    }
}

TEST(DeckMedia, HoursMinutesText) {
    // Seconds are dropped, not rounded, so 3599 is 59m. Minutes get two digits only after an hour
    // count: 3720 is 3600 + 120, hence 1h 02m. The largest value leaves 1807 seconds past its
    // whole hours, giving 30m and showing that nothing overflows. Zero and negative counts read
    // "<1m" here, although state() reports them as a full card.
    const struct {
        std::int64_t s;
        const char* text;
    } cases[] = {
        {-5, "<1m"},  {0, "<1m"},          {59, "<1m"},          {60, "1m"},
        {600, "10m"}, {3599, "59m"},       {3600, "1h 00m"},     {3720, "1h 02m"},
        {5400, "1h 30m"}, {36000, "10h 00m"}, {INT64_MAX, "2562047788015215h 30m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(DeckMedia::hoursMinutes(c.s), c.text);
    }
}
