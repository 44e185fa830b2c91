#pragma once
// The texts of a HyperDeck record step that the action summary shows: the
// cleaned clip-name prefix and the record options. The HyperDeck record
// helpers (the protocol lines, the clip name with its date) build on these
// in the same namespace; they do not define them again.
#include <string>
#include <string_view>

namespace DeckRecord {

inline constexpr std::size_t maxPrefix = 40;

// The operator's prefix cleaned for a clip name: diacritics and full-width
// forms folded (case kept), ASCII letters, digits, "-" and "." kept, each run
// of blanks, tabs and "_" between kept characters made one "_", anything
// else dropped; leading "_", "." and "-" removed, at most 40 characters,
// then trailing "_", "." and "-" removed. "  Café  Noir / Set 2 " gives
// Cafe_Noir_Set_2. May be empty.
std::string sanitizePrefix(std::string_view text);

// " · timecode = time of day" when stamping, then, when naming the clip,
// " · clip " and the pattern: the cleaned prefix and "_<date>_<time>", or
// "<date>_<time>" alone when the prefix cleans to nothing (the words in
// angle brackets are literal). Empty when neither.
std::string optionsText(bool stampTimeOfDay, bool nameClip, std::string_view namePrefix);

} // namespace DeckRecord
