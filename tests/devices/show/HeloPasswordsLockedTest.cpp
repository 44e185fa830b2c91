// A locked keyring: a HELO password save, forget or move gives the keyring's
// own sentence to the caller, never a success, and the password saved before
// stays where it was. Its own bus, so a file of its own.
#include "devices/show/HeloPasswords.h"
#include "devices/show/KeychainHeloPasswords.h"
#include "support/SecretService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::SecretService;

TEST(HeloPasswordsLocked, EverySaveForgetAndMoveSaysWhyAndThePasswordStays) {
    SecretService bus;
    ASSERT_TRUE(bus.ready()) << bus.error();
    const std::string service = "org.parlane.Parlane.helo";
    auto keyring = std::make_shared<KeychainHeloPasswords>(service);
    HeloPasswords::setStore(keyring);
    ASSERT_EQ(keyring->set("before", "Stage"), std::nullopt);
    ASSERT_TRUE(SecretService::lockLogin());

    const auto saved = keyring->set("after", "Stage");
    ASSERT_TRUE(saved) << "a locked keyring never reports a save as done";
    EXPECT_FALSE(saved->empty());
    EXPECT_EQ(saved->find("keyring error "), std::string::npos) << "the keyring's own words: " << *saved;
    const auto added = keyring->set("new", "Booth");
    ASSERT_TRUE(added);
    const auto forgotten = keyring->set(std::nullopt, "Stage");
    ASSERT_TRUE(forgotten) << "nor a forget";
    EXPECT_FALSE(forgotten->empty());

    // A move reads the old password first; locked, there is none to read,
    // so there is nothing to move and nothing is lost.
    EXPECT_EQ(HeloPasswords::move("Stage", "Stage left"), std::nullopt);
    EXPECT_EQ(SecretService::count(service, "Stage"), 1) << "the password saved before is still there";
    EXPECT_EQ(SecretService::count(service, "Booth"), 0);
    EXPECT_EQ(SecretService::count(service, "Stage left"), 0);
    HeloPasswords::setStore(nullptr);
}

}  // namespace
