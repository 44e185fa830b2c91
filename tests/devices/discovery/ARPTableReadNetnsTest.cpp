// Reading the kernel's neighbour table off the calling thread: the table of
// a namespace of the test's own with permanent, reachable and unanswered
// neighbours; a path that cannot be read; and a file that never ends, which
// must not hold the reading past its deadline (the one reply would never
// come, and following devices by MAC would stop for the rest of the run).
#include "devices/discovery/ARPTable.h"
#include "platform/Dispatch.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

// Every reply of one reading, and whether it came on the queue asked for.
struct ARPReplies {
    std::mutex m;
    std::vector<ARPTable::Table> tables;
    bool offQueue = false;

    std::function<void(ARPTable::Table)> take(const platform::QueuePtr& queue) {
        return [this, queue](ARPTable::Table t) {
            std::lock_guard l(m);
            if (!queue->isCurrent()) offQueue = true;
            tables.push_back(std::move(t));
        };
    }
    std::size_t count() {
        std::lock_guard l(m);
        return tables.size();
    }
};

// Waits for the first reply, then lets the queue run what else was given to
// it by then: a second reply would be there.
bool arpSettled(ARPReplies& replies, const platform::QueuePtr& queue) {
    if (!testsupport::waitUntil([&] { return replies.count() >= 1; })) return false;
    queue->sync([] {});
    return true;
}

}  // namespace

TEST(ARPRead, TheNamespacesCompleteNeighboursComeOnceOnTheQueueAsked) {
    NetnsThread ns;
    REQUIRE_NETNS(ns);
    for (const std::string step : {
             "ip link add an0 type veth peer name an1",
             "ip addr add 10.64.0.1/24 dev an0",
             "ip link set an0 up",
             "ip link set an1 up",
             "ip neigh add 10.64.0.2 lladdr 0:1B:21:a:3:4c dev an0 nud permanent",
             "ip neigh add 10.64.0.3 lladdr 00:1b:21:0a:03:4d dev an0 nud reachable",
             "ip neigh add 10.64.0.4 dev an0 nud incomplete",
         })
        ASSERT_TRUE(ns.sh(step)) << step;
    const auto queue = platform::DispatchQueue::create("test.arp");
    ARPReplies replies;
    ARPTable::read("/proc/self/task/" + std::to_string(ns.tid()) + "/net/arp", ARPTable::defaultTimeout, queue,
                   replies.take(queue));
    ASSERT_TRUE(arpSettled(replies, queue));
    ASSERT_EQ(replies.count(), 1u);
    EXPECT_FALSE(replies.offQueue);
    EXPECT_EQ(replies.tables[0],
              (ARPTable::Table{{"10.64.0.2", "00:1b:21:0a:03:4c"}, {"10.64.0.3", "00:1b:21:0a:03:4d"}}));
}

TEST(ARPRead, APathThatCannotBeReadGivesAnEmptyTableOnce) {
    testsupport::TempDir dir;
    const auto queue = platform::DispatchQueue::create("test.arp");
    for (const std::string& path : {(dir.path() / "none").string(), dir.path().string(), std::string()}) {
        SCOPED_TRACE(path);
        ARPReplies replies;
        ARPTable::read(path, ARPTable::defaultTimeout, queue, replies.take(queue));
        ASSERT_TRUE(arpSettled(replies, queue));
        ASSERT_EQ(replies.count(), 1u);
        EXPECT_TRUE(replies.tables[0].empty());
        EXPECT_FALSE(replies.offQueue);
    }
}

// A table whose writer never closes it: the reply comes at the deadline with
// what was there by then, and only once.
TEST(ARPRead, ATableThatNeverEndsIsCutAtTheDeadline) {
    testsupport::TempDir dir;
    const std::string fifo = (dir.path() / "arp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing (and reading, so opening does not wait) for the
    // whole test: the reader never sees its end.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string text =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "10.64.0.2        0x1         0x2         00:1b:21:0a:03:4c     *        an0\n";
    ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));

    const auto queue = platform::DispatchQueue::create("test.arp");
    ARPReplies replies;
    ARPTable::read(fifo, std::chrono::milliseconds(300), queue, replies.take(queue));
    // Well past the deadline, yet far below never.
    const bool came = arpSettled(replies, queue);
    ::close(writer);
    ASSERT_TRUE(came);
    ASSERT_EQ(replies.count(), 1u);
    EXPECT_EQ(replies.tables[0], (ARPTable::Table{{"10.64.0.2", "00:1b:21:0a:03:4c"}}));
}
