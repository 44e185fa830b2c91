// A Universe window's words: the titles of the universes it lists and its
// status line, with the clock held still by the test.
#include "ui/windows/UniverseTexts.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using Observed = DMXReceiver::Observed;

platform::MonoTime universeTextsAt(double s) { return platform::MonoTime{} + platform::fromSeconds(1000 + s); }

}  // namespace

TEST(UniverseTexts, TitlesOfEveryKindOfUniverse) {
    struct Case {
        Observed entry;
        std::string title;
    };
    for (const auto& c : {
             Case{{"sacn", 1, "lo"}, "sACN universe 1 \u00B7 lo"},
             Case{{"artnet", 300, "en0"}, "Art-Net universe 300 (net 1\u00B7sub 2\u00B7uni 12) \u00B7 en0"},
             Case{{"artnet", 15, "lo"}, "Art-Net universe 15 \u00B7 lo"},
             Case{{"artnet", 16, "lo"}, "Art-Net universe 16 (net 0\u00B7sub 1\u00B7uni 0) \u00B7 lo"},
             Case{{"artnet", 0, "eth0"}, "Art-Net universe 0 \u00B7 eth0"},
         }) {
        EXPECT_EQ(UniverseTexts::entryTitle(c.entry), c.title);
    }
    EXPECT_EQ(UniverseTexts::windowTitle(std::nullopt), "Universe");
    EXPECT_EQ(UniverseTexts::windowTitle(Observed{"sacn", 1, "lo"}), "Universe \u2014 sACN universe 1 \u00B7 lo");
}

TEST(UniverseTexts, StatusSamplesTheRateAndAgesFramesOnTheirClock) {
    DMXReceiver::Frame f;
    f.lastFrame = universeTextsAt(0);
    f.frames = 100;
    UniverseTexts::Rate rate{100, universeTextsAt(0), 0};
    const std::string tail = "  \u00B7  0 channels above zero  \u00B7  right-click a channel to make a cue from it";

    // Within the first second: "live" alone, the rate held.
    f.frames = 120;
    f.lastFrame = universeTextsAt(0.5);
    EXPECT_EQ(UniverseTexts::status(f, universeTextsAt(0.5), rate), "live" + tail);
    // 44 frames in 1.0 s.
    f.frames = 144;
    f.lastFrame = universeTextsAt(1.0);
    EXPECT_EQ(UniverseTexts::status(f, universeTextsAt(1.0), rate), "live \u00B7 44 Hz" + tail);
    // Held until the next second has passed.
    f.frames = 150;
    EXPECT_EQ(UniverseTexts::status(f, universeTextsAt(1.5), rate), "live \u00B7 44 Hz" + tail);
    // 1.9 s old is still live; 2.4 s old reads 2 s ago.
    EXPECT_TRUE(UniverseTexts::status(f, universeTextsAt(1.0 + 1.9), rate).starts_with("live"));
    EXPECT_EQ(UniverseTexts::status(f, universeTextsAt(1.0 + 2.4), rate), "last frame 2 s ago" + tail);
    // A 2 s gap restarts the rate: the next frames read "live" until a
    // second has passed since the last tick of the gap.
    EXPECT_EQ(UniverseTexts::status(f, universeTextsAt(4.9), rate), "last frame 4 s ago" + tail);
    f.frames = 151;
    f.lastFrame = universeTextsAt(5.0);
    EXPECT_EQ(UniverseTexts::status(f, universeTextsAt(5.0), rate), "live" + tail);
    f.frames = 194;  // 44 more than when the gap restarted it
    f.lastFrame = universeTextsAt(5.9);
    EXPECT_EQ(UniverseTexts::status(f, universeTextsAt(5.9), rate), "live \u00B7 44 Hz" + tail);
}

TEST(UniverseTexts, StatusPartsInOrderWithOneLineForTheSourceName) {
    DMXReceiver::Frame f;
    f.lastFrame = universeTextsAt(0);
    f.levels[0] = 10;
    f.levels[11] = 128;
    f.levels[511] = 255;
    f.sourceName = "Desk";
    f.priority = 100;
    UniverseTexts::Rate rate{0, universeTextsAt(0), 0};
    EXPECT_EQ(UniverseTexts::status(f, universeTextsAt(0), rate),
              "live  \u00B7  source \u201CDesk\u201D  \u00B7  priority 100  \u00B7  3 channels above zero  \u00B7  "
              "right-click a channel to make a cue from it");

    struct Case {
        std::int64_t gaps;
        int up;
        std::string source;
        std::string says;
    };
    for (const auto& c : {Case{1, 1, "", "live  \u00B7  1 missed packet  \u00B7  1 channel above zero"},
                          Case{2, 0, "", "live  \u00B7  2 missed packets  \u00B7  0 channels above zero"},
                          Case{0, 0, "Front\nof\rhouse", "live  \u00B7  source \u201CFront of house\u201D"}}) {
        DMXReceiver::Frame g;
        g.lastFrame = universeTextsAt(0);
        g.seqGaps = c.gaps;
        g.sourceName = c.source;
        for (int i = 0; i < c.up; ++i) g.levels[static_cast<std::size_t>(i)] = 1;
        EXPECT_TRUE(UniverseTexts::status(g, universeTextsAt(0), rate).starts_with(c.says))
            << UniverseTexts::status(g, universeTextsAt(0), rate);
    }
}

TEST(UniverseTexts, WholeNumbersRoundHalfToEvenInAnyLocale) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        std::setlocale(LC_NUMERIC, locale);  // where it is not installed, "C" stays
        EXPECT_EQ(UniverseTexts::wholeNumber(2.4), "2") << locale;
        EXPECT_EQ(UniverseTexts::wholeNumber(2.5), "2") << locale;
        EXPECT_EQ(UniverseTexts::wholeNumber(3.5), "4") << locale;
        EXPECT_EQ(UniverseTexts::wholeNumber(44.0), "44") << locale;
        EXPECT_EQ(UniverseTexts::wholeNumber(1234567.0), "1234567") << locale;
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}
