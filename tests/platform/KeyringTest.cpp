// The keyring layer against a real Secret Service (GNOME Keyring on a
// session bus of the test's own): what it keeps is what secret-tool finds
// under the same two attributes; a second write replaces the item in place;
// removing what is not there succeeds; and the bytes come back exactly.
#include "platform/Keyring.h"
#include "support/SecretService.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace platform {
// A failure printed as the keyring said it, when a test fails on one.
inline void PrintTo(const KeyringFault& f, std::ostream* out) {
    *out << f.domain << " " << f.code << ": " << f.message;
}
}  // namespace platform

namespace {

using testsupport::SecretService;

const std::string keyringTestService = "org.parlane.test.keyring";

// The D-Bus object of the one item under the attributes, as secret-tool
// names it: the same object after a second write means it was replaced in
// place, not removed and made anew.
std::string keyringItemPath(const platform::KeyringItem& item) {
    const auto r =
        SecretService::tool({"secret-tool", "search", "--all", "service", item.service, "account", item.account});
    const auto open = r.out.find("[/");
    if (open == std::string::npos) return {};
    return r.out.substr(open + 1, r.out.find(']', open) - open - 1);
}

TEST(KeyringOnItsOwnBus, WhatIsWrittenIsWhatSecretToolFindsAndASecondWriteReplacesItInPlace) {
    auto& bus = SecretService::shared();
    ASSERT_TRUE(bus.ready()) << bus.error();
    EXPECT_FALSE(platform::keyring::unavailable());
    const platform::KeyringItem stage{keyringTestService, "Stage"};

    // Nothing there: neither a secret nor a fault.
    const auto none = platform::keyring::read(stage);
    EXPECT_FALSE(none.secret);
    EXPECT_FALSE(none.fault);

    ASSERT_EQ(platform::keyring::write(stage, "Parlane: HELO Stage", "first"), std::nullopt);
    EXPECT_EQ(SecretService::lookup(stage.service, stage.account), "first");
    const std::string path = keyringItemPath(stage);
    ASSERT_FALSE(path.empty());

    ASSERT_EQ(platform::keyring::write(stage, "Parlane: HELO Stage", "second"), std::nullopt);
    EXPECT_EQ(SecretService::count(stage.service, stage.account), 1);
    EXPECT_EQ(SecretService::lookup(stage.service, stage.account), "second");
    EXPECT_EQ(keyringItemPath(stage), path) << "replaced in place";
    EXPECT_EQ(platform::keyring::read(stage).secret, "second");

    // Items are told apart by both attributes, exactly as written.
    const platform::KeyringItem blank{keyringTestService, "Stage "};
    const platform::KeyringItem elsewhere{keyringTestService + ".other", "Stage"};
    EXPECT_FALSE(platform::keyring::read(blank).secret);
    EXPECT_FALSE(platform::keyring::read(elsewhere).secret);
    ASSERT_EQ(platform::keyring::write(blank, "blank", "third"), std::nullopt);
    EXPECT_EQ(platform::keyring::read(stage).secret, "second");

    ASSERT_EQ(platform::keyring::erase(stage), std::nullopt);
    EXPECT_EQ(SecretService::count(stage.service, stage.account), 0);
    EXPECT_FALSE(platform::keyring::read(stage).secret);
    EXPECT_EQ(platform::keyring::erase(stage), std::nullopt) << "removing what is not there succeeds";
    EXPECT_EQ(platform::keyring::read(blank).secret, "third") << "only the one item goes";
}

TEST(KeyringOnItsOwnBus, TheBytesComeBackExactlyAsKept) {
    auto& bus = SecretService::shared();
    ASSERT_TRUE(bus.ready()) << bus.error();
    const platform::KeyringItem bytes{keyringTestService, "bytes"};
    const std::vector<std::string> secrets{
        std::string("nul\0inside", 10), "  blanks at both ends  ", "\xff\xfe not UTF-8",
        "p\u00e4ss \u2014 w\u00f6rd",   std::string(4096, 'x'),
    };
    for (const auto& secret : secrets) {
        SCOPED_TRACE(secret.substr(0, 20));
        ASSERT_EQ(platform::keyring::write(bytes, "bytes", secret), std::nullopt);
        EXPECT_EQ(platform::keyring::read(bytes).secret, secret);
    }
    EXPECT_EQ(SecretService::count(bytes.service, bytes.account), 1);
}

}  // namespace
