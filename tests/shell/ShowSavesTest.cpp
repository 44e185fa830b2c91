// The queue of show writes on its own: the newest copy of a file wins, the
// files keep the order they were first handed in, one write at a time.
#include "shell/ShowSaves.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <utility>

namespace fs = std::filesystem;

namespace {

ParlaneDocument copyWithCues(std::size_t cues) {
    ParlaneDocument d;
    d.entries.resize(cues);
    return d;
}

struct ShowSavesTest : ::testing::Test {
    using Write = std::pair<std::string, std::size_t>;  // file, number of cues

    platform::QueuePtr queue = platform::DispatchQueue::create("test.showsaves");
    std::mutex lock;
    std::vector<Write> writes;
    int writing = 0, mostAtOnce = 0;
    std::atomic<int> written{0};
    // Holds the first write of the file named here until released.
    std::string holdFile;
    std::shared_future<void> release;
    std::promise<void> started;

    ShowSaves saves{queue, [this] { ++written; },
                    [this](const ParlaneDocument& d, const fs::path& file) -> std::optional<DocStore::Error> {
                        {
                            std::lock_guard hold(lock);
                            mostAtOnce = std::max(mostAtOnce, ++writing);
                        }
                        if (!holdFile.empty() && file == holdFile) {
                            holdFile.clear();  // only the first write of it
                            started.set_value();
                            release.wait();
                        }
                        std::lock_guard hold(lock);
                        --writing;
                        writes.emplace_back(file.string(), d.entries.size());
                        if (file == "full") return DocStore::Error{DocStore::Error::Kind::write, 0, "disk full"};
                        return std::nullopt;
                    }};

    void hand(const std::string& file, std::size_t cues) { saves.save(copyWithCues(cues), file); }
};

}  // namespace

TEST_F(ShowSavesTest, OnlyTheNewestWaitingCopyOfAFileIsWrittenInTheOrderTheFilesCame) {
    std::promise<void> gate;
    queue->async([held = gate.get_future().share()] { held.wait(); });
    hand("A", 1);
    hand("B", 1);
    hand("A", 2);
    hand("full", 1);
    hand("A", 3);
    hand("B", 2);
    gate.set_value();
    saves.waitUntilWritten();

    EXPECT_EQ(writes, (std::vector<Write>{{"A", 3}, {"B", 2}, {"full", 1}}));
    EXPECT_EQ(written.load(), 3);
    const auto results = saves.takeResults();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].file, "A");
    EXPECT_FALSE(results[0].error);
    EXPECT_EQ(results[1].file, "B");
    EXPECT_EQ(results[2].file, "full");
    ASSERT_TRUE(results[2].error);
    EXPECT_EQ(results[2].error->description, "disk full");
    EXPECT_TRUE(saves.takeResults().empty());  // taken once

    // Later saves are written again.
    hand("A", 4);
    saves.waitUntilWritten();
    EXPECT_EQ(writes.back(), (Write{"A", 4}));
    EXPECT_EQ(saves.takeResults().size(), 1u);
}

TEST_F(ShowSavesTest, ACopyHandedWhileItsFileIsBeingWrittenIsWrittenAfterIt) {
    std::promise<void> releasing;
    release = releasing.get_future().share();
    holdFile = "A";
    hand("A", 1);
    started.get_future().wait();  // the write of the first copy has begun
    hand("A", 2);
    hand("B", 1);
    hand("A", 3);
    releasing.set_value();
    saves.waitUntilWritten();

    // The copy being written is not replaced; the newest after it is
    // written next, never beside it.
    EXPECT_EQ(writes, (std::vector<Write>{{"A", 1}, {"A", 3}, {"B", 1}}));
    EXPECT_EQ(mostAtOnce, 1);
}
