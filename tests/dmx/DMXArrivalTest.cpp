// Where a datagram arrived and where it was addressed: the kernel's own
// control data, hand-made records the walk must survive, and the unicast test.
#include "dmx/DMXReceiver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Control = std::vector<std::byte>;

// Control data as the kernel lays it out: records made with the CMSG macros.
struct Record {
    int level;
    int type;
    std::vector<std::byte> data;
};

// Adds up the space of all records first, because CMSG_FIRSTHDR and CMSG_NXTHDR walk only within
// msg_controllen, then fills in one record after another. The records together must fit in the
// 2048 bytes of the buffer.
Control controlOf(const std::vector<Record>& records) {
    std::size_t size = 0;
    for (const auto& r : records) size += CMSG_SPACE(r.data.size());
    alignas(cmsghdr) static std::byte buf[2048];
    // The buffer is static and still holds the records of the previous call. CMSG_NXTHDR may look
    // at the length field of the next header before it is written, so the bytes have to be zero.
    std::memset(buf, 0, sizeof buf);
    msghdr msg{};
    msg.msg_control = buf;
    msg.msg_controllen = size;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    for (const auto& r : records) {
        c->cmsg_level = r.level;
        c->cmsg_type = r.type;
        // This length counts header and data but not the padding behind them, which CMSG_SPACE
        // includes. On 64-bit Linux a four-byte TTL has length 20 and takes up 24 bytes.
        c->cmsg_len = CMSG_LEN(r.data.size());
        std::memcpy(CMSG_DATA(c), r.data.data(), r.data.size());
        c = CMSG_NXTHDR(&msg, c);
    }
    return Control(buf, buf + size);
}

// The default reply address differs from the destinations used here, so a parser reading
// ipi_spec_dst instead of ipi_addr would give a wrong result.
Record pktinfo(int ifindex, const char* dst, const char* specDst = "10.9.9.9") {
    in_pktinfo info{};
    info.ipi_ifindex = ifindex;
    inet_pton(AF_INET, dst, &info.ipi_addr);
    inet_pton(AF_INET, specDst, &info.ipi_spec_dst);
    std::vector<std::byte> d(sizeof info);
    std::memcpy(d.data(), &info, sizeof info);
    return {IPPROTO_IP, IP_PKTINFO, d};
}

Record ttl(int value) {
    std::vector<std::byte> d(sizeof(int));
    std::memcpy(d.data(), &value, sizeof value);
    return {IPPROTO_IP, IP_TTL, d};
}

} // namespace

TEST(DMXArrival, ReadsTheKernelsOwnControlData) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    const int one = 1;
    ASSERT_EQ(::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one), 0);
    ASSERT_EQ(::setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &one, sizeof one), 0);  // a record before or after ours
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    // The socket was bound to port 0, so the kernel picked the port; it has to be read back before
    // a datagram can be sent to it.
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    sockaddr_in to = a;
    inet_pton(AF_INET, "127.0.0.9", &to.sin_addr);  // lo takes all of 127/8: the header says .9
    ASSERT_EQ(::sendto(fd, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 1);

    char data[16];
    alignas(cmsghdr) std::byte control[256];
    iovec v{data, sizeof data};
    msghdr msg{};
    msg.msg_iov = &v;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ASSERT_EQ(::recvmsg(fd, &msg, 0), 1);
    ::close(fd);

    // recvmsg has replaced msg_controllen with the number of bytes it wrote. The span still covers
    // the whole buffer, whose tail was never set, so that length alone has to end the walk.
    const auto arrival =
        DMXReceiver::parseArrival(std::span<const std::byte>(control, sizeof control),
                                  static_cast<long>(msg.msg_controllen));
    EXPECT_EQ(arrival.ifIndex, ::if_nametoindex("lo"));
    EXPECT_EQ(arrival.dst, 0x7f000009u);
}

