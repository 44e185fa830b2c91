// What the alias fields and the destination cells store of a typed text:
// universes held to what their network numbers, channels to 1-16, MSC device
// IDs as digits 0-127 or lists of them, destination ports 1-65535 and hosts
// without stray blanks.
#include "ui/settings/AliasEditUI.h"

#include <gtest/gtest.h>

namespace {

// Two outcomes are kept apart. Text that reads whole as an integer is pulled to the nearest end of
// its network's range, 1 to 63999 on sACN and 0 to 32767 on Art-Net; other text gives an empty
// optional. So "-5" on artnet becomes 0, while " 5" gives nothing, because blanks are not trimmed
// here.
TEST(AliasEditUI, UniversesAreHeldToWhatTheirNetworkNumbers) {
    struct Case {
        const char* typed;
        const char* net;
        // An optional, since 0 is a real Art-Net universe and could not also stand for unreadable
        // text.
        std::optional<std::int64_t> universe;
    };
    const Case cases[] = {
        {"0", "sacn", 1},
        {"64000", "sacn", 63999},
        {"63999", "sacn", 63999},
        {"+7", "sacn", 7},
        {"abc", "sacn", {}},
        {"", "sacn", {}},
        {" 5", "sacn", {}},
        {"5.0", "sacn", {}},
        {"-5", "artnet", 0},
        {"40000", "artnet", 32767},
        // The word as the sender reads it: "SACN" is sACN, any word but
        // "sacn" runs as Art-Net.
        {"0", "SACN", 1},
        {"-5", "e131", 0},
        {"40000", "", 32767},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AliasEditUI::universe(c.typed, c.net), c.universe) << '"' << c.typed << "\" on " << c.net;
}

// Out of range clamps and unreadable unsets: "17" becomes 16 and "-3" becomes 1, but " 4" leaves
// the channel without a value.
TEST(AliasEditUI, ChannelsAreHeldTo1To16AndAnythingElseUnsetsThem) {
    struct Case {
        const char* typed;
        std::optional<std::int64_t> channel;
    };
    const Case cases[] = {{"0", 1}, {"-3", 1}, {"17", 16}, {"16", 16}, {"+4", 4}, {"x", {}}, {"", {}}, {" 4", {}}};
    for (const auto& c : cases) EXPECT_EQ(AliasEditUI::channel(c.typed), c.channel) << '"' << c.typed << '"';
}

// Device IDs are refused where channels would be clamped: "128" yields a fault, not 127. Sending
// takes one ID, hearing takes a list.
TEST(AliasEditUI, TheMSCDeviceIDsSentAndHeard) {
    struct TxCase {
        const char* typed;
        std::optional<std::int64_t> id;
        std::optional<std::string> fault;
    };
    // Blanks around the ID are trimmed first, so the fault for " -1 " quotes "-1". A sign is
    // refused even on a number in range, as "+5" shows. The twenty-digit entry exceeds 64 bits and
    // has to end in the same fault instead of wrapping into range.
    const TxCase tx[] = {
        {"", {}, {}},
        {"127", 127, {}},
        {"007", 7, {}},
        {" 5 ", 5, {}},
        {"\t0", 0, {}},
        {"128", {}, "\u201C128\u201D is not an MSC device ID — use 0–127, or empty for the show-wide one"},
        {"+5", {}, "\u201C+5\u201D is not an MSC device ID — use 0–127, or empty for the show-wide one"},
        {" -1 ", {}, "\u201C-1\u201D is not an MSC device ID — use 0–127, or empty for the show-wide one"},
        {"99999999999999999999",
         {},
         "\u201C99999999999999999999\u201D is not an MSC device ID — use 0–127, or empty for the show-wide one"},
    };
    for (const auto& c : tx) {
        const auto got = AliasEditUI::txDeviceID(c.typed);
        EXPECT_EQ(got.fault, c.fault) << '"' << c.typed << '"';
        // The value is compared only where no fault is expected, so a refused edit is free to hold
        // anything there.
        if (!c.fault) EXPECT_EQ(got.value, c.id) << '"' << c.typed << '"';
    }

    // A range is stored as its single IDs, 112-114 becoming 112, 113, 114, and idsText folds
    // neighbours back into a range when it writes the list.
    const auto heard = AliasEditUI::rxDeviceIDs("1,3,112-114");
    EXPECT_FALSE(heard.refused());
    EXPECT_EQ(heard.value, (MSCAddress::IDList{1, 3, 112, 113, 114}));
    EXPECT_EQ(MSCAddress::idsText(heard.value), "1, 3, 112-114");
    // Empty text is accepted and gives nullopt, which is distinct from a list with no IDs in it.
    const auto any = AliasEditUI::rxDeviceIDs("");
    EXPECT_FALSE(any.refused());
    EXPECT_EQ(any.value, std::nullopt);
    const auto wrong = AliasEditUI::rxDeviceIDs("200");
    ASSERT_TRUE(wrong.refused());
    // The expected text comes from the parser itself, so this holds that its message is passed on
    // unchanged, whatever its wording.
    EXPECT_EQ(*wrong.fault, MSCAddress::parseIDs("200").error->message());
}

TEST(AliasEditUI, DestinationPortsAre1To65535AndHostsLoseTheirBlanks) {
    struct Case {
        const char* typed;
        std::optional<std::uint16_t> port;
    };
    const Case cases[] = {{"9000", 9000}, {"65535", 65535}, {"1", 1},    {"0", {}},   {"-0", {}},
                          {"99999", {}},  {"", {}},         {" 80", {}}, {"80x", {}}, {"-80", {}}};
    // The fault names the destination and the port it keeps, so both are set to recognisable
    // values.
    const OSCDestination lights{.name = "Lights", .host = "127.0.0.2", .port = 53000};
    for (const auto& c : cases) {
        const auto edit = AliasEditUI::destinationPort(lights, c.typed);
        EXPECT_EQ(edit.value, c.port) << '"' << c.typed << '"';
        // Only an empty cell, which changes nothing, or a port goes unsaid.
        const bool said = !c.port && *c.typed != 0;
        // The second half tests the first character for the terminator, which makes "" the one
        // portless entry expected to pass without a fault.
        ASSERT_EQ(edit.refused(), said) << '"' << c.typed << '"';
        if (said)
            EXPECT_EQ(*edit.fault, std::string("\u201c") + c.typed +
                                       "\u201d is not a UDP port \u2014 use 1\u201365535. Lights stays on port 53000.");
    }
    // Without a name the sentence falls back to "The destination", and the port it reports is
    // still the stored one, 9000.
    const auto unnamed = AliasEditUI::destinationPort(OSCDestination{.port = 9000}, "70000");
    EXPECT_EQ(unnamed.fault,
              "\u201c70000\u201d is not a UDP port \u2014 use 1\u201365535. The destination stays on port 9000.");
    // Spaces and tabs go from both ends; a text of blanks alone ends as an empty string.
    EXPECT_EQ(AliasEditUI::destinationHost("  127.0.0.2\t "), "127.0.0.2");
    EXPECT_EQ(AliasEditUI::destinationHost("desk.local"), "desk.local");
    EXPECT_EQ(AliasEditUI::destinationHost("   "), "");
}

}  // namespace
