// No Secret Service: no session bus at all, or a bus with nothing on it that
// keeps secrets. Every call says so at once, in the bus's own words, and
// none claims to have kept or removed anything.
#include "platform/Keyring.h"
#include "support/SecretService.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::SecretService;

TEST(KeyringAbsent, NoBusOrNothingOnItIsSaidAtOnceForEveryCall) {
    struct Case {
        const char* what;
        SecretService::Provider provider;
    };
    // No bus first: a bus once reached stays this process's bus.
    const std::vector<Case> cases{
        {"no session bus", SecretService::Provider::noBus},
        {"a bus with no Secret Service on it", SecretService::Provider::none},
    };
    const platform::KeyringItem stage{"org.parlane.test.keyring", "Stage"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SecretService bus(c.provider);
        ASSERT_TRUE(bus.ready()) << bus.error();
        const auto missing = platform::keyring::unavailable();
        ASSERT_TRUE(missing);
        EXPECT_FALSE(missing->message.empty());
        const auto read = platform::keyring::read(stage);
        EXPECT_FALSE(read.secret);
        EXPECT_TRUE(read.fault);
        EXPECT_TRUE(platform::keyring::write(stage, "x", "y"));
        EXPECT_TRUE(platform::keyring::erase(stage));
    }
}

}  // namespace
