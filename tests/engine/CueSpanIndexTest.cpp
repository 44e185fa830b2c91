// Finding the MSC ranges that hold a cue number: the same ranges as the
// plain comparison lo <= number <= hi of every range, whatever the bounds.
#include "engine/CueSpanIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace cue_span_index_test {

// Compares CueSpanIndex with a plain scan over the same bounds. Each range is added under its
// position in a vector, found asks the index which positions hold a value, and holding works out
// the same answer by comparing every range. One test uses a fixed table of awkward bounds, the
// other random spans with lookups between the additions. Both lists must be in ascending order for
// the comparison to mean anything.
constexpr double endless = std::numeric_limits<double>::infinity();
// Comparisons with NaN are false, so a range with such a bound holds nothing and a NaN value lies
// in no range.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct Bounds {
    double lo;
    double hi;
};

// Sorting makes the result independent of the order in which the index reports. Duplicates are
// kept, so a position reported twice fails the comparison.
std::vector<CueSpanIndex::Position> found(const CueSpanIndex& index, double value) {
    std::vector<CueSpanIndex::Position> out;
    index.containing(value, out);
    std::sort(out.begin(), out.end());
    return out;
}

// The positions come out ascending because the scan runs upward, so they need no sorting. The
// condition is also false for reversed and NaN bounds, without a special case.
std::vector<CueSpanIndex::Position> holding(const std::vector<Bounds>& all, double value) {
    std::vector<CueSpanIndex::Position> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].lo <= value && value <= all[i].hi) out.push_back(static_cast<CueSpanIndex::Position>(i));
    }
    return out;
}

}  // namespace cue_span_index_test

TEST(CueSpanIndex, BoundsAsWritten) {
    using namespace cue_span_index_test;
    const std::vector<Bounds> all = {{1, 10},         {10, 1},         {5, 5},      {-endless, 0}, {0, endless},
                                     {notANumber, 3}, {2, notANumber}, {-0.0, 0.0}, {2.5, 2.5},    {1e300, endless}};
    CueSpanIndex index;
    for (std::size_t i = 0; i < all.size(); ++i)
        index.add(all[i].lo, all[i].hi, static_cast<CueSpanIndex::Position>(i));
    using P = std::vector<CueSpanIndex::Position>;
    struct Case {
        double value;
        P positions;
    };
    // Positions refer to the list above. For 0 they are 3 (-endless..0), 4 (0..endless) and 7
    // (-0.0..0.0); -0.0 gives the same three because the two zeros compare equal.
    for (const Case& c : std::vector<Case>{{1, {0, 4}},
                                           {10, {0, 4}},  // both bounds included; 10..1 holds nothing
                                           {5, {0, 2, 4}},
                                           {0, {3, 4, 7}},
                                           {-0.0, {3, 4, 7}},
                                           {2.5, {0, 4, 8}},
                                           {-1e308, {3}},
                                           {endless, {4, 9}},
                                           {-endless, {3}},
                                           {notANumber, {}}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(found(index, c.value), c.positions);
        // Holds the plain scan to the written table as well, since the random test relies on it
        // alone.
        EXPECT_EQ(found(index, c.value), holding(all, c.value));
    }
}

TEST(CueSpanIndex, SameRangesAsComparingEachOnRandomSpans) {
    using namespace cue_span_index_test;
    // A fixed seed repeats the same spans on each run, so a failing round can be reproduced.
    std::mt19937 rng(7);
    auto bound = [&] {
        // Out of 100 draws about 3 give -endless, 3 endless and 2 NaN. The rest are multiples of
        // 0.5 from -10 to 100, a grid coarse enough for looked-up values to fall exactly on
        // bounds.
        const int k = std::uniform_int_distribution<int>(0, 99)(rng);
        if (k < 3) return -endless;
        if (k < 6) return endless;
        if (k < 8) return notANumber;
        return std::uniform_int_distribution<int>(-20, 200)(rng) / 2.0;
    };
    std::size_t hits = 0;
    for (int round = 0; round < 40; ++round) {
        CueSpanIndex index;
        std::vector<Bounds> all;
        const int n = std::uniform_int_distribution<int>(0, 300)(rng);
        for (int i = 0; i < n; ++i) {
            // Wide and narrow spans, some reversed.
            const double lo = bound();
            // One span in four draws its upper bound independently and may be reversed. The others
            // are 0 to 6 wide: i = 14 gives a single point, i = 20 a width of 6.
            const double hi = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? bound() : lo + (i % 7);
            all.push_back({lo, hi});
            index.add(lo, hi, static_cast<CueSpanIndex::Position>(i));
            // Lookups between additions: each addition is seen by the next.
            if (i % 50 == 0) {
                const double value = bound();
                ASSERT_EQ(found(index, value), holding(all, value)) << "round " << round << " value " << value;
            }
        }
        for (int q = 0; q < 200; ++q) {
            const double value = bound();
            const auto want = holding(all, value);
            ASSERT_EQ(found(index, value), want) << "round " << round << " value " << value;
            hits += want.size();
        }
        index.clear();
        // After clear no earlier span may answer, though 5 lies well inside the range the bounds
        // were drawn from.
        EXPECT_EQ(found(index, 5), std::vector<CueSpanIndex::Position>{});
    }
    // Only the 40 × 200 = 8,000 lookups made after the additions are counted, so this asks for
    // more than 1.25 ranges per lookup on average.
    EXPECT_GT(hits, 10'000u);  // the lookups found many ranges, not only none
}
