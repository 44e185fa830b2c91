// The answer of a device command and its text for the monitor row.
#include "net/SendOutcome.h"

#include <gtest/gtest.h>

TEST(SendOutcome, TextsAndEquality) {
    EXPECT_EQ(SendOutcome::sent().resultText(), "sent");
    EXPECT_EQ(SendOutcome::sent("awaiting confirm").resultText(), "sent — awaiting confirm");
    EXPECT_EQ(SendOutcome::refused("not connected").resultText(), "not connected");
    // A refusal whose reason begins with "sent" is still a refusal.
    const auto odd = SendOutcome::refused("sent nothing: offline");
    EXPECT_FALSE(odd.isSent());
    EXPECT_EQ(odd.refusal(), "sent nothing: offline");
    EXPECT_EQ(SendOutcome::sent("x").refusal(), std::nullopt);

    // Case and payload alike.
    EXPECT_EQ(SendOutcome::sent(), SendOutcome::sent());
    EXPECT_NE(SendOutcome::sent(), SendOutcome::sent(""));
    EXPECT_NE(SendOutcome::sent("a"), SendOutcome::refused("a"));
    EXPECT_EQ(SendOutcome::refused("a"), SendOutcome::refused("a"));
}
