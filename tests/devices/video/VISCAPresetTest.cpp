// Which preset numbers a PTZ step may carry, and what the operator reads
// when one may not.
#include "devices/video/VISCA.h"

#include <gtest/gtest.h>

TEST(VISCAPreset, PresetsPassOrGetTheirSentence) {
    using Kind = VISCA::PresetFault::Kind;
    // The number is put in front of this text, so the sentence shows the value as it was asked
    // for.
    const std::string outside = " is outside 0–127, which is all this camera has";
    const std::string reserved = "presets 90–99 are reserved by the camera and are not yours to use";
    // Preset 95 lies inside 90–99 and shares the reserved kind, but has its own sentence, so it
    // must be told apart before the general one is chosen.
    struct Case {
        std::int64_t n;
        std::optional<Kind> kind;
        std::string said;
    } cases[] = {
        {0, {}, ""},
        {89, {}, ""},
        {100, {}, ""},
        {127, {}, ""},
        {90, Kind::reserved, reserved},
        {95, Kind::reserved, "preset 95 is not a preset — it opens the camera's on-screen menu"},
        {99, Kind::reserved, reserved},
        {-1, Kind::outOfRange, "preset -1" + outside},
        {128, Kind::outOfRange, "preset 128" + outside},
        {INT64_MIN, Kind::outOfRange, "preset -9223372036854775808" + outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const auto fault = VISCA::checkPreset(c.n);
        // This has to be an ASSERT: past it both optionals are filled or both empty, which is what
        // makes the two dereferences below valid.
        ASSERT_EQ(fault.has_value(), c.kind.has_value());
        if (!fault) continue;
        EXPECT_EQ(fault->kind, *c.kind);
        // The number is kept at full width; INT64_MIN would not survive a narrower field.
        EXPECT_EQ(fault->number, c.n);
        EXPECT_EQ(fault->said(), c.said);
    }
}
