#pragma once
// What a GALAXY processor sends, pure: text lines ended by a line feed, each
// trimmed (a carriage return before the line feed goes with it), empty
// lines and ping answers dropped, and the "<path>=<value>" read-backs the
// client matches against the controls it set.
//
// The cutter remembers how far it has looked, so a line arriving one byte at
// a time is scanned once, not again at every byte.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace GalaxyLines {

// The most bytes the processor may leave waiting without a line feed.
inline constexpr std::size_t cap = 262144;

class Cutter {
public:
    // Adds received bytes and cuts every complete line at the front,
    // trimmed, in order; invalid UTF-8 shown replaced. Empty lines and ping
    // answers are left out.
    std::vector<std::string> feed(std::string_view bytes);
    // Ping answers cut since the last reset(): left out of what feed()
    // gives, but an answer all the same.
    std::size_t pingAnswers() const { return pingAnswers_; }
    // Bytes waiting for their line feed.
    std::size_t pending() const { return buf_.size() - head_; }
    // More than `cap` bytes wait with no line feed among them.
    bool overflowed() const { return pending() > cap; }
    void reset();

private:
    void clearRead();

    std::size_t pingAnswers_ = 0;
    std::string buf_;
    std::size_t head_ = 0;
    std::size_t scan_ = 0;
};

// ":pong x", "pong", "::pong": after any leading colons the line begins
// with "pong".
bool isPingAnswer(std::string_view line);

// A control's value: the path before the first "=" and the value after it,
// each trimmed of spaces and tabs. Nothing for a line without "=".
std::optional<std::pair<std::string, std::string>> control(std::string_view line);

// Whether the value read back is the one set, ignoring letter case.
bool sameValue(std::string_view expected, std::string_view reported);

}  // namespace GalaxyLines
