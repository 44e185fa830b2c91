/*
 * Cuts a received byte stream into titled text blocks and reads the lines inside them.
 * Cutter::feed keeps unfinished text between calls and hands each finished block to parse; the
 * entries can then be read by label, route or keyValue, which give nothing for a line of the wrong
 * form. After an overflow the Cutter returns no blocks until reset is called. In the other
 * direction, routingBlock writes text that ends the way feed expects.
 */
#include "devices/video/VideohubBlocks.h"

#include "net/Utf8Repair.h"

#include <algorithm>
#include <charconv>

namespace VideohubBlocks {

std::vector<Block> Cutter::feed(std::string_view bytes) {
    std::vector<Block> out;
    if (overflowed_) return out;
    // With every CR dropped on arrival, CRLF and LF line ends look alike, even when a pair is
    // split between two reads.
    for (char c : bytes)
        if (c != '\r') buffer_.push_back(c);
    if (pending() > cap) {
        // More than any block of the protocol, whatever ends it.
        overflowed_ = true;
        // This runs before the search, so blocks completed by the same read are dropped too.
        buffer_.clear();
        buffer_.shrink_to_fit();
        head_ = scanned_ = 0;
        return out;
    }
    // An end of block is two LFs in a row; the first may be the last byte
    // already scanned.
    std::size_t at = scanned_ > head_ ? scanned_ - 1 : head_;
    for (;;) {
        const auto lf = buffer_.find("\n\n", at);
        if (lf == std::string::npos) break;
        out.push_back(parse(std::string_view(buffer_).substr(head_, lf - head_)));
        head_ = lf + 2;
        at = head_;
    }
    // The next call resumes one byte before this point, so a long block arriving in pieces is not
    // searched again from its start.
    scanned_ = buffer_.size();
    // Drop what was handed out once it is most of the buffer, so the copy
    // costs at most what was read.
    if (head_ > 0 && head_ * 2 >= buffer_.size()) {
        buffer_.erase(0, head_);
        // Both offsets count from the buffer's front and must move together: with 100 bytes and
        // head_ at 60, 40 bytes stay and scanned_ becomes 40.
        scanned_ -= head_;
        head_ = 0;
    }
    return out;
}

void Cutter::reset() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    head_ = scanned_ = 0;
    overflowed_ = false;
}

Block parse(std::string_view text) {
    const std::string decoded = utf8::repaired(text);
    Block b;
    // One allocation for the entries: a dump's block holds hundreds of
    // lines, and growing the list step by step cost ten times the cutting.
    b.entries.reserve(static_cast<std::size_t>(std::count(decoded.begin(), decoded.end(), '\n')));
    bool first = true;
    std::size_t start = 0;
    // Empty lines are skipped, and the first other line is the title. A last line without an LF
    // sets end to the size, so start passes it and the loop stops; start equal to the size adds
    // nothing.
    while (start <= decoded.size()) {
        auto end = decoded.find('\n', start);
        if (end == std::string::npos) end = decoded.size();
        if (end > start) {
            std::string line = decoded.substr(start, end - start);
            if (first) {
                b.title = std::move(line);
                first = false;
            } else {
                b.entries.push_back(std::move(line));
            }
        }
        start = end + 1;
    }
    return b;
}

std::optional<std::int64_t> integer(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // from_chars takes no plus sign, hence the strip above, but it would accept the minus left
    // over from "+-5".
    if (digits.empty() || digits.front() == '+' || (digits.front() == '-' && text.front() == '+')) return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The whole text must be used up, so "12a" is refused, as is a value too big for 64 bits.
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return v;
}

std::vector<std::string> words(std::string_view entry) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < entry.size()) {
        while (i < entry.size() && entry[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < entry.size() && entry[i] != ' ') ++i;
        // Trailing spaces leave i equal to start, and no empty word is added.
        if (i > start) out.emplace_back(entry.substr(start, i - start));
    }
    return out;
}

namespace {
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
} // namespace

std::optional<std::pair<std::string, std::string>> keyValue(std::string_view entry) {
    const auto colon = entry.find(':');
    // Only the first colon splits: "Time: 10:30" gives "Time" and "10:30".
    if (colon == std::string_view::npos) return std::nullopt;
    const auto key = trimmed(entry.substr(0, colon));
    const auto value = trimmed(entry.substr(colon + 1));
    if (key.empty() || value.empty()) return std::nullopt;
    return std::pair{std::string(key), std::string(value)};
}

std::optional<std::pair<std::int64_t, std::string>> label(std::string_view entry) {
    const auto space = entry.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto port = integer(entry.substr(0, space));
    if (!port) return std::nullopt;
    // Everything after the first space is kept as it stands: "0 Camera 1" gives 0 and "Camera 1",
    // and "3 " gives an empty label.
    return std::pair{*port, std::string(entry.substr(space + 1))};
}

std::optional<std::pair<std::int64_t, std::int64_t>> route(std::string_view entry) {
    const auto w = words(entry);
    // Only the form is checked here: exactly two integers, of either sign.
    if (w.size() != 2) return std::nullopt;
    const auto o = integer(w[0]);
    const auto i = integer(w[1]);
    if (!o || !i) return std::nullopt;
    return std::pair{*o, *i};
}

std::string routingBlock(const std::vector<std::pair<std::int64_t, std::int64_t>>& pairs) {
    std::string out = "VIDEO OUTPUT ROUTING:\n";
    for (const auto& [o, i] : pairs) out += std::to_string(o) + " " + std::to_string(i) + "\n";
    // This second LF makes the empty line that ends the block; the pair 0, 5 is written as "0 5"
    // on its own line before it.
    out += "\n";
    return out;
}

} // namespace VideohubBlocks