TEST(DMXArrival, WalksRecordsAndStopsAtTheFirstBadOne) {
    const auto good = controlOf({ttl(4), pktinfo(3, "10.1.0.255")});
    const DMXArrival found{3u, 0x0a0100ffu};
    EXPECT_EQ(DMXReceiver::parseArrival(good, static_cast<long>(good.size())), found);
    // The destination is the header's, never the reply address.
    EXPECT_EQ(DMXReceiver::parseArrival(good, static_cast<long>(good.size())).dst, 0x0a0100ffu);

    // When two records carry packet information the later one wins, interface and destination
    // together.
    const auto later = controlOf({pktinfo(3, "10.1.0.255"), pktinfo(5, "239.255.0.1")});
    EXPECT_EQ(DMXReceiver::parseArrival(later, static_cast<long>(later.size())), (DMXArrival{5u, 0xefff0001u}));

    struct Case {
        const char* what;
        long length;
        std::function<void(Control&)> spoil;
        DMXArrival expected;
    };
    // The offset of the packet information behind the TTL record. With 64-bit Linux sizes it is
    // 24, and the whole of good is 24 + 32 = 56 bytes.
    const std::size_t firstSpace = CMSG_SPACE(sizeof(int));
    // A length beyond the buffer is held to the buffer's size, so both records are still read. Cut
    // by 8, 48 bytes are left, but the second record needs 24 + 28 = 52, so nothing is found.
    const std::vector<Case> cases = {
        {"no length", 0, {}, {}},
        {"negative length", -5, {}, {}},
        {"length past the buffer", 1 << 20, {}, found},
        {"cut inside the second record", static_cast<long>(good.size() - 8), {}, {}},
        {"first record shorter than its header",
         static_cast<long>(good.size()),
         [](Control& c) {
             // The length is the first field of cmsghdr here, so these bytes overwrite it. The
             // intact packet information behind it must not be reported, as there is no usable
             // length to step by.
             const std::size_t l = 4;
             std::memcpy(c.data(), &l, sizeof l);
         },
         {}},
        {"first record longer than the data",
         static_cast<long>(good.size()),
         [&](Control& c) {
             const std::size_t l = good.size() + 1;
             std::memcpy(c.data(), &l, sizeof l);
         },
         {}},
        {"packet information too short",
         static_cast<long>(good.size()),
         [&](Control& c) {
             const std::size_t l = CMSG_LEN(sizeof(in_pktinfo) - 1);
             std::memcpy(c.data() + firstSpace, &l, sizeof l);
         },
         {}},
        {"packet information at another level",
         static_cast<long>(good.size()),
         [&](Control& c) {
             // The type stays IP_PKTINFO, so this shows that a type counts only together with its
             // level.
             const int level = SOL_SOCKET;
             std::memcpy(c.data() + firstSpace + offsetof(cmsghdr, cmsg_level), &level, sizeof level);
         },
         {}},
    };
    for (const auto& c : cases) {
        Control bytes = good;
        // Calling an empty std::function throws, and the cases that change only the length have
        // none.
        if (c.spoil) c.spoil(bytes);
        EXPECT_EQ(DMXReceiver::parseArrival(bytes, c.length), c.expected) << c.what;
    }

    // Bytes that do not start where a cmsghdr may: copied, not misread.
    Control shifted(good.size() + 1);
    std::memcpy(shifted.data() + 1, good.data(), good.size());
    EXPECT_EQ(DMXReceiver::parseArrival(std::span(shifted).subspan(1), static_cast<long>(good.size())), found);
}

TEST(DMXArrival, UnicastTable) {
    struct Case {
        const char* dst;
        std::optional<std::string> ip;
        std::optional<std::string> mask;
        bool unicast;
    };
    const std::vector<Case> cases = {
        {"10.0.0.5", "10.0.0.1", "255.255.255.0", true},
        {"10.0.0.255", "10.0.0.1", "255.255.255.0", false},        // directed broadcast
        {"10.0.255.255", "10.0.0.1", "255.255.0.0", false},
        {"10.0.0.255", "10.0.0.1", "255.255.0.0", true},           // inside a wider subnet
        {"255.255.255.255", "10.0.0.1", "255.255.255.0", false},   // limited broadcast
        {"255.255.255.255", std::nullopt, std::nullopt, false},
        {"239.255.0.1", std::nullopt, std::nullopt, false},        // multicast
        {"224.0.0.1", "10.0.0.1", "255.255.255.0", false},
        {"239.255.255.255", "10.0.0.1", "255.255.255.0", false},
        {"10.0.0.255", "10.0.0.1", "255.255.255.255", true},       // all-ones netmask
        {"10.0.0.255", "10.0.0.1", "0.0.0.0", true},               // no netmask
        {"10.0.0.255", std::nullopt, "255.255.255.0", true},       // no address
        {"10.0.0.255", "10.0.0.1", std::nullopt, true},
        {"10.0.0.255", "10.0.0", "255.255.255.0", true},           // three numbers
        {"10.0.0.255", "10.0.0.256", "255.255.255.0", true},       // beyond 255
        {"10.0.0.255", "10..0.0.1", "255.255.255.0", false},       // empty pieces dropped
        {"10.0.0.255", "10.0.x.0.1", "255.255.255.0", false},      // a piece that is no number dropped
        {"10.0.0.255", "", "255.255.255.0", true},
    };
    for (const auto& c : cases) {
        in_addr a{};
        ASSERT_EQ(inet_pton(AF_INET, c.dst, &a), 1);
        EXPECT_EQ(DMXReceiver::isUnicast(ntohl(a.s_addr), c.ip, c.mask), c.unicast)
            << c.dst << " with " << c.ip.value_or("(none)") << "/" << c.mask.value_or("(none)");
    }
}
