// Property: any model value written and read back is equal to itself, and
// written again gives the same bytes.
#include "ModelGenerator.h"
#include "model/JsonCodec.h"

#include <gtest/gtest.h>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace round_trip_test {

namespace {

template <class T>
void expectRoundTrip(const T& value, std::uint64_t seed, jsonio::Style style) {
    auto first = jsonio::encodeText(value, style);
    ASSERT_TRUE(first.ok()) << "seed " << seed << ": " << first.error;
    auto back = jsonio::decodeText<T>(first.text);
    ASSERT_TRUE(back.ok()) << "seed " << seed << ": " << back.error.description() << "\n" << first.text;
    EXPECT_TRUE(*back.value == value) << "seed " << seed << "\n" << first.text;
    auto second = jsonio::encodeText(*back.value, style);
    EXPECT_EQ(second.text, first.text) << "seed " << seed;
}

} // namespace

TEST(RoundTrip, RandomArgumentsTriggersActionsAndEntries) {
    for (std::uint64_t seed = 1; seed <= 1500; ++seed) {
        ModelGenerator g(seed);
        auto style = seed % 2 ? jsonio::Style::pretty : jsonio::Style::compact;
        expectRoundTrip(g.arg(), seed, style);
        expectRoundTrip(g.trig(), seed, style);
        expectRoundTrip(g.act(), seed, style);
        std::vector<CueEntry> entries;
        for (std::size_t n = g.pick(4); n > 0; --n) entries.push_back(g.entry());
        expectRoundTrip(entries, seed, style);
        if (HasFatalFailure()) return;
    }
}

TEST(RoundTrip, WrittenTextNeverHoldsNullOrARawSolidus) {
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        ModelGenerator g(seed);
        auto w = jsonio::encodeText(g.entry());
        ASSERT_TRUE(w.ok());
        // Every "/" is escaped, and no key is written as null.
        for (std::size_t i = w.text.find('/'); i != std::string::npos; i = w.text.find('/', i + 1))
            EXPECT_EQ(w.text[i - 1], '\\') << "seed " << seed;
        EXPECT_EQ(w.text.find(" : null"), std::string::npos) << "seed " << seed;
    }
}

}  // namespace round_trip_test
