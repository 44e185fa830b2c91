// The stream framer on arbitrary bytes in arbitrary reads: bounded memory,
// no packet over the largest size, nothing after a refusal, and for SLIP and
// length-prefixed streams the same packets as when the stream arrives whole.
#include "net/OSCStreamFramer.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

using Mode = OSCStreamFramer::Mode;
using Packets = std::vector<OSCStreamFramer::Bytes>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const Mode modes[] = {Mode::automatic, Mode::slip, Mode::lengthPrefixed, Mode::unframed};
    const Mode mode = modes[data[0] % 4];
    const std::size_t maxChunk = 1 + data[1];
    const std::span<const std::uint8_t> stream(data + 2, size - 2);

    OSCStreamFramer chunked(mode);
    Packets got;
    std::size_t o = 0;
    unsigned step = data[1];
    while (o < stream.size()) {
        step = step * 1103515245u + 12345u;
        const std::size_t n = std::min<std::size_t>(1 + (step >> 16) % maxChunk, stream.size() - o);
        const bool wasRefused = std::holds_alternative<OSCStreamFramer::Refused>(chunked.framing());
        auto packets = chunked.feed(stream.subspan(o, n));
        check(!wasRefused || packets.empty());
        check(chunked.pending() <= OSCStreamFramer::maxPacket + 4);
        for (auto& p : packets) {
            check(!p.empty() && p.size() <= OSCStreamFramer::maxPacket);
            got.push_back(std::move(p));
        }
        o += n;
    }

    if (mode == Mode::slip || mode == Mode::lengthPrefixed) {
        OSCStreamFramer whole(mode);
        check(whole.feed(stream) == got);
        check(whole.framing() == chunked.framing());
        // Each packet framed again comes out unchanged.
        for (const auto& p : got) {
            OSCStreamFramer again(mode);
            const auto out = again.feed(OSCStreamFramer::encode(p, whole.framing()));
            if (!std::holds_alternative<OSCStreamFramer::Refused>(whole.framing())) check(out == Packets{p});
        }
    }
    return 0;
}
