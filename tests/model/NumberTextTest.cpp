// Numbers as text, independent of the locale.
#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

// Pins how numbers become text and which texts read back as numbers. Each table row runs through a
// pair of functions, so it shows where the two differ: 5.0 gives "5.0" from shortest but "5" from
// wholeOrShortest. Reading asks two separate questions, whether a text looks like a number and
// whether parsing accepts it; "nan" and "1e999" pass the first and fail the second. One test
// changes the process-wide C locale and puts it back at its end.
TEST(NumberText, ShortestRoundTripForms) {
    struct Case { double value; const char* text; const char* whole; };
    // The whole column changes form at the edge of a signed 64-bit integer: -9223372036854775808.0
    // fits and is written in digits, while 9223372036854775808.0 is one past the largest and keeps
    // its exponent. The text column changes earlier, between 1e15 and 1e16.
    const Case cases[] = {
        {5.0, "5.0", "5"},
        {-3.0, "-3.0", "-3"},
        {0.1, "0.1", "0.1"},
        {2.5, "2.5", "2.5"},
        {0.0, "0.0", "0"},
        {-0.0, "-0.0", "0"},
        {1e15, "1000000000000000.0", "1000000000000000"},
        {1e16, "1e+16", "10000000000000000"},
        {1e20, "1e+20", "1e+20"},
        {1.5e-7, "1.5e-07", "1.5e-07"},
        {0.0001, "0.0001", "0.0001"},
        {123.456, "123.456", "123.456"},
        {9223372036854775808.0, "9.223372036854776e+18", "9.223372036854776e+18"},
        {-9223372036854775808.0, "-9.223372036854776e+18", "-9223372036854775808"},
        {std::numeric_limits<double>::infinity(), "inf", "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
        {std::nan(""), "nan", "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText::shortest(c.value), c.text) << c.text;
        EXPECT_EQ(NumberText::wholeOrShortest(c.value), c.whole) << c.text;
    }
    // A float must be shortened as a float: 0.1f widened to double would need about 0.10000000149
    // to be told apart from 0.1.
    EXPECT_EQ(NumberText::shortest(0.1f), "0.1");
    EXPECT_EQ(NumberText::shortest(1.0f), "1.0");
    EXPECT_EQ(NumberText::shortest(-2.5f), "-2.5");
    EXPECT_EQ(NumberText::shortest(1e-10f), "1e-10");
    EXPECT_EQ(NumberText::integer(-42), "-42");
}

TEST(NumberText, DoesNotFollowTheProcessLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    std::string saved = old ? old : "C";
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        << "no locale with a decimal comma installed (scripts/deps.sh installs locales-all)";
    EXPECT_EQ(NumberText::shortest(2.5), "2.5");
    EXPECT_TRUE(NumberText::readsAsFloat32("2.5"));
    EXPECT_EQ(NumberText::parseFloat32("2.5"), 2.5f);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberText, TextsThatReadAsNumbers) {
    struct Case { const char* text; bool int32; bool float32; };
    const Case cases[] = {
        {"12", true, true}, {"-7", true, true}, {"+5", true, true}, {"0012", true, true},
        {"2147483647", true, true}, {"-2147483648", true, true}, {"2147483648", false, true},
        {"1.5", false, true}, {"1e3", false, true}, {"0x1p3", false, true}, {"nan", false, true},
        {"INF", false, true}, {"Infinity", false, true}, {"1e999", false, true}, {".5", false, true},
        {"go", false, false}, {"12a", false, false}, {"1.2.3", false, false}, {"+", false, false},
        {"", false, false}, {" 12", false, false}, {"\t1", false, false}, {"12 ", false, false},
        {"1,5", false, false}, {"--1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText::readsAsInt32(c.text), c.int32) << c.text;
        EXPECT_EQ(NumberText::readsAsFloat32(c.text), c.float32) << c.text;
    }
    // The explicit length keeps the zero byte in the view; a plain C string would end before it
    // and read as "1".
    EXPECT_FALSE(NumberText::readsAsFloat32(std::string_view("1\0", 2)));
    EXPECT_FALSE(NumberText::readsAsFloat32(std::string_view("\0" "1", 2)));
    // Turning text into a number refuses the values no file can hold.
    EXPECT_EQ(NumberText::parseFloat32("0.25"), 0.25f);
    EXPECT_EQ(NumberText::parseFloat32("nan"), std::nullopt);
    EXPECT_EQ(NumberText::parseFloat32("-inf"), std::nullopt);
    EXPECT_EQ(NumberText::parseFloat32("1e999"), std::nullopt);
    EXPECT_EQ(NumberText::parseInt64("-12"), -12);
    EXPECT_EQ(NumberText::parseInt64("9223372036854775808"), std::nullopt);
    // Stricter than readsAsInt32, which takes "+5" in the table above.
    EXPECT_EQ(NumberText::parseInt64("+5"), std::nullopt);
    EXPECT_EQ(NumberText::parseInt64(""), std::nullopt);
}
