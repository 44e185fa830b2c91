// OSC arguments: JSON form, display text, equality.
#include "model/JsonCodec.h"
#include "model/OSCArg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

TEST(OSCArg, ReadsEachCaseAndWritesItBack) {
    struct Case { const char* text; OSCArg arg; const char* written; };
    // The key picks the case, not the spelling of the number. 1e-50 is too small for a float and
    // reads as 0.0 without an error, while 1e39 is refused in the next test. The unknown key
    // "note" is ignored and is gone after writing. The lowest int32 is spelled as -2147483647 - 1
    // because 2147483648 does not fit an int before the minus is applied.
    const Case cases[] = {
        {R"({"int": {"_0": 5}})", OSCArg(std::int32_t{5}), R"({"int":{"_0":5}})"},
        {R"({"int": {"_0": -2147483648}})", OSCArg(std::int32_t{-2147483647 - 1}), R"({"int":{"_0":-2147483648}})"},
        {R"({"int": {"_0": 7.0}})", OSCArg(std::int32_t{7}), R"({"int":{"_0":7}})"},
        {R"({"float": {"_0": 0.5}})", OSCArg(0.5f), R"({"float":{"_0":0.5}})"},
        {R"({"float": {"_0": 0.1}})", OSCArg(0.1f), R"({"float":{"_0":0.1}})"},
        {R"({"float": {"_0": 3}})", OSCArg(3.0f), R"({"float":{"_0":3.0}})"},
        {R"({"float": {"_0": 1e-50}})", OSCArg(0.0f), R"({"float":{"_0":0.0}})"},
        {R"({"string": {"_0": "a/b"}})", OSCArg(std::string("a/b")), R"({"string":{"_0":"a\/b"}})"},
        {R"({"string": {"_0": "go"}, "note": 1})", OSCArg(std::string("go")), R"({"string":{"_0":"go"}})"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<OSCArg>(c.text);
        // Stops the test on a refusal, since the checks below dereference r.value.
        ASSERT_TRUE(r.ok()) << c.text << " " << r.error.description();
        EXPECT_EQ(*r.value, c.arg) << c.text;
        EXPECT_EQ(r.value->index(), c.arg.index()) << c.text;
        EXPECT_EQ(encodeText(*r.value, Style::compact).text, c.written);
    }
}

TEST(OSCArg, RefusesWhatDoesNotFitItsCase) {
    struct Case { const char* text; const char* path; const char* message; };
    // The path ends where reading failed: "int._0" for a bad value, "string" when the body of the
    // case is not an object, and empty when no single case can be chosen. Only known cases are
    // counted, so "double" alone counts as none and gives the same message as two cases at once. A
    // null value is treated like a missing one.
    const Case cases[] = {
        {R"({"int": {"_0": 4294967296}})", "int._0", "4294967296 is out of range (-2147483648 to 2147483647)"},
        {R"({"int": {"_0": 1.5}})", "int._0", "1.5 is not a whole number"},
        {R"({"int": {"_0": "5"}})", "int._0", "expected a whole number, found text"},
        {R"({"int": {}})", "int._0", "required value is missing"},
        {R"({"int": {"_0": null}})", "int._0", "required value is missing"},
        {R"({"float": {"_0": 1e39}})", "float._0", "1e+39 does not fit a 32-bit float"},
        {R"({"float": {"_0": true}})", "float._0", "expected a number, found true"},
        {R"({"string": {"_0": 5}})", "string._0", "expected text, found a number"},
        {R"({"string": "go"})", "string", "expected an object, found text"},
        {R"({"int": {"_0": 1}, "float": {"_0": 1}})", "", "Invalid number of keys found, expected one."},
        {R"({"double": {"_0": 1}})", "", "Invalid number of keys found, expected one."},
        {R"({})", "", "Invalid number of keys found, expected one."},
        {R"(5)", "", "expected an object, found a number"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<OSCArg>(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error.path, c.path) << c.text;
        EXPECT_EQ(r.error.message, c.message) << c.text;
    }
}

TEST(OSCArg, DisplayQuotesOnlyWhatWouldReadAsSomethingElse) {
    struct Case { OSCArg arg; const char* text; };
    const Case cases[] = {
        {OSCArg(std::int32_t{1}), "1"},
        {OSCArg(std::int32_t{-3}), "-3"},
        {OSCArg(1.0f), "1.0"},
        {OSCArg(0.25f), "0.25"},
        {OSCArg(-2.5f), "-2.5"},
        {OSCArg(0.1f), "0.1"},
        {OSCArg(1e20f), "1e+20"},
        {OSCArg(std::string("go")), "go"},
        {OSCArg(std::string("12a")), "12a"},
        {OSCArg(std::string("1.2.3")), "1.2.3"},
        {OSCArg(std::string("+")), "+"},
        {OSCArg(std::string("\t12")), "\t12"},
        {OSCArg(std::string("say \"hi\"")), R"("say \"hi\"")"},
        {OSCArg(std::string("a\"b")), R"("a\"b")"},
        {OSCArg(std::string("\"")), R"("\"")"},
        {OSCArg(std::string("C:\\show")), R"(C:\show)"},
        {OSCArg(std::string("C:\\my show\\")), R"("C:\\my show\\")"},
        {OSCArg(std::string("\\\"")), R"("\\\"")"},
        {OSCArg(std::string("12")), "\"12\""},
        {OSCArg(std::string("-7")), "\"-7\""},
        {OSCArg(std::string("+7")), "\"+7\""},
        {OSCArg(std::string("1.5")), "\"1.5\""},
        {OSCArg(std::string("1e3")), "\"1e3\""},
        {OSCArg(std::string("0x1A")), "\"0x1A\""},
        {OSCArg(std::string("nan")), "\"nan\""},
        {OSCArg(std::string("INF")), "\"INF\""},
        {OSCArg(std::string("infinity")), "\"infinity\""},
        {OSCArg(std::string("99999999999")), "\"99999999999\""},
        {OSCArg(std::string("")), "\"\""},
        {OSCArg(std::string("a b")), "\"a b\""},
        {OSCArg(std::string(" 12")), "\" 12\""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.arg.display(), c.text) << c.text;
}

TEST(OSCArg, EqualityIsCaseAndIeeeValue) {
    // The two zeros differ in their sign bit but compare equal, as IEEE floats do.
    EXPECT_EQ(OSCArg(0.0f), OSCArg(-0.0f));
    // NaN equals nothing, so an argument holding it differs even from its own copy.
    EXPECT_NE(OSCArg(std::nanf("")), OSCArg(std::nanf("")));
    EXPECT_NE(OSCArg(std::int32_t{1}), OSCArg(1.0f));
    EXPECT_NE(OSCArg(std::string("1")), OSCArg(std::int32_t{1}));
    EXPECT_EQ(OSCArg(std::int32_t{1}).typeTag(), 'i');
    EXPECT_EQ(OSCArg(1.0f).typeTag(), 'f');
    EXPECT_EQ(OSCArg(std::string()).typeTag(), 's');
}

TEST(OSCArg, NonFiniteFloatIsNeverWritten) {
    for (float f : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // The bad float comes second, so the error has to carry the right index, [1].
        auto w = encodeText(std::vector<OSCArg>{OSCArg(std::int32_t{1}), OSCArg(f)});
        EXPECT_FALSE(w.ok());
        // rfind with position 0 can match only at the start, which makes this a prefix test; the
        // words after "holds" are left open.
        EXPECT_EQ(w.error.rfind("[1].float._0 holds ", 0), 0u) << w.error;
    }
}
