// The GPIO box kind chip without widgets: only "standard" exactly is the
// standard kind, and a switch writes "standard" or no profile, never any
// other word.
#include "ui/settings/GPIOKindUI.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The profile stays optional all the way into the box, so a case can hold a box that has no
// profile at all next to one whose profile is an odd word.
GPIOBoxDef gpioKindBox(std::optional<std::string> profile) {
    GPIOBoxDef box;
    box.name = "g";
    box.profile = std::move(profile);
    return box;
}

TEST(GPIOKindUI, OnlyStandardExactlyShowsStandardAndOneClickGivesTheOtherKind) {
    struct Case {
        std::optional<std::string> profile;
        std::string label;
        std::optional<std::string> toggled;
        std::string message;  // once toggled
    };
    const std::string toStandard = "GPIO box 'g' is now a standard Modbus TCP box";
    const std::string toWaveshare = "GPIO box 'g' is now a Waveshare box";
    // Matching is exact: a capital S or one leading blank is enough to make the box a Waveshare
    // one, and its next click writes "standard". Leaving the standard kind clears the profile
    // instead of writing "waveshare".
    const std::vector<Case> cases{
        {"standard", "Standard", std::nullopt, toWaveshare}, {std::nullopt, "Waveshare", "standard", toStandard},
        {"Standard", "Waveshare", "standard", toStandard},   {"waveshare", "Waveshare", "standard", toStandard},
        {"", "Waveshare", "standard", toStandard},           {" standard", "Waveshare", "standard", toStandard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.value_or("(absent)"));
        GPIOBoxDef box = gpioKindBox(c.profile);
        EXPECT_EQ(GPIOKindUI::label(box), c.label);
        // The tip names the kind a click would bring, not the kind shown, so its expected ending
        // is the opposite of the label.
        const bool standard = c.label == "Standard";
        EXPECT_TRUE(GPIOKindUI::tip(box).ends_with(standard ? "Click for Waveshare" : "Click for standard"));
        // The toggled profile goes back into the box before the message is asked for, because
        // switchedMessage() speaks of the box as it is after the switch. For "Standard" that is:
        // shown as Waveshare, toggled to "standard", announced as a standard Modbus TCP box.
        box.profile = GPIOKindUI::toggledProfile(box);
        EXPECT_EQ(box.profile, c.toggled);
        EXPECT_EQ(GPIOKindUI::switchedMessage(box), c.message);
    }
}

TEST(GPIOKindUI, TheTipsSayWhoTogglesARelay) {
    EXPECT_EQ(GPIOKindUI::tip(gpioKindBox("standard")),
              "a standard Modbus TCP box: Parlane toggles a relay from what it last read. Parlane times every "
              "pulse. Click for Waveshare");
    EXPECT_EQ(GPIOKindUI::tip(gpioKindBox(std::nullopt)),
              "a Waveshare box: it toggles a relay itself. Parlane times every pulse \u2014 the box's own runs up to "
              "100 ms short. Click for standard");
}

}  // namespace
