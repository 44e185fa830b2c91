#pragma once
// The Videohub's text protocol without the connection: cutting the received
// stream into blocks, reading a block's entries, and writing the blocks the
// client sends. Pure: no I/O, no clock.
//
// The router speaks in blocks of LF-ended lines, each block ended by an
// empty line. Carriage returns are dropped as the bytes arrive, so CR LF line
// ends read like LF ones.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VideohubBlocks {

// One received block: its first line, which names it, and the other lines.
struct Block {
    std::string title;
    std::vector<std::string> entries;
};

// Collects received bytes and hands out every complete block. Each byte is
// looked at once, however the stream is split: a block arriving one byte per
// read costs what it costs in one read.
class Cutter {
public:
    // The most bytes the cutter holds.
    static constexpr std::size_t cap = 1048576;

    // Appends the bytes (less their carriage returns) and returns the blocks
    // they complete, in order. When the bytes held are then over the cap
    // (before any block is cut), returns nothing and overflowed() is true:
    // the stream is not the protocol, and the cutter takes nothing more
    // until reset().
    std::vector<Block> feed(std::string_view bytes);
    bool overflowed() const { return overflowed_; }
    // Bytes held of the incomplete block.
    std::size_t pending() const { return buffer_.size() - head_; }
    void reset();

private:
    std::string buffer_;
    std::size_t head_ = 0;     // start of the incomplete block
    std::size_t scanned_ = 0;  // bytes before this hold no end of block
    bool overflowed_ = false;
};

// A block's text (without its ending empty line) as lines, decoded as UTF-8
// with ill-formed sequences shown as U+FFFD; empty lines are dropped.
Block parse(std::string_view text);

// A decimal integer that fits in 64 bits, optionally signed, nothing else.
std::optional<std::int64_t> integer(std::string_view text);
// An entry split at spaces, runs of spaces counting as one.
std::vector<std::string> words(std::string_view entry);
// "Key: value" split at the first ":", both trimmed of spaces and tabs;
// nothing when either side is empty.
std::optional<std::pair<std::string, std::string>> keyValue(std::string_view entry);
// "<port> <label>": the port before the first space and everything after
// it; nothing without a space or without a port number.
std::optional<std::pair<std::int64_t, std::string>> label(std::string_view entry);
// "<output> <input>": exactly two integers.
std::optional<std::pair<std::int64_t, std::int64_t>> route(std::string_view entry);

// The routing block for these (output, input) pairs counted from 0.
std::string routingBlock(const std::vector<std::pair<std::int64_t, std::int64_t>>& pairs);
inline constexpr std::string_view ping = "PING:\n\n";

} // namespace VideohubBlocks
