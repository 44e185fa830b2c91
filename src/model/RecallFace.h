#pragma once
// What one recall tile shows, built by the recall view for every button from
// the button, its cue and the live state of the devices that cue drives. The
// tile draws exactly this and redraws only when the face changes.
#include <optional>
#include <string>
#include <vector>

struct RecallFace {
    // The lamp colour, named by its role in the plate palette; the tile
    // resolves it in the current night or day palette, so a face stays
    // right across a mode change. The tally colour is the alarm colour; the
    // muted colour is a button with nothing to fire yet.
    enum class Tint { inkContext, ok, warn, alarm, mute };

    std::vector<std::string> lines;  // the tile's text lines; empty: show `title`
    std::string title;               // the button's label
    std::string word;                // the lamp word; empty: no lamp row
    Tint tint = Tint::inkContext;
    bool live = true;                         // pressing the tile sends something
    std::optional<std::string> colour;        // bar colour name behind the title
    std::optional<std::string> activeColour;  // bar colour name while active
    std::optional<std::string> glyph;         // one character drawn above the title
    bool active = false;                      // what the first cue asked for is in force
    bool pulse = false;                       // the lamp breathes

    bool operator==(const RecallFace&) const = default;
};
