// asyncOrHere: work run at once on the calling thread while its queue is
// idle, queued behind whatever the queue already has otherwise. Whichever
// way it goes, the queue's order and its one-at-a-time rule must hold.
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::DispatchQueue;

namespace {

struct HereLog {
    std::mutex m;
    std::vector<std::string> order;
    void add(std::string what) {
        std::lock_guard l(m);
        order.push_back(std::move(what));
    }
    std::vector<std::string> get() {
        std::lock_guard l(m);
        return order;
    }
};

// Blocks the queue's thread inside a work item until released.
struct QueueHold {
    std::binary_semaphore release{0};
    std::atomic<bool> holding{false};
    void on(DispatchQueue& q, HereLog& log) {
        q.async([this, &log] {
            holding = true;
            release.acquire();
            log.add("held");
        });
        ASSERT_TRUE(testsupport::waitUntil([this] { return holding.load(); }));
    }
};

}  // namespace

TEST(DispatchHere, RunsHereOnlyWhenTheQueueIsIdle) {
    struct Case {
        const char* name;
        bool busy;  // an item of the queue is running when the work is given
        bool here;  // the work runs before asyncOrHere returns, on this thread
    };
    for (const Case c : {Case{"idle", false, true}, Case{"busy", true, false}}) {
        SCOPED_TRACE(c.name);
        auto q = DispatchQueue::create("test.here");
        q->sync([] {});  // its start-up work is done: idle
        HereLog log;
        QueueHold hold;
        if (c.busy) hold.on(*q, log);
        const auto caller = std::this_thread::get_id();
        std::atomic<bool> ran{false}, onCaller{false}, current{false}, nestedSync{false};
        q->asyncOrHere([&] {
            onCaller = std::this_thread::get_id() == caller;
            current = q->isCurrent();
            q->sync([&] { nestedSync = true; });  // its own queue: inline, no deadlock
            log.add("work");
            ran = true;
        });
        EXPECT_EQ(ran.load(), c.here) << "ran here on a busy queue, or queued on an idle one";
        if (c.busy) hold.release.release();
        ASSERT_TRUE(testsupport::waitUntil([&] { return ran.load(); }));
        q->sync([] {});
        EXPECT_EQ(onCaller.load(), c.here);
        EXPECT_TRUE(current.load()) << "the work is the queue's own wherever it runs";
        EXPECT_TRUE(nestedSync.load());
        EXPECT_EQ(log.get(), (c.busy ? std::vector<std::string>{"held", "work"} : std::vector<std::string>{"work"}));
    }
}

TEST(DispatchHere, QueuedWorkAndTheQueueItselfKeepTheirTurn) {
    // Posted ahead and not yet started: the new work goes behind it, and the
    // queue's own thread finds isCurrent() false for the work held off.
    auto q = DispatchQueue::create("test.here.behind");
    HereLog log;
    QueueHold hold;
    hold.on(*q, log);
    q->async([&] { log.add("posted"); });
    q->asyncOrHere([&] { log.add("work"); });
    // From the queue's own work it is async: it must not jump ahead of what
    // the queue already holds.
    q->async([&] {
        log.add("inside");
        q->asyncOrHere([&] { log.add("from inside"); });
        log.add("inside ends");
    });
    q->async([&] { log.add("last"); });
    hold.release.release();
    q->sync([] {});
    q->sync([] {});
    EXPECT_EQ(log.get(),
              (std::vector<std::string>{"held", "posted", "work", "inside", "inside ends", "last", "from inside"}));
}

TEST(DispatchHere, ADeadlineAlreadyDueIsNotIdle) {
    // A wait that has come and not yet run belongs to the queue's timeline:
    // new work must not run here ahead of it. The queue's thread is held by a
    // Qt event of its context, outside the queue's own work, right after the
    // wait was put on the timeline (both were posted while the queue was
    // busy, so they are delivered back to back, before the timer is looked at).
    auto q = DispatchQueue::create("test.here.due");
    HereLog log;
    QueueHold busy;
    busy.on(*q, log);
    q->after(0ms, [&] { log.add("due"); });
    std::binary_semaphore release{0};
    std::atomic<bool> holding{false};
    QMetaObject::invokeMethod(
        q->context(),
        [&] {
            holding = true;
            release.acquire();
        },
        Qt::QueuedConnection);
    busy.release.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return holding.load(); }));
    std::atomic<bool> ran{false};
    q->asyncOrHere([&] {
        log.add("work");
        ran = true;
    });
    EXPECT_FALSE(ran.load()) << "ran ahead of a wait already due";
    release.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran.load() && log.get().size() == 3; }));
}

TEST(DispatchHere, TheMainQueueNeverRunsItHere) {
    auto mainQ = DispatchQueue::main();
    bool ran = false;
    mainQ->asyncOrHere([&] { ran = true; });
    EXPECT_FALSE(ran) << "the GUI thread's work runs in its own turn";
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran; }));
}

TEST(DispatchHere, RacingPostersLoseNothingAndNeverOverlap) {
    // Threads give work with asyncOrHere and async at once, while the queue's
    // own thread runs what was queued: every item runs once, one at a time,
    // and each poster's items in the order it gave them.
    auto q = DispatchQueue::create("test.here.race");
    constexpr int kPosters = 4;
    constexpr int kItems = 2000;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::vector<int>> seen(kPosters);  // written one at a time by the rule under test
    std::atomic<int> hereCount{0};
    std::atomic<bool> firstGiven{false};
    q->sync([] {});  // idle: the first poster's first item runs here
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            while (p != 0 && !firstGiven.load()) std::this_thread::yield();
            const auto me = std::this_thread::get_id();
            for (int i = 0; i < kItems; ++i) {
                auto work = [&, p, i, me] {
                    if (inside.fetch_add(1) != 0) overlapped = true;
                    if (std::this_thread::get_id() == me) ++hereCount;
                    seen[static_cast<std::size_t>(p)].push_back(i);
                    inside.fetch_sub(1);
                };
                if (i % 3 == 2) q->async(work);
                else q->asyncOrHere(work);
                firstGiven = true;
            }
        });
    }
    for (auto& t : posters) t.join();
    q->sync([] {});
    EXPECT_FALSE(overlapped.load()) << "two items of one serial queue ran at once";
    for (int p = 0; p < kPosters; ++p) {
        const auto& got = seen[static_cast<std::size_t>(p)];
        ASSERT_EQ(got.size(), static_cast<std::size_t>(kItems)) << "poster " << p << " lost work";
        for (int i = 0; i < kItems; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], i) << "poster " << p;
    }
    EXPECT_GT(hereCount.load(), 0) << "an idle queue never lent its turn";
}
