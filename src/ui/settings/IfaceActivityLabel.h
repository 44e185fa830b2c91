#pragma once
// The activity label of an interface row as the refresh sees it and writes
// it: what it shows now (its text, its ink, its tooltip) and the writing of
// only what changed. The ink is kept on the label as a word, so the next
// refresh compares words, not colours. Main thread.
#include "ui/settings/IfaceActivity.h"

#include <QColor>

#include <optional>

class QLabel;

namespace IfaceActivityLabel {

// The palette colour of an ink: faint ink, the ok colour, the warning colour.
QColor inkColour(IfaceActivity::Ink ink);
// What the label shows; none until a change was written to it.
std::optional<IfaceActivity::LabelLook> shown(const QLabel* label);
// Writes the parts of a change that it carries, the text always as plain
// text; the number of parts written.
int apply(QLabel* label, const IfaceActivity::LabelChange& change);

}  // namespace IfaceActivityLabel
