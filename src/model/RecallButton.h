#pragma once
// One button of the recall grid: the cue it fires by hand, an optional
// second cue for two-state buttons, its cell and how it looks. Buttons point
// at cue entries by id, so renaming or moving a cue keeps its buttons; a
// button whose cue was deleted stays and shows that its cue is missing.
//
//   RecallButton b{.cue = entry.id, .title = "House", .row = 1, .col = 2};
//
// JSON (strict): id, title, row and col required; cue, secondCue, colour,
// activeColour, lines and glyph optional, read as stored (the editing
// operations of RecallGrid normalise what the operator types, the reader
// does not).
#include "model/JsonFields.h"
#include "model/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RecallButton {
    Uuid id = Uuid::random();
    std::optional<Uuid> cue;         // the cue entry a press fires
    std::optional<Uuid> secondCue;   // fired instead while the first cue is active
    std::string title;               // empty: the tile shows the cue's name
    std::int64_t row = 0;            // 0-based; may lie outside the grid
    std::int64_t col = 0;
    std::optional<std::string> colour;        // a RecallColour name, lower case
    std::optional<std::string> activeColour;  // the same, while active
    std::optional<std::vector<std::string>> lines;  // up to three; never empty once set by setLines
    std::optional<std::string> glyph;         // one user-perceived character

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::strict;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("id", &RecallButton::id), field("cue", &RecallButton::cue),
                               field("secondCue", &RecallButton::secondCue), field("title", &RecallButton::title),
                               field("row", &RecallButton::row), field("col", &RecallButton::col),
                               field("colour", &RecallButton::colour),
                               field("activeColour", &RecallButton::activeColour),
                               field("lines", &RecallButton::lines), field("glyph", &RecallButton::glyph));
    }
    bool operator==(const RecallButton&) const = default;
};
