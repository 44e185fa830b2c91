// Host names turned into addresses without making the caller wait: the
// first ask starts a lookup and hears that it is running; answers are kept
// for a while, an old address is still used while it is looked up again.
#include "net/HostResolver.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using State = HostResolver::Answer::State;

namespace {

// A name service the test answers for; a lookup can be held until released.
struct FakeNames : std::enable_shared_from_this<FakeNames> {
    std::mutex m;
    std::condition_variable cv;
    std::map<std::string, std::string> table;
    bool held = false;
    std::atomic<int> calls{0};

    HostResolver::LookupFn fn() {
        // A lookup may outlive the test's own reference.
        return [self = shared_from_this()](const std::string& name) -> std::optional<std::string> {
            ++self->calls;
            std::unique_lock l(self->m);
            self->cv.wait(l, [&] { return !self->held; });
            auto it = self->table.find(name);
            if (it == self->table.end()) return std::nullopt;
            return it->second;
        };
    }
    void set(const std::string& name, const std::string& address) {
        std::lock_guard l(m);
        table[name] = address;
    }
    void hold(bool on) {
        {
            std::lock_guard l(m);
            held = on;
        }
        cv.notify_all();
    }
};

bool settles(HostResolver& r, const std::string& host, State state) {
    return testsupport::waitUntil([&] { return r.lookup(host).state == state; }, testsupport::patience);
}

} // namespace

TEST(HostResolver, AnAddressAnswersItselfWithoutALookup) {
    auto fake = std::make_shared<FakeNames>();
    FakeNames& names = *fake;
    HostResolver r(names.fn(), {});
    const auto a = r.lookup("10.1.2.3");
    EXPECT_EQ(a.state, State::resolved);
    EXPECT_EQ(a.address, "10.1.2.3");
    EXPECT_EQ(r.lookup("").reason, "cannot resolve ");
    // A zero byte would cut the text short: neither an address nor a name.
    const std::string cut("10.1.2.3\0.evil", 14);
    EXPECT_EQ(r.lookup(cut).state, State::failed);
    EXPECT_EQ(r.lookup(std::string("desk\0.lan", 9)).state, State::failed);
    EXPECT_EQ(names.calls, 0);
}

TEST(HostResolver, ANameIsLookedUpOffTheCallersThreadOnceAtATime) {
    auto fake = std::make_shared<FakeNames>();
    FakeNames& names = *fake;
    names.set("desk.local", "10.0.0.7");
    names.hold(true);
    HostResolver r(names.fn(), {});

    // The name service is stuck; asking does not wait for it.
    const auto first = r.lookup("desk.local");
    EXPECT_EQ(first.state, State::pending);
    EXPECT_EQ(first.reason, "not sent — the address of desk.local is still being looked up");
    EXPECT_EQ(r.lookup("desk.local").state, State::pending);
    ASSERT_TRUE(testsupport::waitUntil([&] { return names.calls == 1; }));
    names.hold(false);

    ASSERT_TRUE(settles(r, "desk.local", State::resolved));
    EXPECT_EQ(r.lookup("desk.local").address, "10.0.0.7");
    EXPECT_EQ(names.calls, 1);  // one lookup for every ask so far
}

TEST(HostResolver, AnOldAddressServesWhileItIsLookedUpAgainAndFailuresAreRetried) {
    auto fake = std::make_shared<FakeNames>();
    FakeNames& names = *fake;
    names.set("desk.local", "10.0.0.7");
    HostResolver r(names.fn(), {50ms, 50ms});
    ASSERT_TRUE(settles(r, "desk.local", State::resolved));

    // The address moved; until the fresh answer is in, the old one is used.
    names.set("desk.local", "10.0.0.8");
    names.hold(true);
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(r.lookup("desk.local").address, "10.0.0.7");
    names.hold(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return r.lookup("desk.local").address == "10.0.0.8"; }));

    // A name that does not resolve says so, and is tried again later.
    ASSERT_TRUE(settles(r, "later.local", State::failed));
    EXPECT_EQ(r.lookup("later.local").reason, "cannot resolve later.local");
    names.set("later.local", "10.0.0.9");
    ASSERT_TRUE(settles(r, "later.local", State::resolved));
    EXPECT_EQ(r.lookup("later.local").address, "10.0.0.9");
}

TEST(HostResolver, AFailedRefreshKeepsTheLastGoodAddressUntilAnotherLookupSucceeds) {
    auto fake = std::make_shared<FakeNames>();
    FakeNames& names = *fake;
    names.set("desk.local", "127.0.0.7");
    HostResolver r(names.fn(), {30ms, 30ms});
    ASSERT_TRUE(settles(r, "desk.local", State::resolved));

    // The name server misses an answer: the working address stays, and the
    // name is asked again.
    {
        std::lock_guard l(names.m);
        names.table.clear();
    }
    const int before = names.calls;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto a = r.lookup("desk.local");
        EXPECT_TRUE(a.resolved()) << a.reason;
        EXPECT_EQ(a.address, "127.0.0.7");
        return names.calls >= before + 3;
    }));

    names.set("desk.local", "127.0.0.8");
    ASSERT_TRUE(testsupport::waitUntil([&] { return r.lookup("desk.local").address == "127.0.0.8"; }));
}

TEST(HostResolver, TheSystemNameServiceKnowsLocalhost) {
    // localhost comes from the hosts file; no name server is asked.
    EXPECT_EQ(HostResolver::systemLookup("localhost"), "127.0.0.1");
    EXPECT_TRUE(HostResolver::isIPv4Literal("192.168.1.20"));
    EXPECT_FALSE(HostResolver::isIPv4Literal("192.168.1"));
    EXPECT_FALSE(HostResolver::isIPv4Literal("desk.local"));
    EXPECT_FALSE(HostResolver::isIPv4Literal("10.0.0.1:9000"));
}
