#pragma once
// A cue the Recall tab waits for the operator to pick on the Cues tab: for a
// new button in a cell, to re-point a button, or as a button's second cue.
#include "model/Uuid.h"

#include <variant>

namespace recallpick {
struct NewButton {
    int row = 0;
    int col = 0;
    bool operator==(const NewButton&) const = default;
};
struct Repoint {
    Uuid button;
    bool operator==(const Repoint&) const = default;
};
struct Second {
    Uuid button;
    bool operator==(const Second&) const = default;
};
}  // namespace recallpick

using RecallPick = std::variant<recallpick::NewButton, recallpick::Repoint, recallpick::Second>;
