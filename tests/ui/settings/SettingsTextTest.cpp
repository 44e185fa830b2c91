// How the Settings tab reads typed numbers: signs, digits only where an ID
// is meant, finite numbers only, usable ports, trims of spaces and tabs
// alone; and the same texts read alike under a locale with a decimal comma.
#include "ui/settings/SettingsFrame.h"
#include "ui/settings/SettingsText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace {

TEST(SettingsText, WholeNumbersTakeOneOptionalSignAndDigitsOnly) {
    struct Case {
        const char* text;
        // An empty optional means the text is refused, which keeps a refusal distinct from a value
        // of 0.
        std::optional<std::int64_t> whole, digits;
    };
    // The sign is what separates the two readers: "+5" is 5 as a whole number but refused as
    // digits. The largest 64-bit value reads, and one more is refused, neither wrapped nor
    // clamped.
    const Case cases[] = {
        {"5", 5, 5},
        {"+5", 5, std::nullopt},
        {"-5", -5, std::nullopt},
        {"007", 7, 7},
        {"+-5", {}, {}},
        {"-+5", {}, {}},
        {"++5", {}, {}},
        {"+", {}, {}},
        {"-", {}, {}},
        {"", {}, {}},
        {" 5", {}, {}},
        {"5 ", {}, {}},
        {"5a", {}, {}},
        {"5.0", {}, {}},
        {"1e3", {}, {}},
        {"0x10", {}, {}},
        {"9223372036854775807", 9223372036854775807LL, 9223372036854775807LL},
        {"9223372036854775808", {}, {}},
        {"\xd9\xa5", {}, {}},  // an Arabic-Indic five
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsText::wholeNumber(c.text), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(SettingsText::digits(c.text), c.digits) << '"' << c.text << '"';
    }
}

TEST(SettingsText, NumbersAreFiniteDecimals) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // An exponent is allowed here, so "1e1" is 10, but "1e400" lies beyond the range of a double
    // and must be refused, not read as infinity.
    const Case cases[] = {
        {"2.5", 2.5}, {"+2.5", 2.5}, {"-0.5", -0.5}, {".5", 0.5},      {"1e1", 10},   {"10", 10},
        {"inf", {}},  {"-inf", {}},  {"nan", {}},    {"infinity", {}}, {"1e400", {}}, {"2,5", {}},
        {"", {}},     {"+", {}},     {"+-1", {}},    {" 1", {}},       {"1 ", {}},    {"1s", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsText::number(c.text), c.value) << '"' << c.text << '"';
}

TEST(SettingsText, PortsAreOneTo65535AndTrimsTakeOnlySpacesAndTabs) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> port;
    };
    // Cut to 16 bits, 65536 would become 0 and 70000 would become 4464, so the range has to be
    // checked on the wider value.
    const Case cases[] = {{"1", 1},      {"65535", 65535}, {"+57131", 57131}, {"0", {}},   {"-1", {}},
                          {"65536", {}}, {"70000", {}},    {"", {}},          {" 80", {}}, {"80x", {}}};
    for (const auto& c : cases) EXPECT_EQ(SettingsText::port(c.text), c.port) << '"' << c.text << '"';
    EXPECT_EQ(SettingsText::trimmed(" \t5 \t"), "5");
    EXPECT_EQ(SettingsText::trimmed("\n5\n"), "\n5\n");
    // Blank input trims to the empty text, which the number readers refuse.
    EXPECT_EQ(SettingsText::trimmed("   "), "");
}

TEST(SettingsText, ReadsAndShowsAlikeUnderADecimalComma) {
    // Copied into a string because a later setlocale call may overwrite the text its pointer
    // refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr) ? std::setlocale(LC_ALL, nullptr) : "C";
    // Stopping here needs no restore, since a failed setlocale leaves the locale unchanged.
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8")) << "de_DE.UTF-8 is not installed (locales-all)";
    EXPECT_EQ(SettingsText::number("2.5"), 2.5);
    EXPECT_EQ(SettingsText::number("2,5"), std::nullopt);
    EXPECT_EQ(SettingsFrame::trimNumber(2.5), "2.5");
    EXPECT_EQ(SettingsFrame::trimNumber(0.1), "0.1");
    // The locale belongs to the whole process, so later tests would inherit it; the checks above
    // use EXPECT, which carries on to this line after a failure.
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
