// Which status queries are answered: a few a second per asking address, a
// bounded number in all, and a bounded table of addresses.
#include "engine/StatusAnswers.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;

namespace {

const platform::MonoTime askedAt = platform::MonoTime{} + 1000s;

std::string address(int i) { return "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1); }

int admitted(StatusAnswers& answers, const std::string& asker, int queries, platform::MonoTime at) {
    int n = 0;
    for (int i = 0; i < queries; ++i) n += answers.admit(asker, at) ? 1 : 0;
    return n;
}

}  // namespace

TEST(StatusAnswers, EachAddressIsAnsweredAFewTimesASecond) {
    StatusAnswers answers;
    EXPECT_EQ(admitted(answers, "127.0.0.1", 50, askedAt), StatusAnswers::perAsker);
    // Another address has its own count.
    EXPECT_EQ(admitted(answers, "127.0.0.2", 50, askedAt + 100ms), StatusAnswers::perAsker);
    // Within the same second the first gets nothing more; a second later it
    // is answered again.
    EXPECT_EQ(admitted(answers, "127.0.0.1", 50, askedAt + 999ms), 0);
    EXPECT_EQ(admitted(answers, "127.0.0.1", 50, askedAt + 1s), StatusAnswers::perAsker);
}

TEST(StatusAnswers, AllAddressesTogetherAreAnsweredABoundedNumberOfTimes) {
    // One query each from many (forged) addresses.
    StatusAnswers answers;
    int n = 0;
    for (int i = 0; i < 5000; ++i) n += answers.admit(address(i), askedAt + std::chrono::microseconds(i)) ? 1 : 0;
    EXPECT_EQ(n, StatusAnswers::inAll);

    // Every second again, however many addresses ask, and the table of
    // addresses stays bounded.
    for (int second = 1; second <= 5; ++second) {
        n = 0;
        for (int i = 0; i < 5000; ++i)
            n += answers.admit(address(second * 5000 + i), askedAt + std::chrono::seconds(second)) ? 1 : 0;
        EXPECT_EQ(n, StatusAnswers::inAll) << "second " << second;
        EXPECT_LE(answers.askersHeld(), StatusAnswers::maxAskers);
    }
}

TEST(StatusAnswers, AFullTableForgetsAddressesWhoseSecondHasPassed) {
    StatusAnswers answers;
    // Fill the table, a few addresses each second.
    for (std::size_t i = 0; i < StatusAnswers::maxAskers; ++i)
        ASSERT_TRUE(answers.admit(address(static_cast<int>(i)),
                                  askedAt + std::chrono::seconds(i / static_cast<std::size_t>(StatusAnswers::inAll))));
    ASSERT_EQ(answers.askersHeld(), StatusAnswers::maxAskers);
    const auto later = askedAt + std::chrono::seconds(StatusAnswers::maxAskers / StatusAnswers::inAll + 5);
    EXPECT_TRUE(answers.admit("127.2.0.1", later));
    EXPECT_LE(answers.askersHeld(), static_cast<std::size_t>(StatusAnswers::inAll));
}
