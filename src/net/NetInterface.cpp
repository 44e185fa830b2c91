#include "net/NetInterface.h"

#include <charconv>
#include <optional>
#include <vector>

namespace {

// The numbers 0-255 among the dot-separated pieces of the text. Empty pieces
// and pieces that do not read are dropped, not replaced.
std::vector<int> octets(const std::string& text) {
    std::vector<int> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        const char* b = text.data() + start;
        const char* e = text.data() + dot;
        int v = 0;
        auto [ptr, ec] = std::from_chars(b, e, v);
        if (b != e && ec == std::errc() && ptr == e && v >= 0 && v <= 255) out.push_back(v);
        start = dot + 1;
    }
    return out;
}

} // namespace

std::string NetInterface::broadcast() const {
    const auto a = octets(ip);
    const auto m = octets(netmask);
    if (a.size() != 4 || m.size() != 4) return "255.255.255.255";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out += '.';
        out += std::to_string((a[i] | ~m[i]) & 0xFF);
    }
    return out;
}
