// GPIO box definitions: effective values, channel settings, the Monitor
// flags and the migration of the old box-level Monitor flag.
#include "model/GPIOBoxDef.h"
#include "model/JsonCodec.h"
#include "model/MACFollowing.h"

#include <gtest/gtest.h>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

namespace {

// These tests parse small JSON texts into box definitions and check the stored fields, the
// effective values derived from them, and the text written back. Stored counts may be unset or out
// of range, so channel totals and debounce lists follow the effective counts instead. The old
// box-level flag becomes per-channel flags during decoding, so the tests need no separate
// migration call. Switching the flags off again also trims channel entries that no longer hold
// anything.
GPIOBoxDef box(const char* text) {
    auto r = decodeText<GPIOBoxDef>(text);
    EXPECT_TRUE(r.ok()) << text << " " << r.error.description();
    // The failure is already recorded when this fallback is used; the default box lets the test
    // carry on without touching an empty optional.
    return r.value.value_or(GPIOBoxDef{});
}

std::string compact(const GPIOBoxDef& b) {
    auto w = encodeText(b, Style::compact);
    EXPECT_TRUE(w.ok()) << w.error;
    return w.text;
}

// Entries with nothing but the flag set, which is what padding produces for channels that had no
// entry.
std::vector<GPIOChannel> monitored(std::size_t n) {
    return std::vector<GPIOChannel>(n, GPIOChannel{.onMonitor = true});
}

} // namespace

TEST(GPIOBoxDef, EmptyObjectIsAnEightByEightWaveshareBox) {
    GPIOBoxDef b = box("{}");
    EXPECT_EQ(b, GPIOBoxDef{});
    EXPECT_EQ(b.effInputs(), 8);
    EXPECT_EQ(b.effRelays(), 8);
    EXPECT_EQ(b.channelCount(), 16);
    EXPECT_EQ(b.effUnit(), 1);
    EXPECT_EQ(b.effPollMs(), 25);
    EXPECT_FALSE(b.isStandard());
    EXPECT_FALSE(isSuspended(b));
    // One debounce per effective input, 20 ms where the channel sets none.
    EXPECT_EQ(b.inputDebounces(), std::vector<std::int64_t>(8, 20));
    EXPECT_EQ(b.monitoredCount(), 0);
    EXPECT_FALSE(b.showsOnMonitor());
    // The effective defaults are computed on reading and never stored, so an untouched box writes
    // just its two text fields.
    EXPECT_EQ(compact(b), R"({"host":"","name":""})");
}

TEST(GPIOBoxDef, RoundTripsEveryStoredKey) {
    // In this raw string \t is a JSON escape for a tab. The name keeps its space and tab in
    // storage, and the leading {} stays because an entry's position decides its channel number.
    const char* text = R"({"name":"Door box","host":"10.0.0.9:502","unit":3,"profile":"standard","inputs":4,)"
                       R"("relays":2,"pollMs":50,"suspended":true,)"
                       R"("inputChannels":[{},{"name":" Door\t","debounceMs":40,"onMonitor":true}],)"
                       R"("relayChannels":[{"name":"Lamp","contact":"nc"}],"junk":1})";
    GPIOBoxDef b = box(text);
    EXPECT_TRUE(b.isStandard());
    EXPECT_TRUE(isSuspended(b));
    std::string written = compact(b);
    EXPECT_EQ(written, R"({"host":"10.0.0.9:502","inputChannels":[{},{"debounceMs":40,"name":" Door\t",)"
                       R"("onMonitor":true}],"inputs":4,"name":"Door box","pollMs":50,"profile":"standard",)"
                       R"("relayChannels":[{"contact":"nc","name":"Lamp"}],"relays":2,"suspended":true,"unit":3})");
    EXPECT_EQ(box(written.c_str()), b);

    auto bad = decodeText<GPIOBoxDef>(R"({"inputChannels":[{"debounceMs":"5"}]})");
    ASSERT_FALSE(bad.ok());
    // Error paths count array entries from zero, whereas channel numbers start at one.
    EXPECT_EQ(bad.error.path, "inputChannels[0].debounceMs");
    EXPECT_FALSE(decodeText<GPIOBoxDef>(R"({"unit":1.5})").ok());
    EXPECT_FALSE(decodeText<GPIOBoxDef>(R"({"inputChannels":{}})").ok());
}

