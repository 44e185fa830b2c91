#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using platform::DispatchQueue;

namespace {

struct Recorder {
    std::mutex m;
    std::vector<int> order;
    void add(int v) {
        std::lock_guard l(m);
        order.push_back(v);
    }
    std::vector<int> get() {
        std::lock_guard l(m);
        return order;
    }
};

} // namespace

TEST(Dispatch, AsyncRunsInPostingOrderOnTheQueueThread) {
    auto q = DispatchQueue::create("test.fifo");
    Recorder r;
    std::atomic<bool> allOnQueue{true};
    // Posted from several threads: each poster's own items keep their order.
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                q->async([&, t, i] {
                    if (!q->isCurrent()) allOnQueue = false;
                    r.add(t * 1000 + i);
                });
            }
        });
    }
    for (auto& p : posters) p.join();
    q->sync([] {});
    auto got = r.get();
    ASSERT_EQ(got.size(), 800u);
    EXPECT_TRUE(allOnQueue);
    int last[4] = {-1, -1, -1, -1};
    for (int v : got) {
        int t = v / 1000, i = v % 1000;
        EXPECT_GT(i, last[t]) << "poster " << t << " reordered";
        last[t] = i;
    }
}

TEST(Dispatch, AfterRunsAtOrAfterItsDeadlineInDeadlineOrder) {
    auto q = DispatchQueue::create("test.after");
    std::mutex m;
    std::vector<int> ran;
    // Posted out of deadline order, some deadlines under a millisecond apart
    // (the queue's timer counts in milliseconds and must not reorder them).
    const std::vector<std::pair<int, std::chrono::microseconds>> plan = {
        {3, 30000us}, {1, 5100us}, {2, 5600us}, {0, 0us}, {4, 30000us}, {5, 45000us}};
    // Each item's deadline lies between the clock read before and after its
    // after() call; any two items whose windows don't overlap must run in
    // deadline order, whatever the load on the machine.
    std::map<int, std::pair<platform::MonoTime, platform::MonoTime>> window;
    for (const auto& step : plan) {
        const int id = step.first;
        const auto delay = step.second;
        auto before = platform::monoNow();
        q->after(delay, [&, id, before, delay] {
            EXPECT_GE(platform::monoNow(), before + delay) << "item " << id << " ran early";
            std::lock_guard l(m);
            ran.push_back(id);
        });
        window[id] = {before + delay, platform::monoNow() + delay};
        std::this_thread::sleep_for(300us);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { std::lock_guard l(m); return ran.size() == plan.size(); }));
    for (size_t i = 0; i < ran.size(); ++i)
        for (size_t j = i + 1; j < ran.size(); ++j)
            EXPECT_FALSE(window[ran[j]].second < window[ran[i]].first)
                << "item " << ran[j] << " was due before item " << ran[i] << " but ran after it";
}

TEST(Dispatch, AfterAskedOnItsOwnQueueKeepsDeadlineOrderAndLetsPostedWorkIn) {
    auto q = DispatchQueue::create("test.after.own");
    Recorder r;
    // Filed from the queue's own work, out of deadline order.
    q->sync([&] {
        for (const auto& [id, delay] : std::vector<std::pair<int, std::chrono::microseconds>>{
                 {3, 40000us}, {1, 10000us}, {2, 20000us}, {0, 1us}})
            q->after(delay, [&r, id = id] { r.add(id); });
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return r.get().size() == 4; }));
    EXPECT_EQ(r.get(), (std::vector<int>{0, 1, 2, 3}));

    // A handler that files itself again and again with the shortest wait
    // does not hold the queue: work posted meanwhile runs within a few
    // rounds, not after the chain ends.
    constexpr int rounds = 200000;
    std::atomic<int> round{0};
    std::atomic<int> postedRanAt{-1};
    std::atomic<bool> chainEnded{false};
    std::function<void()> again = [&] {
        if (round.fetch_add(1) + 1 < rounds && postedRanAt.load() < 0) q->after(1ns, again);
        else chainEnded = true;
    };
    q->sync([&] { q->after(1ns, again); });
    q->async([&] { postedRanAt = round.load(); });
    // Nothing of the chain is left on the queue once it has ended.
    ASSERT_TRUE(testsupport::waitUntil([&] { return chainEnded.load(); }, 60s));
    EXPECT_GE(postedRanAt.load(), 0);
    EXPECT_LT(postedRanAt.load(), rounds);
}

TEST(Dispatch, SyncWaitsAndRunsInlineOnItsOwnQueue) {
    auto q = DispatchQueue::create("test.sync");
    int value = 0;
    q->sync([&] {
        value = 1;
        q->sync([&] { value = 2; });  // no deadlock
    });
    EXPECT_EQ(value, 2);
}

