// A GALAXY's byte stream, arriving in reads whose sizes the first byte
// picks, through the line cutter and the read-back match: the lines are the
// same whichever way the stream was split, none is empty, blank at an end or
// a ping answer, the ping answers left out are counted the same whichever
// way, nothing but an unfinished line waits, and a line's control
// value, when it has one, splits it at its first "=" with the value matching
// itself in any letter case.
#include "devices/show/GalaxyLines.h"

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

std::string upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

struct Cut {
    std::vector<std::string> lines;
    std::size_t pingAnswers = 0;
    bool operator==(const Cut&) const = default;
};

Cut cut(std::string_view stream, std::size_t step) {
    GalaxyLines::Cutter cutter;
    std::vector<std::string> all;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        for (auto& line : cutter.feed(stream.substr(at, step))) {
            check(!line.empty() && !edgeBlank(line.front()) && !edgeBlank(line.back()));
            check(!GalaxyLines::isPingAnswer(line));
            if (const auto kv = GalaxyLines::control(line)) {
                check(line.find('=') != std::string::npos);
                check(kv->first.find('=') == std::string::npos);
                check(GalaxyLines::sameValue(kv->second, upper(kv->second)));
            } else {
                check(line.find('=') == std::string::npos);
            }
            all.push_back(std::move(line));
        }
        const std::size_t lastLineFeed = stream.substr(0, at + step).rfind('\n');
        const std::size_t fed = std::min(stream.size(), at + step);
        check(cutter.pending() == (lastLineFeed == std::string_view::npos ? fed : fed - lastLineFeed - 1));
    }
    return {all, cutter.pingAnswers()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t step = data[0] % 16 + 1;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    check(cut(stream, step) == cut(stream, stream.size() + 1));
    return 0;
}
