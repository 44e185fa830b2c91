/*
 * Cuts a received byte stream into trimmed text lines and reads "<path>=<value>" pairs out of
 * them. Bytes collect in one string across calls to feed(), with one index for the start of the
 * uncut text and another for how far the search for a line feed has got. The free functions keep
 * no state and judge one line at a time.
 */
#include "devices/show/GalaxyLines.h"

#include "net/Utf8Repair.h"

#include <algorithm>

namespace GalaxyLines {

namespace {

bool galaxyBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmedBy(std::string_view s, bool (*drop)(char)) {
    while (!s.empty() && drop(s.front())) s.remove_prefix(1);
    while (!s.empty() && drop(s.back())) s.remove_suffix(1);
    return s;
}

bool galaxySpaceOrTab(char c) { return c == ' ' || c == '\t'; }

char galaxyLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void Cutter::reset() {
    clearRead();
    pingAnswers_ = 0;
}

void Cutter::clearRead() {
    buf_.clear();
    head_ = scan_ = 0;
}

// Given "/a=1\r\n:pong\n/b", this returns "/a=1", counts one ping answer and leaves "/b" waiting
// for its line feed.
std::vector<std::string> Cutter::feed(std::string_view bytes) {
    // Consumed bytes are dropped only once they are most of the string, so
    // each byte is moved a bounded number of times.
    if (head_ > 0 && head_ >= buf_.size() / 2) {
        buf_.erase(0, head_);
        // The search index counts from the start of the string, so it moves back with the text:
        // with 10 bytes, 6 of them consumed, 4 remain and scan_ goes from 10 to 4.
        scan_ -= head_;
        head_ = 0;
    }
    buf_.append(bytes);
    std::vector<std::string> out;
    while (true) {
        const std::size_t lf = buf_.find('\n', std::max(scan_, head_));
        if (lf == std::string::npos) {
            scan_ = buf_.size();
            break;
        }
        std::string line = utf8::repaired(trimmedBy(std::string_view(buf_).substr(head_, lf - head_), galaxyBlank));
        head_ = lf + 1;
        scan_ = head_;
        if (line.empty()) continue;
        if (isPingAnswer(line)) {
            ++pingAnswers_;
            continue;
        }
        out.push_back(std::move(line));
    }
    if (head_ == buf_.size()) clearRead();
    return out;
}

bool isPingAnswer(std::string_view line) {
    while (!line.empty() && line.front() == ':') line.remove_prefix(1);
    return line.substr(0, 4) == "pong";
}

std::optional<std::pair<std::string, std::string>> control(std::string_view line) {
    // The first "=" splits the line, so a value may hold more of them: "/a = b=c" gives "/a" and
    // "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::pair{std::string(trimmedBy(line.substr(0, eq), galaxySpaceOrTab)),
                     std::string(trimmedBy(line.substr(eq + 1), galaxySpaceOrTab))};
}

bool sameValue(std::string_view expected, std::string_view reported) {
    // The sizes are compared first because std::equal reads as many characters from reported as
    // expected has.
    return expected.size() == reported.size() &&
           std::equal(expected.begin(), expected.end(), reported.begin(),
                      [](char a, char b) { return galaxyLower(a) == galaxyLower(b); });
}

}  // namespace GalaxyLines
