#include "engine/ArrivalStamp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A control area as recvmsg() fills it, built with the CMSG macros.
struct Control {
    alignas(cmsghdr) unsigned char buf[256] = {};
    msghdr msg{};
    std::size_t used = 0;

    Control() {
        msg.msg_control = buf;
        msg.msg_controllen = 0;
    }
    cmsghdr* add(int level, int type, const void* data, std::size_t length) {
        auto* c = reinterpret_cast<cmsghdr*>(buf + used);
        c->cmsg_len = CMSG_LEN(length);
        c->cmsg_level = level;
        c->cmsg_type = type;
        std::memcpy(CMSG_DATA(c), data, length);
        used += CMSG_SPACE(length);
        msg.msg_controllen = used;
        return c;
    }
};

const timespec stamp{1700000000, 123456789};

in_pktinfo somePktinfo() {
    in_pktinfo p{};
    p.ipi_ifindex = 1;
    return p;
}

} // namespace

TEST(ArrivalStamp, FindsTheKernelStampAmongTheControlMessages) {
    const auto pkt = somePktinfo();
    struct Case { const char* what; std::function<void(Control&)> build; std::optional<timespec> want; };
    const std::vector<Case> cases = {
        {"after another message",
         [&](Control& c) {
             c.add(IPPROTO_IP, IP_PKTINFO, &pkt, sizeof pkt);
             c.add(SOL_SOCKET, SCM_TIMESTAMPNS, &stamp, sizeof stamp);
         },
         stamp},
        {"no stamp", [&](Control& c) { c.add(IPPROTO_IP, IP_PKTINFO, &pkt, sizeof pkt); }, std::nullopt},
        {"no control area at all", [](Control& c) { c.msg.msg_control = nullptr; }, std::nullopt},
        {"a header claiming 8 bytes ends the walk",
         [&](Control& c) {
             c.add(IPPROTO_IP, IP_PKTINFO, &pkt, sizeof pkt)->cmsg_len = 8;
             c.add(SOL_SOCKET, SCM_TIMESTAMPNS, &stamp, sizeof stamp);
         },
         std::nullopt},
        {"a stamp running past the control area",
         [&](Control& c) {
             c.add(SOL_SOCKET, SCM_TIMESTAMPNS, &stamp, sizeof stamp);
             c.msg.msg_controllen = CMSG_LEN(sizeof stamp) - 4;
         },
         std::nullopt},
        {"a stamp too short to hold a time",
         [&](Control& c) { c.add(SOL_SOCKET, SCM_TIMESTAMPNS, &stamp, sizeof stamp)->cmsg_len = CMSG_LEN(8); },
         std::nullopt},
        {"the same type at another level",
         [&](Control& c) { c.add(IPPROTO_IP, SCM_TIMESTAMPNS, &stamp, sizeof stamp); }, std::nullopt},
        {"nanoseconds out of range",
         [](Control& c) {
             const timespec bad{1700000000, 1000000000};
             c.add(SOL_SOCKET, SCM_TIMESTAMPNS, &bad, sizeof bad);
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        Control control;
        c.build(control);
        const auto got = ArrivalStamp::kernelStamp(control.msg);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(got->tv_sec, c.want->tv_sec) << c.what;
            EXPECT_EQ(got->tv_nsec, c.want->tv_nsec) << c.what;
        }
    }
}

TEST(ArrivalStamp, AKernelStampBecomesAMonotonicTimeByItsAge) {
    const platform::MonoTime nowMono = platform::monoNow();
    const platform::WallTime nowWall(std::chrono::seconds(1700000010));
    EXPECT_EQ(ArrivalStamp::fromKernel(std::nullopt, nowMono, nowWall), std::nullopt);
    EXPECT_EQ(ArrivalStamp::fromKernel(timespec{0, 0}, nowMono, nowWall), std::nullopt);
    EXPECT_EQ(ArrivalStamp::fromKernel(timespec{1700000008, 500000000}, nowMono, nowWall), nowMono - 1500ms);
    EXPECT_EQ(ArrivalStamp::fromKernel(timespec{1700000010, 0}, nowMono, nowWall), nowMono);
    // A stamp ahead of the wall clock (the clock was set back meanwhile) is now.
    EXPECT_EQ(ArrivalStamp::fromKernel(timespec{1700000020, 0}, nowMono, nowWall), nowMono);
}

TEST(ArrivalStamp, APacketsOwnStampIsItsArrivalUnlessItLiesAhead) {
    const platform::MonoTime now = platform::monoNow();
    EXPECT_EQ(ArrivalStamp::fromHostClock(std::nullopt, now), std::nullopt);
    EXPECT_EQ(ArrivalStamp::fromHostClock(platform::MonoTime{}, now), std::nullopt);
    EXPECT_EQ(ArrivalStamp::fromHostClock(now - 20ms, now), now - 20ms);
    EXPECT_EQ(ArrivalStamp::fromHostClock(now, now), now);
    EXPECT_EQ(ArrivalStamp::fromHostClock(now + 20ms, now), now);
}

TEST(ArrivalStamp, ADatagramArrivesWhenTheKernelGotItNotWhenItWasRead) {
    const int rx = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int tx = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(rx, 0);
    ASSERT_GE(tx, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(rx, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(rx, reinterpret_cast<sockaddr*>(&a), &len);

    auto receive = [&](std::optional<platform::MonoTime>& arrival) {
        char data[64];
        alignas(cmsghdr) char control[64];
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(rx, &msg, 0);
        arrival = ArrivalStamp::arrival(msg);
        return n;
    };

    // Without asking, the kernel adds no stamp.
    ASSERT_EQ(::sendto(tx, "x", 1, 0, reinterpret_cast<sockaddr*>(&a), sizeof a), 1);
    std::optional<platform::MonoTime> arrival;
    ASSERT_EQ(receive(arrival), 1);
    EXPECT_EQ(arrival, std::nullopt);

    ASSERT_TRUE(ArrivalStamp::enable(rx));
    // The kernel switches its receive stamps on shortly after the first
    // socket asks; until then it stamps a datagram when it is read.
    std::this_thread::sleep_for(100ms);
    const auto before = platform::monoNow();
    ASSERT_EQ(::sendto(tx, "/go", 3, 0, reinterpret_cast<sockaddr*>(&a), sizeof a), 3);
    const auto after = platform::monoNow();
    std::this_thread::sleep_for(150ms);  // the datagram waits, as it would behind a busy main thread
    ASSERT_EQ(receive(arrival), 3);
    const auto readAt = platform::monoNow();
    ASSERT_TRUE(arrival.has_value());
    // Converting between the clocks costs a little on either side.
    EXPECT_GE(*arrival, before - 5ms);
    EXPECT_LE(*arrival, after + 5ms);
    EXPECT_LE(*arrival, readAt - 140ms);
    ::close(rx);
    ::close(tx);
}

// Clocks the test sets and steps: the monotonic clock runs on as the test
// says, the wall clock is the monotonic one plus an offset the test steps.
namespace {
struct SteppedClocks {
    std::shared_ptr<platform::MonoTime> mono = std::make_shared<platform::MonoTime>(std::chrono::hours(1000));
    std::shared_ptr<std::chrono::nanoseconds> offset =
        std::make_shared<std::chrono::nanoseconds>(std::chrono::seconds(1700000000) - std::chrono::hours(1000));
    ArrivalStamp::Clocks clocks() const {
        return {[m = mono] { return *m; },
                [m = mono, o = offset] { return platform::WallTime(m->time_since_epoch() + *o); }};
    }
    platform::WallTime wallAt(platform::MonoTime at) const { return platform::WallTime(at.time_since_epoch() + *offset); }
    static timespec stampOf(platform::WallTime t) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
        return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    }
};
}  // namespace

// A datagram's stamp is taken by the kernel on its wall clock; the wall
// clock is stepped while it waits to be read. Whatever the step, it is never
// dated before the datagram read before it, nor after the moment it is read.
TEST(ArrivalStamp, AWallClockStepWhileADatagramWaitsNeverDatesItBeforeTheOneBefore) {
    struct Case {
        const char* what;
        std::chrono::milliseconds step;  // of the wall clock, while the second datagram waits
        std::chrono::milliseconds secondAfter;  // the second's real arrival after the first's
        std::chrono::milliseconds waited;  // before it is read
        std::chrono::milliseconds want;  // its arrival after the first's
    };
    const Case cases[] = {
        // The stamp predates the step: read with the clock as it stood.
        {"a step forward of 10 s", 10000ms, 300ms, 50ms, 300ms},
        {"a step back of 10 s", -10000ms, 300ms, 50ms, 350ms},  // read as now, never before
        {"no step", 0ms, 300ms, 50ms, 300ms},
        {"a slew within what a time service does", 1ms, 300ms, 50ms, 299ms},
        {"a step forward of 200 ms", 200ms, 300ms, 50ms, 300ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SteppedClocks clocks;
        ArrivalStamp::InputArrivals input(clocks.clocks());
        // The first datagram, read 5 ms after it arrived.
        const platform::MonoTime first = *clocks.mono + 2s;
        const timespec firstStamp = SteppedClocks::stampOf(clocks.wallAt(first));
        *clocks.mono = first + 5ms;
        ASSERT_EQ(input.date(firstStamp), first);
        // The second arrives, and waits while the wall clock is stepped.
        const platform::MonoTime second = first + c.secondAfter;
        const timespec secondStamp = SteppedClocks::stampOf(clocks.wallAt(second));
        *clocks.offset += c.step;
        *clocks.mono = second + c.waited;
        const auto got = input.date(secondStamp);
        ASSERT_TRUE(got);
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*got - first), c.want);
        // After the step the clock is steady again: a third is dated exactly.
        const platform::MonoTime third = *clocks.mono + 400ms;
        const timespec thirdStamp = SteppedClocks::stampOf(clocks.wallAt(third));
        *clocks.mono = third + 1ms;
        EXPECT_EQ(input.date(thirdStamp), third);
    }
}

// Two datagrams queued before a step forward and read after it: the first
// read notices the step; the second is never dated before the first.
TEST(ArrivalStamp, DatagramsReadAfterAStepKeepTheirOrder) {
    SteppedClocks clocks;
    ArrivalStamp::InputArrivals input(clocks.clocks());
    const platform::MonoTime a = *clocks.mono + 1s;
    const platform::MonoTime b = a + 20ms;
    const timespec stampA = SteppedClocks::stampOf(clocks.wallAt(a));
    const timespec stampB = SteppedClocks::stampOf(clocks.wallAt(b));
    *clocks.offset += 5s;
    *clocks.mono = b + 10ms;
    const auto gotA = input.date(stampA);
    const auto gotB = input.date(stampB);
    ASSERT_TRUE(gotA && gotB);
    EXPECT_EQ(*gotA, a);
    EXPECT_GE(*gotB, *gotA);
    EXPECT_LE(*gotB, *clocks.mono);
    EXPECT_EQ(input.date(std::nullopt), std::nullopt) << "no stamp: handled as arriving now";
}
