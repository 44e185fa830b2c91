#pragma once
// Cuts what a HyperDeck sends into its replies, pure: single reply lines
// ("200 ok", "105 disk full") and blocks, whose first line ends in ":" and
// which end at an empty line ("208 transport info:" and its fields). Lines
// may end in CR LF or LF alone. Bytes are only decoded once a line or block
// is complete; invalid UTF-8 is shown replaced, never refused.
//
// The cutter remembers how far it has looked, so a reply arriving one byte
// at a time is scanned once, not again at every byte.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace HyperDeckDrain {

// The most bytes the deck may leave waiting without completing a reply.
inline constexpr std::size_t cap = 262144;

struct Piece {
    bool block = false;
    std::string text;  // a line: trimmed; a block: its text before the closing empty line
};

class Cutter {
public:
    // Adds received bytes; false when more than `cap` bytes now wait.
    bool append(std::string_view bytes);
    // Every complete line and block at the front, in order. Stops at a
    // block that has not ended yet: the lines after it wait with it.
    std::vector<Piece> drain();
    std::size_t pending() const { return buf_.size() - head_; }
    void reset();

private:
    std::string buf_;
    std::size_t head_ = 0;  // bytes before it are consumed
    std::size_t scan_ = 0;  // the next byte not yet looked at
    bool inBlock_ = false;  // the line at head_ opens a block
    bool afterLineFeed_ = false;
};

// A block's head and fields: lines split at any line break, trimmed, empty
// ones dropped; "key: value" fields (a later key replaces an earlier one).
struct Block {
    std::string head;
    std::map<std::string, std::string> fields;
    const std::string* field(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? nullptr : &it->second;
    }
};
// Nothing in the head when the text holds no line.
Block readBlock(std::string_view text);

// Text without white space or line breaks at either end.
std::string trimmed(std::string_view text);

}  // namespace HyperDeckDrain
