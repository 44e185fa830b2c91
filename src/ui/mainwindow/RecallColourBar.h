#pragma once
// The colours behind a recall tile's title, one per colour name a button
// may carry, and the palette colour of a lamp's tint.
#include "model/RecallFace.h"

#include <QColor>

#include <optional>
#include <string>

namespace RecallColour {

// The bar colour of a name, looked up in lower case as given (no trimming);
// "none", no name and unknown names give none, and the tile draws no band.
std::optional<QColor> bar(const std::optional<std::string>& name);

// The lamp tint in the palette of the mode in force.
QColor tint(RecallFace::Tint tint);

}  // namespace RecallColour
