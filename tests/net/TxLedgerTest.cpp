/*
 * Checks a ledger that counts notes by interface name and kind, from one thread and from several
 * at once.
 */
#include "net/TxLedger.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(TxLedger, CountsPerInterfaceAndKindAndSnapshotsAreCopies) {
    TxLedger ledger;
    EXPECT_TRUE(ledger.snapshot().empty());
    // Taken before the first note and compared after the last, so a snapshot sharing the ledger's
    // storage would fail.
    auto before = ledger.snapshot();
    ledger.note("en0", "ArtPoll");
    ledger.note("en0", "ArtPoll");
    ledger.note("", "beacon");
    auto after = ledger.snapshot();
    EXPECT_TRUE(before.empty());
    EXPECT_EQ(after, (TxLedger::Counts{{"en0", {{"ArtPoll", 2}}}, {"", {{"beacon", 1}}}}));
}

TEST(TxLedger, NotesFromSeveralThreadsLoseNoCount) {
    TxLedger ledger;
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) ledger.note("lo", "OSC");
        });
    for (auto& s : senders) s.join();
    // 4 threads times 5000 notes; an unguarded increment could lose some of them.
    EXPECT_EQ(ledger.snapshot()["lo"]["OSC"], 20000);
}
