#pragma once
// MIDI Show Control addressing: device IDs (0–127, 127 being the all-call
// address every device obeys) and command formats (the kind of equipment a
// message is for). A MIDI alias says which device IDs and formats it hears
// as an optional list: absent hears everything, present hears exactly the
// values it names. 127 is not special in a list: an alias hears all-call
// messages only when its list names 127.
//
// Device IDs and formats are 7-bit values: nothing here wraps a larger or a
// negative number into that range; such values are refused or shown as they
// are.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace MSCAddress {

inline constexpr int allCall = 127;   // the device ID every MSC device answers
inline constexpr int allTypes = 127;  // the command format meaning all types
inline constexpr int maxID = 127;     // highest 7-bit device ID or format

// One row of the command-format table.
struct Format {
    int code;
    std::string_view name;
};

// The 56 command formats of the MIDI Show Control standard, in table order
// (lighting, sound, machinery, video, projection, process control, pyro,
// all types). Code 00 is not in the table.
std::span<const Format> formats();

// A device-ID or format list as a MIDI alias stores it.
using IDList = std::vector<int>;

// Absent accepts every value; a present list exactly the values it holds (an
// empty list accepts nothing).
bool accepts(const std::optional<IDList>& list, std::int64_t value);

// The format as two upper-case hexadecimal digits, then a blank and its
// name, or " (undefined)" when the table has no such code: 01 Lighting
// (General), 07 (undefined), 7F All-types. A value outside 0–127 is shown in
// full hexadecimal (80, 12C, -1) followed by " (undefined)", never cut to
// its low bits.
std::string formatText(std::int64_t value);

// A closed range of device IDs; always within 0–127.
struct IDRange {
    std::int64_t lo = 0;
    std::int64_t hi = maxID;
    bool operator==(const IDRange&) const = default;
};

// The item of a typed list that could not be read, and the range the IDs
// had to lie in.
struct IDListError {
    std::string text;  // the whole item between commas, trimmed
    IDRange range;

    // “abc” is not a device ID — use numbers 0–127, commas and ranges like 112-114
    std::string message() const;
    bool operator==(const IDListError&) const = default;
};

// The outcome of parseIDs: a list (absent: any ID), or an error and no list.
struct IDListParse {
    std::optional<IDList> ids;
    std::optional<IDListError> error;
    bool ok() const { return !error.has_value(); }
};

// Reads a list as the operator types it: "1, 5, 112-114". Blanks and tabs
// around the text, items and numbers are ignored; empty items are skipped;
// an item is a number or two numbers joined by "-", low end first, ASCII
// digits only. The IDs come back unique and sorted; an empty text (or
// commas only) gives an absent list. The range is narrowed to 0–127 when it
// reaches beyond.
IDListParse parseIDs(std::string_view text, IDRange range = {});

// The list as the operator reads it: unique, sorted, runs of three or more
// as "first-last", joined with ", " (1-3, 5, 7, 8). Absent or empty gives
// the empty text. Values within 0–127 read back through parseIDs to the same
// list; any other value is written as it is.
std::string idsText(const std::optional<IDList>& ids);

} // namespace MSCAddress

// The cue-list test of the router's MSC triggers.
namespace MSCCueList {

// An absent wanted list matches anything; a wanted list matches only a
// received list that is present and equal as text (2 and 02 differ).
bool matches(const std::optional<std::string>& want, const std::optional<std::string>& got);

} // namespace MSCCueList
