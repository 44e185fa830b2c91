#pragma once
// The health message the beacon multicasts and answers status queries with:
// one OSC message "/parlane/health" with the type tags ",sisssssiiis". Pure:
// builds bytes from values, no I/O.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace HealthMessage {

inline constexpr const char* address = "/parlane/health";
inline constexpr const char* typeTags = ",sisssssiiis";
inline constexpr const char* version = "0.3";
// The most of one outside text (an input line, a sent line, the document's
// name, a fault) the message carries: the program's bound for outside text.
inline constexpr std::size_t maxTextBytes = 1024;

// What one message says.
struct Values {
    bool enabled = false;  // the show is ENABLED
    std::optional<std::string> fault;
    std::string lastIn = "-";
    std::string lastOut = "-";
    std::string doc = "-";
    std::string host;
    std::int64_t count = 0;
    std::int64_t lastInAt = 0;   // seconds since 1970
    std::int64_t lastOutAt = 0;  // seconds since 1970
    std::string decks = "-";
};

// The status word: "FAULT: " and the fault whenever one is set (an empty one
// too), else "ENABLED" or "DISABLED".
std::string status(const Values& v);
// A count or a time kept in 64 bits, as the message's 32-bit integer: held
// within the 32-bit signed range.
std::int32_t clamped(std::int64_t value);
// A text as the message may carry it: its zero bytes removed (one would end
// the OSC string early and shift every later field), then cut to at most
// maxTextBytes, never inside a character's UTF-8 bytes.
std::string bounded(std::string text);
// Zero bytes removed only, for the texts that must never be cut (the deck
// list, whose JSON a cut would break).
std::string withoutZeros(std::string text);

std::vector<std::uint8_t> build(const Values& v);

}  // namespace HealthMessage
