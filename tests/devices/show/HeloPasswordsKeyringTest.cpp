// HELO passwords in a real keyring (GNOME Keyring on the test's own session
// bus): each one is the item secret-tool finds under service
// "org.parlane.Parlane.helo" and the HELO's alias, labelled after it; a
// second save replaces it in place; forgetting works whether or not one was
// saved; a move leaves the password under the new alias only; and a process
// whose keyring answers uses it, without a word.
#include "devices/show/HeloPasswords.h"
#include "devices/show/KeychainHeloPasswords.h"
#include "support/SecretService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::SecretService;

const std::string heloKeyringService = "org.parlane.Parlane.helo";

// What `secret-tool search --all` says of the alias's item.
std::string heloKeyringListing(const std::string& alias) {
    return SecretService::tool({"secret-tool", "search", "--all", "service", heloKeyringService, "account", alias}).out;
}

struct HeloPasswordsInTheKeyring : ::testing::Test {
    SecretService& bus = SecretService::shared();
    KeychainHeloPasswords store{heloKeyringService};
    void SetUp() override { ASSERT_TRUE(bus.ready()) << bus.error(); }
    void TearDown() override { HeloPasswords::setStore(nullptr); }
};

TEST_F(HeloPasswordsInTheKeyring, ASavedPasswordIsTheItemSecretToolFindsAndASecondSaveReplacesIt) {
    EXPECT_EQ(store.service, heloKeyringService);
    EXPECT_EQ(store.keptWhere(), "in this computer's keyring");
    EXPECT_TRUE(store.lasts());
    const std::string alias = "Stage \u201cleft\u201d";

    EXPECT_FALSE(store.password(alias));
    ASSERT_EQ(store.set("hunter2", alias), std::nullopt);
    EXPECT_EQ(SecretService::lookup(heloKeyringService, alias), "hunter2");
    const std::string listing = heloKeyringListing(alias);
    EXPECT_NE(listing.find("label = Parlane: HELO " + alias + "\n"), std::string::npos) << listing;
    EXPECT_EQ(store.password(alias), "hunter2");

    // Saved in place: one item, the same one, holding the new password.
    const std::string item = listing.substr(0, listing.find(']') + 1);
    ASSERT_EQ(store.set("c0rrect horse", alias), std::nullopt);
    EXPECT_EQ(SecretService::count(heloKeyringService, alias), 1);
    EXPECT_EQ(heloKeyringListing(alias).rfind(item, 0), 0u) << heloKeyringListing(alias);
    EXPECT_EQ(SecretService::lookup(heloKeyringService, alias), "c0rrect horse");
    EXPECT_EQ(store.password(alias), "c0rrect horse");

    // The alias exactly: another spelling is another HELO.
    EXPECT_FALSE(store.password("Stage \u201cleft\u201d "));
    EXPECT_FALSE(store.password("stage \u201cleft\u201d"));
}

TEST_F(HeloPasswordsInTheKeyring, AnEmptyOrAbsentPasswordForgetsAndForgettingNothingSucceeds) {
    struct Case {
        const char* what;
        std::optional<std::string> given;
        bool savedBefore;
    };
    const std::vector<Case> cases{
        {"absent forgets", std::nullopt, true},
        {"empty forgets", std::string(), true},
        {"absent with nothing saved", std::nullopt, false},
        {"empty with nothing saved", std::string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string alias = std::string("forget ") + c.what;
        if (c.savedBefore) ASSERT_EQ(store.set("old", alias), std::nullopt);
        EXPECT_EQ(store.set(c.given, alias), std::nullopt);
        EXPECT_EQ(SecretService::count(heloKeyringService, alias), 0);
        EXPECT_FALSE(store.password(alias));
    }
}

TEST_F(HeloPasswordsInTheKeyring, AnItemAnotherProgramLeftReadsWhenItIsTextAndNotWhenItIsNot) {
    // secret-tool keeps its stdin's bytes as they are.
    ASSERT_TRUE(SecretService::store(heloKeyringService, "by hand", "typed elsewhere"));
    EXPECT_EQ(store.password("by hand"), "typed elsewhere");
    ASSERT_TRUE(SecretService::store(heloKeyringService, "not text", "\xff\xfe\x80"));
    EXPECT_EQ(SecretService::lookup(heloKeyringService, "not text"), "\xff\xfe\x80");
    EXPECT_FALSE(store.password("not text"));
}

TEST_F(HeloPasswordsInTheKeyring, AMoveLeavesThePasswordUnderTheNewAliasOnly) {
    auto keyring = std::make_shared<KeychainHeloPasswords>(heloKeyringService);
    HeloPasswords::setStore(keyring);
    ASSERT_EQ(keyring->set("s3cret", "move from"), std::nullopt);
    ASSERT_EQ(keyring->set("kept", "move same"), std::nullopt);

    EXPECT_EQ(HeloPasswords::move("move from", "move to"), std::nullopt);
    EXPECT_EQ(SecretService::lookup(heloKeyringService, "move to"), "s3cret");
    EXPECT_EQ(SecretService::count(heloKeyringService, "move from"), 0);

    // Nothing to do: the same name, or nothing saved under the old one.
    EXPECT_EQ(HeloPasswords::move("move same", "move same"), std::nullopt);
    EXPECT_EQ(SecretService::lookup(heloKeyringService, "move same"), "kept");
    EXPECT_EQ(HeloPasswords::move("move nothing", "move to"), std::nullopt);
    EXPECT_EQ(SecretService::lookup(heloKeyringService, "move to"), "s3cret");
}

TEST_F(HeloPasswordsInTheKeyring, WhereAKeyringAnswersTheProcessUsesItAndSaysNothing) {
    const auto choice = HeloPasswords::choose();
    ASSERT_TRUE(choice.store);
    EXPECT_FALSE(choice.notice) << *choice.notice;
    EXPECT_TRUE(choice.store->lasts());
    auto* keyring = dynamic_cast<KeychainHeloPasswords*>(choice.store.get());
    ASSERT_TRUE(keyring);
    EXPECT_EQ(keyring->service, heloKeyringService);
    ASSERT_EQ(choice.store->set("chosen", "chosen store"), std::nullopt);
    EXPECT_EQ(SecretService::lookup(heloKeyringService, "chosen store"), "chosen");
}

}  // namespace
