#include "dmx/DMXArrival.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

namespace DMXArrivals {

namespace {

// Control data larger than this holds nothing the receiver asks for.
constexpr std::size_t maxControl = 1024;

} // namespace

DMXArrival parse(std::span<const std::byte> control, long length) {
    DMXArrival a;
    const std::size_t limit =
        std::min({control.size(), length < 0 ? std::size_t{0} : static_cast<std::size_t>(length), maxControl});
    // The CMSG macros walk a buffer aligned for cmsghdr; the caller's bytes
    // may sit anywhere, so they are copied into one.
    alignas(cmsghdr) std::array<std::byte, maxControl> buf{};
    if (limit > 0) std::memcpy(buf.data(), control.data(), limit);
    msghdr msg{};
    msg.msg_control = buf.data();
    msg.msg_controllen = limit;
    const std::byte* end = buf.data() + limit;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        // The record's own length first: it must cover its header and stay
        // inside what the kernel filled in.
        const auto room = static_cast<std::size_t>(end - reinterpret_cast<const std::byte*>(c));
        if (c->cmsg_len < sizeof(cmsghdr) || c->cmsg_len > room) break;
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
        if (c->cmsg_len < CMSG_LEN(sizeof(in_pktinfo))) continue;
        in_pktinfo info{};
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        a.ifIndex = static_cast<std::uint32_t>(info.ipi_ifindex);
        // ipi_addr is the header's destination; ipi_spec_dst is the local
        // address a reply would leave from.
        a.dst = ntohl(info.ipi_addr.s_addr);
    }
    return a;
}

std::optional<std::uint32_t> dottedQuad(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::vector<std::uint32_t> numbers;
    std::size_t at = 0;
    const std::string& s = *text;
    while (at <= s.size()) {
        const std::size_t dot = std::min(s.find('.', at), s.size());
        if (dot > at) {
            std::uint32_t n = 0;
            const char* b = s.data() + at;
            const char* e = s.data() + dot;
            const auto [ptr, ec] = std::from_chars(b, e, n);
            if (ec == std::errc() && ptr == e) numbers.push_back(n);
        }
        at = dot + 1;
    }
    if (numbers.size() != 4) return std::nullopt;
    std::uint32_t v = 0;
    for (std::uint32_t n : numbers) {
        if (n > 255) return std::nullopt;
        v = (v << 8) | n;
    }
    return v;
}

bool isUnicast(std::uint32_t dst, const std::optional<std::string>& ip, const std::optional<std::string>& netmask) {
    if (dst == 0xFFFFFFFFu || (dst >> 28) == 0xEu) return false;
    const auto address = dottedQuad(ip);
    const auto mask = dottedQuad(netmask);
    if (!address || !mask || *mask == 0xFFFFFFFFu || *mask == 0) return true;
    return dst != ((*address & *mask) | ~*mask);
}

namespace {

bool artHeader(std::span<const std::uint8_t> d, std::uint16_t op) {
    static constexpr std::uint8_t id[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
    if (d.size() < 12 || !std::equal(std::begin(id), std::end(id), d.begin())) return false;
    return static_cast<std::uint16_t>(d[8] | (d[9] << 8)) == op;
}

} // namespace

std::optional<int> artDmxUniverse(std::span<const std::uint8_t> d) {
    if (d.size() < 16 || !artHeader(d, 0x5000)) return std::nullopt;
    return d[14] | (d[15] << 8);
}

bool isArtPollReply(std::span<const std::uint8_t> d) { return artHeader(d, 0x2100); }

} // namespace DMXArrivals
