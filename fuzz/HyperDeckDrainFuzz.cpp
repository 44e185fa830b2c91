// A HyperDeck's byte stream, arriving in reads whose sizes the first byte
// picks, through the cutter: nothing past the cap is ever kept, a line comes
// out trimmed and never ending in ":", a block has a head and its fields
// are keys and values without blanks at either end; and the pieces are the same
// whichever way the stream was split.
#include "devices/video/HyperDeckDrain.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool edgeBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::vector<HyperDeckDrain::Piece> cut(std::string_view stream, std::size_t step, bool& overflowed) {
    HyperDeckDrain::Cutter cutter;
    std::vector<HyperDeckDrain::Piece> all;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        if (!cutter.append(stream.substr(at, step))) {
            overflowed = true;
            return all;
        }
        for (auto& p : cutter.drain()) {
            check(!p.text.empty());
            if (!p.block) {
                check(!edgeBlank(p.text.front()) && !edgeBlank(p.text.back()) && p.text.back() != ':');
            } else {
                const auto b = HyperDeckDrain::readBlock(p.text);
                check(!b.head.empty());
                for (const auto& [key, value] : b.fields) {
                    if (!key.empty()) check(!edgeBlank(key.front()) && !edgeBlank(key.back()));
                    if (!value.empty()) check(!edgeBlank(value.front()) && !edgeBlank(value.back()));
                }
            }
            all.push_back(std::move(p));
        }
        check(cutter.pending() <= HyperDeckDrain::cap);
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t step = data[0] % 16 + 1;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    bool overflowA = false, overflowB = false;
    const auto inSteps = cut(stream, step, overflowA);
    const auto whole = cut(stream, stream.size() + 1, overflowB);
    if (overflowA || overflowB) return 0;
    check(inSteps.size() == whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        check(inSteps[i].block == whole[i].block && inSteps[i].text == whole[i].text);
    return 0;
}
