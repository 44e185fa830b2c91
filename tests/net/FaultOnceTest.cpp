#include "net/FaultOnce.h"

#include <gtest/gtest.h>

TEST(FaultOnce, AFaultIsSaidOnceAndItsRecoveryOnce) {
    FaultOnce f;
    // Nothing to recover from yet.
    EXPECT_EQ(f.cleared("resolved: vh 'Router' answers again"), std::nullopt);
    EXPECT_FALSE(f.outstanding());

    // A client retrying and failing the same way says it once.
    EXPECT_EQ(f.failure("not answering at 10.0.0.5"), "not answering at 10.0.0.5");
    EXPECT_EQ(f.failure("not answering at 10.0.0.5"), std::nullopt);
    EXPECT_EQ(f.failure("not answering at 10.0.0.5"), std::nullopt);
    EXPECT_TRUE(f.outstanding());
    // A different fault is news.
    EXPECT_EQ(f.failure("refused at 10.0.0.5"), "refused at 10.0.0.5");

    EXPECT_EQ(f.cleared("resolved: answering"), "resolved: answering");
    EXPECT_EQ(f.cleared("resolved: answering"), std::nullopt);
    EXPECT_FALSE(f.outstanding());
    // After the recovery the first fault is news again.
    EXPECT_EQ(f.failure("not answering at 10.0.0.5"), "not answering at 10.0.0.5");
}
