// Camera links: the strict JSON form, effective range, validity and texts.
#include "model/CameraLink.h"
#include "model/JsonCodec.h"

#include <gtest/gtest.h>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

namespace {
// Exercises how a camera link is read from and written to strict JSON, and how its optional range
// falls back to the range of the parameter it names. The JSON tests go through decode and encode
// and compare text or error paths. The others start from link(), which fills in a working camera,
// slot and channel, and then change one field at a time. No state is shared between tests, so
// their order does not matter.
constexpr const char* kId = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

// Channel 10 is in range, so a failing valid() in a test comes from what that test changed.
// Leaving out lo and hi keeps them unset, which selects the parameter's own range.
CameraLink link(const char* param, std::optional<double> lo = std::nullopt, std::optional<double> hi = std::nullopt) {
    CameraLink l;
    l.camera = "Cam 1";
    l.param = param;
    l.slot = "universe 1";
    l.channel = 10;
    l.lo = lo;
    l.hi = hi;
    return l;
}
} // namespace

TEST(CameraLink, RoundTripsRequiredAndOptionalKeys) {
    // The text is compared byte for byte after a round trip, so its keys must stay in alphabetical
    // order and the slash must stay escaped. The slot is held in memory as plain FOH/A.
    const char* full = R"({"camera":"Cam 1","channel":12,"enabled":false,"hi":12.5,)"
                       R"("id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","lo":0.0,"onLost":0.0,)"
                       R"("param":"gain","slot":"FOH\/A"})";
    auto r = decodeText<CameraLink>(full);
    ASSERT_TRUE(r.ok()) << r.error.description();
    EXPECT_EQ(r.value->id, *Uuid::parse(kId));
    EXPECT_EQ(r.value->slot, "FOH/A");
    EXPECT_EQ(r.value->enabled, false);
    EXPECT_EQ(r.value->hi, 12.5);
    EXPECT_EQ(encodeText(*r.value, Style::compact).text, full);

    // A null optional reads as unset, and the unknown key is dropped on writing. The parameter
    // "nope" still decodes, because reading does not look the name up; valid() does that later.
    // The lower-case id comes back in upper case.
    auto minimal = decodeText<CameraLink>(R"({"camera":"C","channel":1,"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",)"
                                          R"("param":"nope","slot":"S","lo":null,"extra":1})");
    ASSERT_TRUE(minimal.ok()) << minimal.error.description();
    EXPECT_FALSE(minimal.value->lo.has_value());
    EXPECT_EQ(encodeText(*minimal.value, Style::compact).text,
              R"({"camera":"C","channel":1,"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","param":"nope","slot":"S"})");
}

TEST(CameraLink, EveryRequiredKeyIsRequired) {
    const nlohmann::json base = {{"id", kId}, {"camera", "C"}, {"param", "gain"}, {"slot", "S"}, {"channel", 3}};
    for (const char* key : {"id", "camera", "param", "slot", "channel"}) {
        auto j = base;
        j.erase(key);
        auto r = jsonio::decode<CameraLink>(j);
        ASSERT_FALSE(r.ok()) << key;
        EXPECT_EQ(r.error.path, key);
        // Null counts as missing for a required key, unlike the null lo accepted above.
        j[key] = nullptr;
        EXPECT_FALSE(jsonio::decode<CameraLink>(j).ok()) << key << " null";
    }
    struct Case { const char* key; nlohmann::json value; };
    // Each row spoils one value of a good object, so the error path must name that key. Nothing is
    // converted: the text "3" is no channel and 1 is no boolean.
    const Case wrong[] = {{"id", "not-a-uuid"}, {"channel", 1.5}, {"channel", "3"}, {"enabled", 1},
                          {"lo", "0"}, {"onLost", true}, {"camera", 5}};
    for (const auto& c : wrong) {
        auto j = base;
        j[c.key] = c.value;
        auto r = jsonio::decode<CameraLink>(j);
        ASSERT_FALSE(r.ok()) << c.key << " " << c.value.dump();
        EXPECT_EQ(r.error.path, c.key);
    }
}

TEST(CameraLink, EffectiveRangeValidityAndScale) {
    CameraLink gain = link("gain");
    EXPECT_TRUE(gain.effEnabled());
    EXPECT_EQ(gain.effLo(), -12);
    EXPECT_EQ(gain.effHi(), 36);
    EXPECT_TRUE(gain.valid());
    EXPECT_FALSE(gain.isScaled());
    EXPECT_EQ(gain.scaleText(), "-12 dB \u2026 36 dB");
    // The middle follows the neutral value 0, not the arithmetic middle (-12 + 36) / 2 = 12.
    EXPECT_EQ(gain.midValue(), 0);
    EXPECT_EQ(gain.value(255), 36);

    gain.lo = -11;
    EXPECT_TRUE(gain.isScaled());
    // Scaling is judged by comparing values, so an explicit lo equal to the table's -12 counts as
    // unscaled.
    gain.lo = -12;
    EXPECT_FALSE(gain.isScaled());
    gain.hi = 12;
    EXPECT_TRUE(gain.isScaled());

    // Neutral 0 sits at the end of this range, so the mapping is one straight line: 12 * 128 / 255
    // is about 6.02, rounded to 6.
    CameraLink narrowed = link("gain", 0.0, 12.0);
    EXPECT_EQ(narrowed.midValue(), 6);
    EXPECT_EQ(narrowed.scaleText(), "0 dB \u2026 12 dB");

    CameraLink wb = link("wb", 10000.0, 2500.0);
    EXPECT_EQ(wb.value(0), 10000);
    EXPECT_EQ(wb.value(128), 5600);
    EXPECT_EQ(wb.value(255), 2500);

    // Valid channels run from 1 to 512; 0 and 513 are the nearest values outside, and 512 is
    // checked below as the last good one.
    for (std::int64_t ch : {0, 513, -1}) {
        CameraLink l = link("gain");
        l.channel = ch;
        EXPECT_FALSE(l.valid()) << ch;
    }
    CameraLink edge = link("tint");
    edge.channel = 512;
    EXPECT_TRUE(edge.valid());
}

TEST(CameraLink, UnknownParameterYieldsNothingAndShowsADash) {
    CameraLink l = link("iris");
    EXPECT_EQ(l.parameter(), nullptr);
    EXPECT_FALSE(l.valid());
    EXPECT_FALSE(l.isScaled());
    // Without a table row the effective range falls back to 0 to 1, yet no value is computed from
    // it, so callers must handle an empty result.
    EXPECT_EQ(l.effLo(), 0);
    EXPECT_EQ(l.effHi(), 1);
    EXPECT_EQ(l.value(128), std::nullopt);
    EXPECT_EQ(l.midValue(), std::nullopt);
    EXPECT_EQ(l.scaleText(), "—");
    // Even a set onLost shows as a dash, since no parameter is there to say how to format it.
    l.onLost = 3;
    EXPECT_EQ(l.lostText(), "—");
}

TEST(CameraLink, LostTextIsHoldOrTheValue) {
    struct Case { const char* param; std::optional<double> onLost; const char* text; };
    const Case cases[] = {
        {"gain", std::nullopt, "hold"}, {"gain", 0.0, "0 dB"}, {"wb", 3200.0, "3200 K"},
        {"lift.r", 0.25, "0.250"}, {"ccgain.l", std::nullopt, "hold"},
    };
    for (const auto& c : cases) {
        CameraLink l = link(c.param);
        l.onLost = c.onLost;
        EXPECT_EQ(l.lostText(), c.text) << c.param;
    }
}