TEST(Dispatch, MainQueueIsTheGuiThread) {
    auto mainQ = DispatchQueue::main();
    EXPECT_TRUE(mainQ->isCurrent());
    auto worker = DispatchQueue::create("test.hop");
    std::atomic<bool> ranOnMain{false};
    worker->async([&] { mainQ->async([&] { ranOnMain = mainQ->isCurrent(); }); });
    EXPECT_TRUE(testsupport::waitUntil([&] { return ranOnMain.load(); }));
}

TEST(Dispatch, RepeatingTimerFiresAndNeverAfterCancelReturns) {
    auto q = DispatchQueue::create("test.timer");
    std::atomic<int> fires{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> firedAfterCancel{false};
    auto timer = q->repeating(2ms, [&] {
        if (cancelled) firedAfterCancel = true;
        ++fires;
        std::this_thread::sleep_for(1ms);  // widen the window for a race
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return fires >= 5; }));
    timer->cancel();
    cancelled = true;
    std::this_thread::sleep_for(30ms);
    q->sync([] {});
    EXPECT_FALSE(firedAfterCancel);
    EXPECT_TRUE(timer->isCancelled());
}

TEST(Dispatch, TimerCancelledBeforeFirstFireNeverFires) {
    auto q = DispatchQueue::create("test.timer2");
    std::atomic<int> fires{0};
    {
        auto timer = q->repeating(5ms, [&] { ++fires; });
        timer->cancel();
    }
    auto other = q->repeating(5ms, [&] { ++fires; });
    other.reset();  // dropping the handle cancels too
    std::this_thread::sleep_for(40ms);
    q->sync([] {});
    EXPECT_EQ(fires, 0);
}

TEST(Dispatch, ReadSourceWakesOnARealUdpDatagram) {
    auto q = DispatchQueue::create("test.read");
    int rx = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(rx, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(rx, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(rx, reinterpret_cast<sockaddr*>(&a), &len);

    std::mutex m;
    std::vector<std::string> got;
    auto src = q->readSource(rx, [&] {
        EXPECT_TRUE(q->isCurrent());
        char buf[64];
        ssize_t n;
        while ((n = ::recv(rx, buf, sizeof buf, 0)) > 0) {
            std::lock_guard l(m);
            got.emplace_back(buf, static_cast<size_t>(n));
        }
    });

    int tx = ::socket(AF_INET, SOCK_DGRAM, 0);
    ::sendto(tx, "hello", 5, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ASSERT_TRUE(testsupport::waitUntil([&] { std::lock_guard l(m); return !got.empty(); }));
    EXPECT_EQ(got.front(), "hello");

    // Cancelled: the descriptor is closed only once it is no longer watched,
    // and later datagrams wake nothing.
    std::atomic<bool> unwatched{false};
    src->cancel([&] {
        ::close(rx);
        unwatched = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return unwatched.load(); }));
    ::sendto(tx, "late", 4, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::this_thread::sleep_for(20ms);
    q->sync([] {});
    std::lock_guard l(m);
    EXPECT_EQ(got.size(), 1u);
    ::close(tx);
}

TEST(Dispatch, AHandlerMayCancelItsOwnSource) {
    auto q = DispatchQueue::create("test.selfcancel");
    std::atomic<int> fires{0};
    std::unique_ptr<platform::TimerSource> timer;
    auto owned = std::make_shared<int>(7);  // a capture that must outlive the running handler
    q->sync([&] {
        timer = q->repeating(1ms, [&, owned] {
            timer->cancel();
            fires += *owned;  // still valid after cancelling itself
        });
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return fires.load() > 0; }));
    std::this_thread::sleep_for(10ms);
    q->sync([] {});
    EXPECT_EQ(fires.load(), 7);
}

namespace {
std::mutex warningsLock;
std::vector<std::string> warnings;
void keepWarning(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard l(warningsLock);
    warnings.push_back(text.toStdString());
}
} // namespace

TEST(Dispatch, AQueueWithTimersGoesWithoutQtComplainingAboutThreads) {
    // Qt stops a timer only on its own thread; a queue taken apart from
    // another thread must not leave that to the wrong one.
    {
        std::lock_guard l(warningsLock);
        warnings.clear();
    }
    const auto previous = qInstallMessageHandler(keepWarning);
    {
        auto q = DispatchQueue::create("test.timers");
        std::atomic<bool> ran{false};
        q->after(1ms, [&] { ran = true; });
        q->after(1h, [] {});  // still pending when the queue goes
        auto timer = q->repeating(5ms, [] {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return ran.load(); }));
        timer.reset();
    }
    qInstallMessageHandler(previous);
    std::lock_guard l(warningsLock);
    EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.front());
}
