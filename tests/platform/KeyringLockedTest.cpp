// A locked collection (as the desktop locks it with the screen): every write
// and removal is a fault in the keyring's own words, never a success, and
// what the keyring held stays. Its own bus, so a file of its own.
#include "platform/Keyring.h"
#include "support/SecretService.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::SecretService;

TEST(KeyringLocked, WritesAndRemovalsAreFaultsInTheKeyringsWordsAndTheItemStays) {
    SecretService bus;
    ASSERT_TRUE(bus.ready()) << bus.error();
    const platform::KeyringItem stage{"org.parlane.test.keyring", "Stage"};
    const platform::KeyringItem fresh{"org.parlane.test.keyring", "Fresh"};
    ASSERT_EQ(platform::keyring::write(stage, "Parlane: HELO Stage", "before"), std::nullopt);
    ASSERT_TRUE(SecretService::lockLogin());

    for (const auto* item : {&stage, &fresh}) {
        SCOPED_TRACE(item->account);
        const auto written = platform::keyring::write(*item, "Parlane: HELO " + item->account, "after");
        ASSERT_TRUE(written) << "a locked collection never reports a write as done";
        EXPECT_FALSE(written->message.empty());
    }
    const auto erased = platform::keyring::erase(stage);
    ASSERT_TRUE(erased) << "a locked collection never reports a removal as done";
    EXPECT_FALSE(erased->message.empty());
    EXPECT_EQ(SecretService::count(stage.service, stage.account), 1) << "the item is still there";
    EXPECT_EQ(SecretService::count(fresh.service, fresh.account), 0);

    // Reading cannot unlock it here (no prompt can be shown): nothing comes
    // back, and the call returns.
    EXPECT_FALSE(platform::keyring::read(stage).secret);
    // Forgetting what was never there is still a success.
    EXPECT_EQ(platform::keyring::erase(fresh), std::nullopt);
}

}  // namespace
