/*
 * Checks how a sender's CID is read from its stored JSON form, and that settle() makes one once
 * and then keeps it. The first test covers which values read at all; the second goes through the
 * preferences store, including a damaged entry.
 */
#include "dmx/SacnCID.h"

#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST(SacnCID, OnlyAnArrayOfSixteenIntegersReads) {
    json sixteen = json::array();
    for (int i = 0; i < 16; ++i) sixteen.push_back(i);
    SacnCID::CID counted{};
    for (int i = 0; i < 16; ++i) counted[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(SacnCID::read(sixteen), counted);

    // Each integer keeps its low 8 bits, whatever its size or sign.
    json wide = sixteen;
    wide[0] = 256 + 7;
    wide[1] = -1;
    wide[2] = (std::int64_t{1} << 40) + 9;
    // Too large for a signed 64-bit integer, so the JSON library holds it as unsigned; it must
    // still read, as 5.
    wide[3] = std::uint64_t{0xFFFFFFFFFFFFFF05ULL};
    const auto read = SacnCID::read(wide);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[0], 7);
    EXPECT_EQ((*read)[1], 255);
    EXPECT_EQ((*read)[2], 9);
    EXPECT_EQ((*read)[3], 5);

    json fifteen = sixteen;
    fifteen.erase(15);
    json seventeen = sixteen;
    seventeen.push_back(1);
    json aFloat = sixteen;
    // A whole number, but stored as floating point, so the array is refused.
    aFloat[5] = 5.0;
    json aText = sixteen;
    aText[5] = "5";
    json aBool = sixteen;
    aBool[5] = true;
    for (const json& bad : {fifteen, seventeen, aFloat, aText, aBool, json("0102030405060708090a0b0c0d0e0f10"),
                            json::object(), json(nullptr)})
        EXPECT_FALSE(SacnCID::read(bad)) << bad.dump();
}

TEST(SacnCID, MadeOnceAndKept) {
    testsupport::TempHome home;
    platform::UserDefaults defaults(platform::UserDefaults::standardPath());
    const auto made = SacnCID::settle(defaults);
    EXPECT_EQ(SacnCID::settle(defaults), made);
    // A second store on the same path shows that the CID reached the file and not just the first
    // object's memory.
    platform::UserDefaults reread(platform::UserDefaults::standardPath());
    EXPECT_EQ(SacnCID::settle(reread), made);
    const auto stored = reread.value(SacnCID::key);
    ASSERT_TRUE(stored && stored->is_array() && stored->size() == 16);
    for (const auto& v : *stored) EXPECT_TRUE(v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 255);

    // A value that does not read is replaced, and the new one stored.
    defaults.setValue(SacnCID::key, json::array({1, 2, 3}));
    const auto fresh = SacnCID::settle(defaults);
    EXPECT_NE(fresh, made);
    EXPECT_EQ(SacnCID::read(*defaults.value(SacnCID::key)), fresh);
    // Two calls must differ, or separate installations could share a CID.
    EXPECT_NE(SacnCID::make(), SacnCID::make());
}
