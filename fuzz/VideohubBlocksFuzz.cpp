// The Videohub block cutter and its entry readers on arbitrary bytes in
// arbitrary reads: bounded memory, the same blocks however the stream is
// split, and every entry read without a fault.
#include "devices/video/VideohubBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Feeds one stream to two cutters, whole to the first and in pseudo-random pieces to the second,
// and flattens the blocks of both into string lists that must match. Flattening also runs the
// entry readers on every entry.
void check(bool ok) {
    if (!ok) std::abort();
}

std::vector<std::string> flat(const std::vector<VideohubBlocks::Block>& blocks) {
    std::vector<std::string> out;
    for (const auto& b : blocks) {
        check(!b.title.empty() || b.entries.empty());  // an empty block has neither
        // The bracket marks a title, so block boundaries survive flattening: title A with entry B
        // gives "[A", "B", while two titles give "[A", "[B".
        out.push_back("[" + b.title);
        for (const auto& e : b.entries) {
            check(!e.empty() && e.find('\n') == std::string::npos && e.find('\r') == std::string::npos);
            out.push_back(e);
            (void)VideohubBlocks::integer(e);
            (void)VideohubBlocks::words(e);
            if (auto kv = VideohubBlocks::keyValue(e)) check(!kv->first.empty() && !kv->second.empty());
            if (auto l = VideohubBlocks::label(e)) check(l->second.size() < e.size());
            (void)VideohubBlocks::route(e);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t maxChunk = 1 + data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    VideohubBlocks::Cutter whole;
    const auto expected = flat(whole.feed(stream));
    check(whole.pending() <= VideohubBlocks::Cutter::cap);

    VideohubBlocks::Cutter chunked;
    std::vector<std::string> got;
    std::size_t o = 0;
    unsigned step = data[0];
    while (o < stream.size()) {
        // The unsigned arithmetic wraps and depends only on the input, so a failing input replays
        // with the same cuts. A first byte of 2 gives pieces of at most 3 bytes, the first of them
        // 1 + 33676 % 3 = 2.
        step = step * 1103515245u + 12345u;
        const std::size_t n = std::min<std::size_t>(1 + (step >> 16) % maxChunk, stream.size() - o);
        const auto b = flat(chunked.feed(stream.substr(o, n)));
        got.insert(got.end(), b.begin(), b.end());
        check(chunked.pending() <= VideohubBlocks::Cutter::cap);
        o += n;
    }
    // After an overflow in either cutter the outputs need not agree; only the cap on pending bytes
    // is still checked.
    if (!whole.overflowed() && !chunked.overflowed()) {
        check(got == expected);
        check(chunked.pending() == whole.pending());
    }
    return 0;
}
