// A session bus that goes away under the program (it restarts, or the
// session ends around a running show): GLib's shared connection would end
// the process with it. The program stays, and the keyring says it is not
// there. Its own bus, so a file of its own.
#include "platform/Keyring.h"
#include "support/SecretService.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using testsupport::SecretService;

TEST(KeyringBusGone, ABusThatGoesAwayCostsTheKeyringNotTheProgram) {
    SecretService bus;
    ASSERT_TRUE(bus.ready()) << bus.error();
    const platform::KeyringItem stage{"org.parlane.test.keyring", "Stage"};
    ASSERT_EQ(platform::keyring::write(stage, "x", "kept"), std::nullopt);
    ASSERT_EQ(::kill(bus.keyringPid(), SIGTERM), 0);
    ASSERT_EQ(::kill(bus.busPid(), SIGTERM), 0);
    // Still here once the connection has seen its bus close.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return platform::keyring::unavailable().has_value(); }, testsupport::patience));
    EXPECT_FALSE(platform::keyring::read(stage).secret);
    EXPECT_TRUE(platform::keyring::write(stage, "x", "again"));
    EXPECT_TRUE(platform::keyring::erase(stage));
}

}  // namespace