TEST(GPIOBoxDef, EffectiveValuesKeepTheirBounds) {
    // Unit is held to 0..255, the counts to 1..2000, and polling to at least 10 ms. Unit 0 is a
    // real value and does not fall back to 1, while inputs 0 and relays -3 both become 1 and 2001
    // becomes 2000.
    struct Case { const char* text; std::int64_t unit, inputs, relays, pollMs; };
    const Case cases[] = {
        {R"({"unit":300})", 255, 8, 8, 25},
        {R"({"unit":-4})", 0, 8, 8, 25},
        {R"({"unit":0,"pollMs":5})", 0, 8, 8, 10},
        {R"({"pollMs":10})", 1, 8, 8, 10},
        {R"({"pollMs":1000})", 1, 8, 8, 1000},
        {R"({"inputs":0,"relays":-3})", 1, 1, 1, 25},
        {R"({"inputs":2000,"relays":2001})", 1, 2000, 2000, 25},
        {R"({"inputs":9223372036854775807,"relays":16})", 1, 2000, 16, 25},
    };
    for (const auto& c : cases) {
        GPIOBoxDef b = box(c.text);
        EXPECT_EQ(b.effUnit(), c.unit) << c.text;
        EXPECT_EQ(b.effInputs(), c.inputs) << c.text;
        EXPECT_EQ(b.effRelays(), c.relays) << c.text;
        EXPECT_EQ(b.effPollMs(), c.pollMs) << c.text;
        // The list is sized by the effective count, so even the largest 64-bit input count yields
        // 2000 entries.
        EXPECT_EQ(static_cast<std::int64_t>(b.inputDebounces().size()), c.inputs) << c.text;
    }
    // The profile must match exactly: capitals, a trailing space or an empty text all give a
    // non-standard box.
    for (auto profile : {"Standard", "waveshare", "standard ", ""}) {
        EXPECT_FALSE(GPIOBoxDef{.profile = profile}.isStandard()) << profile;
    }
    // The stored counts stay as written; only the effective values are bounded.
    EXPECT_EQ(compact(box(R"({"inputs":5000})")), R"({"host":"","inputs":5000,"name":""})");
}

TEST(GPIOBoxDef, ChannelSettings) {
    GPIOBoxDef b = box(R"({"inputChannels":[{"name":"  "},{"debounceMs":-5,"name":"Door"},{"debounceMs":0}],)"
                       R"("relayChannels":[{"contact":"NC"},{"contact":"no","name":"\tFan "},{"contact":"Nc"},)"
                       R"({"contact":"ncx"},{},{},{},{"name":"Eighth"},{"name":"Ninth"}]})");
    // Channel 1 is array entry 0. Its name is only spaces, which trims to nothing and counts as no
    // name. Channel 0 and channel 4, past the three entries, have none either.
    EXPECT_EQ(b.inputName(1), std::nullopt);
    EXPECT_EQ(b.inputName(2), "Door");
    EXPECT_EQ(b.inputName(0), std::nullopt);
    EXPECT_EQ(b.inputName(4), std::nullopt);
    EXPECT_EQ(b.relayName(2), "Fan");
    EXPECT_EQ(b.relayName(8), "Eighth");
    EXPECT_EQ(b.relayName(9), "Ninth");  // an extra entry still names itself
    EXPECT_EQ(b.relayName(10), std::nullopt);
    EXPECT_EQ(b.relayName(-1), std::nullopt);

    // The contact is compared without regard to case, so "NC" and "Nc" match, but the whole text
    // must fit: "ncx" does not.
    const bool nc[] = {true, false, true, false, false};
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(b.relayIsNC(r), nc[r - 1]) << r;
    EXPECT_FALSE(b.relayIsNC(0));
    EXPECT_FALSE(b.relayIsNC(100));

    // Channel 1 has an entry without a debounce and gets 20, -5 is raised to 0, a stored 0 stays
    // 0, and channel 4 has no entry and gets 20.
    EXPECT_EQ(b.inputDebounceMs(1), 20);
    EXPECT_EQ(b.inputDebounceMs(2), 0);
    EXPECT_EQ(b.inputDebounceMs(3), 0);
    EXPECT_EQ(b.inputDebounceMs(4), 20);
    EXPECT_EQ(b.inputDebounces(), (std::vector<std::int64_t>{20, 0, 0, 20, 20, 20, 20, 20}));
    EXPECT_EQ(box(R"({"inputChannels":[{},{}]})").inputDebounceMs(3), 20);

    EXPECT_EQ(GPIOBoxDef::label(3, "Door"), "3 · Door");
    EXPECT_EQ(GPIOBoxDef::label(3, std::nullopt), "3");
    EXPECT_EQ(GPIOChannel{}.label(), std::nullopt);
    EXPECT_TRUE(GPIOChannel{}.isBlank());
    // An explicit false still counts as a setting, so blank means unset rather than off.
    EXPECT_FALSE(GPIOChannel{.onMonitor = false}.isBlank());
}

