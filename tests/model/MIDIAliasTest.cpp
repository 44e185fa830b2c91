// MIDI aliases: JSON form, defaults of the lenient reader, effective MSC
// send address and hearing.
#include "model/JsonCodec.h"
#include "model/MIDIAlias.h"

#include <gtest/gtest.h>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

// The two keys in the expected text are the ones the writer emits even at their default values;
// the optional fields are left out entirely when unset.
TEST(MIDIAlias, EmptyObjectReadsAsDefaultsAndWritesOnlyTheRequiredKeys) {
    auto r = decodeText<MIDIAlias>("{}");
    ASSERT_TRUE(r.ok()) << r.error.description();
    EXPECT_EQ(*r.value, MIDIAlias{});
    EXPECT_EQ(r.value->effProgramOffset(), 0);
    EXPECT_EQ(encodeText(*r.value, Style::compact).text, R"({"name":"","pcBase1":false})");

    // An unknown key ("colour") and a null for an optional field are both tolerated on reading,
    // and neither leaves a trace when the alias is written again.
    auto named = decodeText<MIDIAlias>(R"({"name": "Desk", "colour": "red", "mscTxFormat": null})");
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(named.value->name, "Desk");
    // Neither receive list is set here, and an unset list lets everything through.
    EXPECT_TRUE(named.value->hearsMSC(127, 1));
    EXPECT_TRUE(named.value->hearsMSC(0, 0x7F));
    EXPECT_EQ(named.value->effMSCTxDeviceID(std::nullopt), std::nullopt);
    // The argument is the fallback for an alias without a device ID of its own, so 9 comes back as
    // 9 and an absent fallback stays absent.
    EXPECT_EQ(named.value->effMSCTxDeviceID(9), 9);
    EXPECT_EQ(named.value->effMSCTxFormat(0), 0);  // the show's own format, unclamped here
    EXPECT_EQ(encodeText(*named.value, Style::compact).text, R"({"name":"Desk","pcBase1":false})");
}

TEST(MIDIAlias, EveryFieldRoundTrips) {
    // Keys are sorted and the slash is escaped just as the encoder writes them, because the last
    // check compares the text byte for byte.
    const char* text = R"({"defaultChannel":10,"mscRxDeviceIDs":[1,5,127],"mscRxFormats":[],)"
                       R"("mscTxDeviceID":3,"mscTxFormat":16,"name":"Sound\/FOH","pcBase1":true})";
    auto r = decodeText<MIDIAlias>(text);
    ASSERT_TRUE(r.ok()) << r.error.description();
    MIDIAlias want{"Sound/FOH", true, 10, MSCAddress::IDList{1, 5, 127}, MSCAddress::IDList{}, 3, 16};
    EXPECT_EQ(*r.value, want);
    EXPECT_EQ(r.value->effProgramOffset(), 1);
    // An empty format list is kept: it means "hears no MSC", not "any".
    EXPECT_EQ(encodeText(*r.value, Style::compact).text, text);
}

TEST(MIDIAlias, WrongTypesFailTheRead) {
    struct Case { const char* text; const char* path; };
    const Case cases[] = {
        {R"({"name": 5})", "name"},
        {R"({"pcBase1": 1})", "pcBase1"},
        {R"({"defaultChannel": 1.5})", "defaultChannel"},
        {R"({"mscRxDeviceIDs": 5})", "mscRxDeviceIDs"},
        {R"({"mscRxFormats": [1, "2"]})", "mscRxFormats[1]"},
        {R"({"mscTxDeviceID": "5"})", "mscTxDeviceID"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<MIDIAlias>(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        // The path leads to the exact value that failed, with a zero-based index for list
        // elements: in [1, "2"] the text element is mscRxFormats[1].
        EXPECT_EQ(r.error.path, c.path) << c.text;
    }
}

// The two lower bounds differ: a device of -3 becomes 0, while a format of 0 or -5 becomes 1. Both
// stop at 127 above.
TEST(MIDIAlias, SendAddressIsClampedDeviceToZeroFormatToOne) {
    struct Case { std::optional<std::int64_t> device; std::optional<std::int64_t> format; int wantDevice; int wantFormat; };
    const Case cases[] = {
        {200, 200, 127, 127},
        {-3, 0, 0, 1},
        {0, -5, 0, 1},
        {127, 1, 127, 1},
        {5, 0x10, 5, 0x10},
    };
    for (const auto& c : cases) {
        MIDIAlias a{.name = "Desk", .mscTxDeviceID = c.device, .mscTxFormat = c.format};
        EXPECT_EQ(a.effMSCTxDeviceID(40), c.wantDevice);
        // The result is the same with a fallback of 40 and with none, so the alias's own ID takes
        // precedence.
        EXPECT_EQ(a.effMSCTxDeviceID(std::nullopt), c.wantDevice);
        EXPECT_EQ(a.effMSCTxFormat(0), c.wantFormat);
    }
}

TEST(MIDIAlias, HearsOnlyTheListedDeviceIDsAndFormats) {
    MIDIAlias a{.name = "Desk", .mscRxDeviceIDs = MSCAddress::IDList{1, 2}, .mscRxFormats = MSCAddress::IDList{1}};
    EXPECT_TRUE(a.hearsMSC(1, 1));
    EXPECT_FALSE(a.hearsMSC(127, 1));  // all-call is heard only when listed
    // The device ID 2 is listed, so it is the format that fails: 0x7F gets no special treatment
    // against a list holding only 1.
    EXPECT_FALSE(a.hearsMSC(2, 0x7F));

    // An empty device list silences the alias, although its formats are left unset and would let
    // anything through.
    MIDIAlias deaf{.name = "Deaf", .mscRxDeviceIDs = MSCAddress::IDList{}};
    EXPECT_FALSE(deaf.hearsMSC(1, 1));
    EXPECT_FALSE(deaf.hearsMSC(127, 0x7F));
}
