// A PTZ camera's byte stream, arriving in reads whose sizes the first byte
// picks: the cutter loses and invents no byte, every frame ends at its only
// FF, what waits holds no FF, and every frame reads as a reply from camera 1
// or as nothing, with the power and position readers on each answer.
#include "devices/video/VISCA.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkFrame(const VISCA::Bytes& frame) {
    check(!frame.empty() && frame.back() == 0xFF);
    check(std::count(frame.begin(), frame.end(), std::uint8_t{0xFF}) == 1);
    const auto reply = VISCA::parse(frame);
    if (!reply) return;
    check(frame.size() >= 3 && frame.front() == 0x90);
    check(reply->socket >= 0 && reply->socket <= 15);
    using K = VISCA::Reply::Kind;
    if (reply->kind == K::answer) {
        check(reply->bytes.size() == frame.size() - 3);
        check(!reply->fault());
        const auto on = VISCA::power(reply->bytes);
        const auto at = VISCA::position(reply->bytes);
        check(!(on && at));
        if (at) check(at->pan >= -32768 && at->pan <= 32767 && at->tilt >= -32768 && at->tilt <= 32767);
    } else if (reply->kind == K::unknown) {
        check(reply->bytes == frame && !reply->fault());
    } else {
        check(reply->bytes.empty());
        const bool refusal = reply->kind != K::ack && reply->kind != K::completion;
        check(reply->fault().has_value() == refusal);
        if (refusal) check(!reply->fault()->empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t step = data[0] % 16 + 1;
    const VISCA::Bytes stream(data + 1, data + size);

    VISCA::Bytes buffer;
    VISCA::Bytes seen;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        const auto end = stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + step));
        buffer.insert(buffer.end(), stream.begin() + static_cast<std::ptrdiff_t>(at), end);
        for (const auto& frame : VISCA::frames(buffer)) {
            checkFrame(frame);
            seen.insert(seen.end(), frame.begin(), frame.end());
        }
        check(std::find(buffer.begin(), buffer.end(), std::uint8_t{0xFF}) == buffer.end());
    }
    seen.insert(seen.end(), buffer.begin(), buffer.end());
    check(seen == stream);

    // The whole input as one frame, FFs inside or not, and as an answer's
    // data bytes.
    if (const auto whole = VISCA::parse(stream))
        check(stream.size() >= 3 && stream.front() == 0x90 && stream.back() == 0xFF);
    (void)VISCA::power(stream);
    (void)VISCA::position(stream);
    return 0;
}
