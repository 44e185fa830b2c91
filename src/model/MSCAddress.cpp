/*
 * Converts device-ID lists and format codes between values and operator text, and tests received
 * values against optional lists. parseIDs cuts the text with split and trimBlanks, reads numbers
 * through NumberText and gathers them in a set; idsText goes the other way, folding sorted IDs
 * into runs. formatText searches the constant table. No state is kept between calls.
 */
#include "model/MSCAddress.h"

#include "model/NumberText.h"

#include <algorithm>
#include <array>
#include <set>

namespace MSCAddress {

namespace {

// The size is written by hand: a surplus row fails to compile, but a dropped row leaves a last
// entry with code 0 and an empty name, which formatText would match for 0.
constexpr std::array<Format, 56> kFormats{{
    {0x01, "Lighting (General)"}, {0x02, "Moving Lights"}, {0x03, "Color Changers"}, {0x04, "Strobes"},
    {0x05, "Lasers"}, {0x06, "Chasers"},
    {0x10, "Sound (General)"}, {0x11, "Music"}, {0x12, "CD Players"}, {0x13, "EPROM Playback"},
    {0x14, "Audio Tape Machines"}, {0x15, "Intercoms"}, {0x16, "Amplifiers"}, {0x17, "Audio Effects Devices"},
    {0x18, "Equalizers"},
    {0x20, "Machinery (General)"}, {0x21, "Rigging"}, {0x22, "Flys"}, {0x23, "Lifts"}, {0x24, "Turntables"},
    {0x25, "Trusses"}, {0x26, "Robots"}, {0x27, "Animation"}, {0x28, "Floats"}, {0x29, "Breakaways"},
    {0x2A, "Barges"},
    {0x30, "Video (General)"}, {0x31, "Video Tape Machines"}, {0x32, "Video Cassette Machines"},
    {0x33, "Video Disc Players"}, {0x34, "Video Switchers"}, {0x35, "Video Effects"},
    {0x36, "Video Character Generators"}, {0x37, "Video Still Stores"}, {0x38, "Video Monitors"},
    {0x40, "Projection (General)"}, {0x41, "Film Projectors"}, {0x42, "Slide Projectors"},
    {0x43, "Video Projectors"}, {0x44, "Dissolvers"}, {0x45, "Shutter Controls"},
    {0x50, "Process Control (General)"}, {0x51, "Hydraulic Oil"}, {0x52, "H2O"}, {0x53, "CO2"},
    {0x54, "Compressed Air"}, {0x55, "Natural Gas"}, {0x56, "Fog"}, {0x57, "Smoke"}, {0x58, "Cracked Haze"},
    {0x60, "Pyro (General)"}, {0x61, "Fireworks"}, {0x62, "Explosions"}, {0x63, "Flame"}, {0x64, "Smoke Pots"},
    {0x7F, "All-types"},
}};

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Gives one part more than there are separators, so the result is never empty and empty parts are
// kept. The views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        auto at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

std::string hex(std::uint64_t v) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The body runs once even for 0, giving "0", which is then padded to "00". For 300 the digits
    // come out as C, 2, 1, each put in front: "12C".
    do {
        out.insert(out.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    if (out.size() < 2) out.insert(out.begin(), '0');
    return out;
}

} // namespace

std::span<const Format> formats() { return kFormats; }

bool accepts(const std::optional<IDList>& list, std::int64_t value) {
    if (!list) return true;
    // The stored ints are widened for the comparison, so 4294967301 does not match a listed 5.
    return std::find(list->begin(), list->end(), value) != list->end();
}

std::string formatText(std::int64_t value) {
    if (value < 0 || value > maxID) {
        // Negating as unsigned keeps the lowest 64-bit value from overflowing; -300 becomes 300
        // and prints as "-12C".
        std::uint64_t mag = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        return (value < 0 ? "-" : "") + hex(mag) + " (undefined)";
    }
    std::string out = hex(static_cast<std::uint64_t>(value));
    for (const auto& f : kFormats)
        if (f.code == value) return out + " " + std::string(f.name);
    return out + " (undefined)";
}

std::string IDListError::message() const {
    return "\u201C" + text + "\u201D is not a device ID \u2014 use numbers " + NumberText::integer(range.lo) +
           "\u2013" + NumberText::integer(range.hi) + ", commas and ranges like 112-114";
}

IDListParse parseIDs(std::string_view text, IDRange range) {
    // Narrowed before any item is read, so the error reports the limits really applied. A request
    // for 200-300 becomes 200-127, which refuses every number.
    range.lo = std::max<std::int64_t>(range.lo, 0);
    range.hi = std::min<std::int64_t>(range.hi, maxID);
    std::set<int> ids;
    for (std::string_view rawPiece : split(trimBlanks(text), ',')) {
        std::string_view piece = trimBlanks(rawPiece);
        if (piece.empty()) continue;
        // Quotes the whole item, so "112-x" is reported rather than just "x". One bad item
        // discards the IDs gathered so far.
        auto failed = [&] { return IDListParse{std::nullopt, IDListError{std::string(piece), range}}; };
        auto parts = split(piece, '-');
        if (parts.size() > 2) return failed();
        std::vector<std::int64_t> ends;
        for (std::string_view part : parts) {
            part = trimBlanks(part);
            // ASCII digits only ("-" was split off above; "+" and blanks fail).
            auto v = NumberText::parseInt64(part);
            if (!v) return failed();
            ends.push_back(*v);
        }
        // A single number has one entry in ends, so lo equals hi and it passes through the same
        // checks and loop as a range.
        std::int64_t lo = ends.front(), hi = ends.back();
        if (lo < range.lo || hi > range.hi || lo > hi) return failed();
        // The limits checked above keep this to at most 128 steps and make the cast lossless.
        // Overlaps collapse in the set: "5, 3-5" gives 3, 4, 5.
        for (std::int64_t id = lo; id <= hi; ++id) ids.insert(static_cast<int>(id));
    }
    if (ids.empty()) return IDListParse{};
    return IDListParse{IDList(ids.begin(), ids.end()), std::nullopt};
}

std::string idsText(const std::optional<IDList>& ids) {
    if (!ids || ids->empty()) return {};
    // Run detection below compares neighbours, so it needs sorted, unique values whatever order
    // the list holds.
    std::set<int> sorted(ids->begin(), ids->end());
    std::vector<int> v(sorted.begin(), sorted.end());
    std::string out;
    auto add = [&](const std::string& piece) {
        if (!out.empty()) out += ", ";
        out += piece;
    };
    // Tested before v[j] + 1 is computed, which also keeps that sum from overflowing at the
    // largest int.
    auto inRange = [](int id) { return id >= 0 && id <= maxID; };
    for (std::size_t i = 0; i < v.size();) {
        // Runs only of real IDs: a stray negative value is written alone,
        // never as part of a "first-last" piece.
        std::size_t j = i;
        while (j + 1 < v.size() && inRange(v[j]) && inRange(v[j + 1]) && v[j + 1] == v[j] + 1) ++j;
        // With 7, 8 at the end, j - i + 1 is 2, so both are written singly; 7, 8, 9 would give
        // "7-9".
        if (j - i + 1 >= 3) {
            add(NumberText::integer(v[i]) + "-" + NumberText::integer(v[j]));
        } else {
            for (std::size_t k = i; k <= j; ++k) add(NumberText::integer(v[k]));
        }
        i = j + 1;
    }
    return out;
}

} // namespace MSCAddress

namespace MSCCueList {

bool matches(const std::optional<std::string>& want, const std::optional<std::string>& got) {
    if (!want) return true;
    // got is checked before it is read: a message without a cue list fails any wanted one.
    return got && *got == *want;
}

} // namespace MSCCueList
