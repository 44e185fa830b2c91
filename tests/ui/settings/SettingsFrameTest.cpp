// The frame's plain decisions: the sub-tabs looked up by exact name, the
// next-step rows, the interface pop-up's labels and width, and the text of
// a number of seconds, which no locale changes.
#include "ui/settings/SettingsFrame.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Checks, without any widget, the static helpers by which the settings frame turns names,
// interfaces and numbers into what it shows. Sub-tabs are found by exact spelling, next-step
// identifiers lead back to their targets, interfaces become pop-up labels, and seconds become
// text. The last test changes the process's numeric locale and puts it back at its end.
TEST(SettingsFrameTabs, OnlyTheExactNameFindsASubTab) {
    EXPECT_EQ(SettingsFrame::subTabIndex("network"), 0);
    EXPECT_EQ(SettingsFrame::subTabIndex("show"), 4);
    for (const char* name : {"Network", " listen", "cues", ""}) EXPECT_FALSE(SettingsFrame::subTabIndex(name)) << name;
    EXPECT_NE(std::string(SettingsFrame::subTabs()[4].tooltip).find("this computer"), std::string::npos);
}

TEST(SettingsFrameTabs, ANextStepNamesItsTargetAndTheCuesTabApart) {
    EXPECT_EQ(SettingsFrame::nextStepTitle("listen"), "Next: listen →");
    EXPECT_EQ(SettingsFrame::nextStepTitle("cues"), "Next: cues →");
    EXPECT_EQ(SettingsFrame::nextStepTip("aliases"), "the next step of setting up: aliases");
    EXPECT_EQ(SettingsFrame::nextStepTip("cues"), "go to the Cues tab and make a cue that uses these aliases");
    // The round trip ties the two functions together: a change to the identifier's form has to be
    // made in both.
    for (const char* target : {"listen", "aliases", "cues"})
        EXPECT_EQ(SettingsFrame::nextStepTarget(SettingsFrame::nextStepIdentifier(target)), target);
    EXPECT_EQ(SettingsFrame::nextStepTarget("next"), "");  // too short: no target, no crash
}

TEST(SettingsFrameIfaces, TheKernelNameShowsOnlyWhenItDiffersOtherThanByCase) {
    const std::vector<NetInterface> ifaces{
        {.name = "eth0", .display = "ETH0", .ip = "", .netmask = ""},
        {.name = "enp3s0", .display = "Wired", .ip = "127.0.0.5", .netmask = "255.0.0.0"},
        {.name = "", .display = "Route", .ip = "", .netmask = ""},
    };
    // The default route comes first, so interface i has label i + 1. "eth0" differs from "ETH0" by
    // case alone and is left out; "enp3s0" and the address are added to "Wired".
    EXPECT_EQ(SettingsFrame::ifacePickerLabels(ifaces),
              (std::vector<std::string>{"default route", "ETH0", "Wired — enp3s0 — 127.0.0.5", "Route"}));
    EXPECT_EQ(SettingsFrame::ifacePickerLabels({}), (std::vector<std::string>{"default route"}));
    EXPECT_DOUBLE_EQ(SettingsFrame::ifacePickerWidth(100, 1.25), 144);
    // The width is bounded: 2000 at scale 1.25 gives 700, not more than 2000.
    EXPECT_DOUBLE_EQ(SettingsFrame::ifacePickerWidth(2000, 1.25), 700);
}

TEST(SettingsFrameNumbers, SecondsReadTheSameUnderAnyLocale) {
    struct Case {
        double x;
        const char* text;
    };
    // Whole 999999999 keeps its nine digits, while 1e9 turns to exponent form and 1234567.5 is
    // rounded to six significant digits, 1.23457e+06.
    const Case cases[] = {{2.5, "2.5"},   {10, "10"},     {0.1, "0.1"},        {1e9, "1e+09"},
                          {-3, "-3"},     {999999999, "999999999"}, {0.25, "0.25"}, {1234567.5, "1.23457e+06"}};
    // Copied into a string because a later setlocale call may overwrite the text returned here.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A German locale writes a decimal comma with printf; the fields never do.
        ASSERT_NE(std::setlocale(LC_NUMERIC, locale), nullptr) << locale << " is not installed";
        for (const auto& c : cases) EXPECT_EQ(SettingsFrame::trimNumber(c.x), c.text) << c.x << " under " << locale;
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
