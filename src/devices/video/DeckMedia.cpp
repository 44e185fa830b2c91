/*
 * Boils a deck's slot fields down to a short text and a severity. The checks in state run in a
 * fixed order and the first hit ends them, so the recording time counts only when neither the
 * fault text nor the slot fields settled the matter. Words are compared through a lowercase copy
 * that changes ASCII letters only, leaving UTF-8 bytes as they are.
 */
#include "devices/video/DeckMedia.h"

#include "model/NumberText.h"


namespace DeckMedia {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The length of the blank or tab (a space separator of any script, not a
// line break) at the front of the text, 0 when there is none.
std::size_t blankAtFront(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (b(0) == 0x20 || b(0) == 0x09) return 1;
    if (s.size() >= 2 && b(0) == 0xC2 && b(1) == 0xA0) return 2; // U+00A0
    if (s.size() >= 3) {
        // Joins the payload bits of a three-byte UTF-8 sequence; the marker bits are checked below
        // before the result counts. E2 80 89 gives 0x2000 + 0 + 9 = 0x2009, a thin space.
        const unsigned cp = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
        if ((b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80 &&
            (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000))
            return 3;
    }
    return 0;
}

// Accepts a tail of one to three bytes only when a single blank fills it exactly, so a cut never
// splits a character.
std::size_t blankAtBack(std::string_view s) {
    for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}})
        if (s.size() >= n && blankAtFront(s.substr(s.size() - n)) == n) return n;
    return 0;
}

// Blanks and tabs off both ends; line breaks stay, since a deck that
// answers with one has something to say.
std::string_view trimBlanks(std::string_view s) {
    while (const auto n = blankAtFront(s)) s.remove_prefix(n);
    while (const auto n = blankAtBack(s)) s.remove_suffix(n);
    return s;
}

} // namespace

bool isNoMedia(std::string_view text) {
    const auto l = lower(text);
    return l.find("no disk") != std::string::npos || l.find("no card") != std::string::npos ||
           l.find("no media") != std::string::npos;
}

std::optional<State> state(const std::optional<std::string>& slot, const std::optional<std::string>& slotStatus,
                           std::optional<std::int64_t> recordingTime, const std::optional<std::string>& fault) {
    if (fault) {
        const auto said = trimBlanks(*fault);
        // A fault text of blanks alone says nothing, so the slot fields decide instead.
        if (!said.empty()) {
            if (isNoMedia(said)) return State{"no card", Level::info};
            return State{std::string(said), Level::fault};
        }
    }
    if (slotStatus && lower(*slotStatus) == "error") return State{"card error", Level::fault};
    if (slotStatus && lower(*slotStatus) == "empty") return State{"no card", Level::info};
    if (slot && lower(*slot) == "none") return State{"no card", Level::info};
    if (!recordingTime) return std::nullopt;
    if (*recordingTime < 1) return State{"card full", Level::warning};
    return State{hoursMinutes(*recordingTime) + " left", Level::plain};
}

std::string hoursMinutes(std::int64_t seconds) {
    if (seconds < 60) return "<1m";
    // Whole minutes past the hour: 3720 s leaves 120 s, so 2, shown as "1h 02m". Leftover seconds
    // are dropped.
    const std::int64_t minutes = (seconds % 3600) / 60;
    if (seconds >= 3600)
        return NumberText::integer(seconds / 3600) + "h " + (minutes < 10 ? "0" : "") + NumberText::integer(minutes) +
               "m";
    return NumberText::integer(seconds / 60) + "m";
}

} // namespace DeckMedia
