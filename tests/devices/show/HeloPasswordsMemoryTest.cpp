// Where no keyring answers (no session bus, or nothing on it that keeps
// secrets) HELO passwords live in memory until Parlane quits: the process's
// store is made once however many threads ask at once, is the memory store,
// and says so once. The memory store's own rules, and the keyring's words
// for a failure that brought none.
#include "devices/show/HeloPasswords.h"
#include "devices/show/KeychainHeloPasswords.h"
#include "devices/show/MemoryHeloPasswords.h"
#include "support/SecretService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::SecretService;

TEST(HeloPasswordsWithoutKeyring, NoBusOrNothingOnItGivesTheMemoryStoreAndASentenceThatSaysSo) {
    struct Case {
        const char* what;
        SecretService::Provider provider;
    };
    // No bus first: a bus once reached stays this process's bus.
    const std::vector<Case> cases{
        {"no session bus", SecretService::Provider::noBus},
        {"a bus with no Secret Service on it", SecretService::Provider::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SecretService bus(c.provider);
        ASSERT_TRUE(bus.ready()) << bus.error();
        const auto choice = HeloPasswords::choose();
        ASSERT_TRUE(choice.store);
        EXPECT_TRUE(dynamic_cast<MemoryHeloPasswords*>(choice.store.get()));
        EXPECT_FALSE(choice.store->lasts());
        EXPECT_EQ(choice.store->keptWhere(), "in memory until Parlane quits");
        ASSERT_TRUE(choice.notice);
        EXPECT_EQ(choice.notice->rfind("no keyring answers on this computer (", 0), 0u) << *choice.notice;
        EXPECT_NE(choice.notice->find(") \u2014 HELO passwords are kept in memory until Parlane quits, and must be "
                                      "typed again after a restart"),
                  std::string::npos)
            << *choice.notice;
        EXPECT_EQ(choice.notice->find("saved"), std::string::npos) << *choice.notice;
    }
}

TEST(HeloPasswordsWithoutKeyring, TheProcessStoreIsMadeOnceForThreadsArrivingTogetherAndSaidOnce) {
    SecretService bus(SecretService::Provider::noBus);
    ASSERT_TRUE(bus.ready()) << bus.error();
    std::mutex heard;
    std::vector<std::string> said;
    HeloPasswords::sayNotices([&](const std::string& text) {
        const std::lock_guard hold(heard);
        said.push_back(text);
    });

    // As the settings window and several HELO clients' queues might, at once.
    std::atomic<bool> go{false};
    std::vector<std::shared_ptr<HeloPasswordStore>> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            got[i] = HeloPasswords::store();
        });
    go = true;
    for (auto& t : threads) t.join();
    std::set<HeloPasswordStore*> distinct;
    for (const auto& s : got) distinct.insert(s.get());
    ASSERT_EQ(distinct.size(), 1u) << "one store for the whole process";
    const auto own = got[0];
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->lasts());
    {
        const std::lock_guard hold(heard);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("kept in memory until Parlane quits"), std::string::npos) << said[0];
    }

    // Later uses, and whoever listens later, hear nothing more.
    std::vector<std::string> later;
    HeloPasswords::sayNotices([&](const std::string& text) { later.push_back(text); });
    EXPECT_EQ(HeloPasswords::store(), own);
    EXPECT_TRUE(later.empty());

    // A test's store stands in for it until taken away again; the process's
    // own comes back, with what it kept.
    ASSERT_EQ(own->set("kept", "Stage"), std::nullopt);
    auto other = std::make_shared<MemoryHeloPasswords>();
    EXPECT_EQ(HeloPasswords::setStore(other), nullptr);
    EXPECT_EQ(HeloPasswords::store(), other);
    EXPECT_FALSE(HeloPasswords::store()->password("Stage"));
    EXPECT_EQ(HeloPasswords::setStore(nullptr), other);
    EXPECT_EQ(HeloPasswords::store(), own);
    EXPECT_EQ(HeloPasswords::store()->password("Stage"), "kept");
    EXPECT_TRUE(later.empty());
    HeloPasswords::sayNotices({});
}

TEST(HeloPasswordsWithoutKeyring, TheMemoryStoreKeepsReplacesAndForgetsAndNeverFails) {
    MemoryHeloPasswords memory;
    EXPECT_FALSE(memory.password("Stage"));
    EXPECT_EQ(memory.set(std::nullopt, "Stage"), std::nullopt) << "forgetting nothing succeeds";
    EXPECT_EQ(memory.set("first", "Stage"), std::nullopt);
    EXPECT_EQ(memory.set("second", "Stage"), std::nullopt);
    EXPECT_EQ(memory.password("Stage"), "second");
    EXPECT_FALSE(memory.password("Stage "));
    EXPECT_EQ(memory.set("", "Stage"), std::nullopt);
    EXPECT_FALSE(memory.password("Stage")) << "an empty password forgets";
    EXPECT_EQ(memory.set("again", "Stage"), std::nullopt);
    EXPECT_EQ(memory.set(std::nullopt, "Stage"), std::nullopt);
    EXPECT_FALSE(memory.password("Stage"));

    // The settings window and the HELO clients at once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&memory, t] {
            const std::string alias = "helo " + std::to_string(t);
            for (int i = 0; i < 200; ++i) {
                (void)memory.set(std::to_string(i), alias);
                (void)memory.password(alias);
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(memory.password("helo " + std::to_string(t)), "199");
}

TEST(HeloPasswordsWithoutKeyring, AKeyringFailureIsSaidInItsOwnWordsOrByItsNumber) {
    struct Case {
        platform::KeyringFault fault;
        std::string words;
    };
    const std::vector<Case> cases{
        {{"Cannot create an item in a locked collection", "secret-error", 2},
         "Cannot create an item in a locked collection"},
        {{"", "g-io-error-quark", 18}, "keyring error 18"},
        {{"", "secret-error", -3}, "keyring error -3"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeychainHeloPasswords::words(c.fault), c.words);
}

}  // namespace
