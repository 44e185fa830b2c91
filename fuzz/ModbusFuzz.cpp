// The Modbus TCP deframer and reply parsers on arbitrary bytes. The input is
// cut into chunks as a socket might deliver it (each chunk's length in a
// leading byte); after every fault-free feed less than one frame is pending,
// and every reply is read for bits and as a write echo.
#include "devices/show/Modbus.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void readReply(const Modbus::Reply& reply, int count, std::span<const std::uint8_t> request) {
    check(reply.data.size() <= 252);
    if (const auto b = Modbus::bits(reply, count)) {
        check(static_cast<int>(b->size()) == count);
        check(!reply.isException());
        check(reply.data.size() == static_cast<std::size_t>(reply.data[0]) + 1);
    }
    if (Modbus::confirms(reply, request)) {
        check(!reply.isException());
        check(reply.data.size() == 4 && request.size() >= 5 && request[0] == reply.function);
    }
    if (reply.exception()) check(reply.isException() && !reply.data.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // The count asked for and a write request to compare echoes with.
    const int count = static_cast<int>((data[0] << 8) | data[1]) - 8;
    const auto request = Modbus::writeCoil(data[2], (data[2] & 0x80) != 0);
    std::span<const std::uint8_t> rest(data + 3, size - 3);

    Modbus::Deframer deframer;
    while (!rest.empty()) {
        const std::size_t chunk = std::min<std::size_t>(rest.size() - 1, rest[0]);
        const auto fed = deframer.feed(rest.subspan(1, chunk));
        rest = rest.subspan(1 + chunk);
        for (const auto& reply : fed.replies) readReply(reply, count, request);
        if (fed.fault) {
            // The offending header stays in front.
            check(deframer.pending.size() >= 7);
            return 0;
        }
        check(deframer.pending.size() <= 259);
        if (deframer.pending.size() >= 7) {
            const std::size_t length = static_cast<std::size_t>((deframer.pending[4] << 8) | deframer.pending[5]);
            check(deframer.pending.size() < length + 6);
        }
    }
    return 0;
}