TEST(GPIOBoxDef, OldBoxLevelMonitorFlagMovesToEveryChannel) {
    GPIOBoxDef b = box(R"({"inputs":4,"onMonitor":true})");
    EXPECT_EQ(b.onMonitor, std::nullopt);
    EXPECT_EQ(b.inputChannels, monitored(4));
    EXPECT_EQ(b.relayChannels, monitored(8));
    // Four stored inputs plus the eight relays assumed when the count is unset.
    EXPECT_EQ(b.monitoredCount(), 12);
    EXPECT_TRUE(b.showsOnMonitor());
    EXPECT_FALSE(nlohmann::json::parse(compact(b)).contains("onMonitor"));
    // The written text no longer carries the old flag, so reading it again gives the same box.
    EXPECT_EQ(box(compact(b).c_str()), b);

    // Extra entries past the count take the flag too but are not counted.
    GPIOBoxDef extra = box(R"({"inputs":1,"relays":1,"onMonitor":true,"inputChannels":[{},{"name":"x"}]})");
    EXPECT_EQ(extra.inputChannels,
              (std::vector<GPIOChannel>{{.onMonitor = true}, {.name = "x", .onMonitor = true}}));
    // Two input entries carry the flag but one input is in effect; with the single padded relay
    // that makes 1 + 1 = 2.
    EXPECT_EQ(extra.monitoredCount(), 2);

    // A false or absent old flag changes nothing and is dropped as well.
    GPIOBoxDef off = box(R"({"onMonitor":false,"inputChannels":[{"onMonitor":true}]})");
    EXPECT_EQ(off.onMonitor, std::nullopt);
    EXPECT_EQ(off.inputChannels, monitored(1));
    EXPECT_EQ(compact(off), R"({"host":"","inputChannels":[{"onMonitor":true}],"name":""})");

    // A huge count pads no further than the client's bound.
    GPIOBoxDef huge = box(R"({"inputs":9223372036854775807,"relays":1,"onMonitor":true})");
    ASSERT_TRUE(huge.inputChannels);
    EXPECT_EQ(huge.inputChannels->size(), 2000u);
    // 2000 bounded inputs plus one relay.
    EXPECT_EQ(huge.monitoredCount(), 2001);
}

TEST(GPIOBoxDef, SwitchingTheMonitorOffNeverWritesFalse) {
    GPIOBoxDef b = box(R"({"inputs":4,"onMonitor":true})");
    b.setAllOnMonitor(false);
    // These entries held nothing but the flag. Once cleared they are all blank, the lists shrink
    // to nothing, and the optionals are reset so that no empty array is written.
    EXPECT_EQ(b.inputChannels, std::nullopt);
    EXPECT_EQ(b.relayChannels, std::nullopt);
    EXPECT_EQ(compact(b), R"({"host":"","inputs":4,"name":""})");

    GPIOBoxDef named = box(R"({"inputChannels":[{},{"name":"Door"},{}],"relayChannels":[{"onMonitor":true}]})");
    named.setAllOnMonitor(true);
    // Both lists are first padded to eight entries, which gives 8 + 8 = 16.
    EXPECT_EQ(named.monitoredCount(), 16);
    named.setAllOnMonitor(false);
    // The blank first entry must stay, or "Door" would move from input 2 to input 1.
    EXPECT_EQ(named.inputChannels, (std::vector<GPIOChannel>{{}, {.name = "Door"}}));
    EXPECT_EQ(named.relayChannels, std::nullopt);
    std::string written = compact(named);
    EXPECT_EQ(written.find("false"), std::string::npos) << written;
    EXPECT_EQ(written, R"({"host":"","inputChannels":[{},{"name":"Door"}],"name":""})");

    // Blank entries in the middle stay: only the trailing ones go.
    GPIOBoxDef gaps = box(R"({"relays":2,"relayChannels":[{},{},{"contact":"nc"},{}]})");
    gaps.setAllOnMonitor(false);
    // The fourth entry is trimmed; the third has a contact, so it and the two blanks that hold its
    // position remain.
    EXPECT_EQ(gaps.relayChannels, (std::vector<GPIOChannel>{{}, {}, {.contact = "nc"}}));
    EXPECT_EQ(gaps.relayOnMonitor(3), false);
    gaps.setAllOnMonitor(true);
    // Relay 3 takes the flag although only two relays are in effect, so the total below counts
    // eight inputs and two relays.
    EXPECT_TRUE(gaps.relayOnMonitor(3));
    EXPECT_EQ(gaps.monitoredCount(), 8 + 2);
}

// A box can be suspended like a network device but is never followed by MAC.
static_assert(Suspendable<GPIOBoxDef> && !MACFollowing<GPIOBoxDef>);
