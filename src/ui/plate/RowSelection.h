#pragma once
// How a table's selected row is drawn: the plate's selection laid lightly
// over the cells, as a menu row under the pointer is, and each text of the
// row in its own colour where that reads on it, else that colour taken
// towards the plate's ink until it does. A row the operator picked must stay
// readable in a dark booth.
#include <QColor>

namespace RowSelection {

// The selection's strength over the cells: the menu rows' hover.
inline constexpr double alpha = 0.22;

// The selection's fill, to be laid over the cell colour.
QColor fill();
// What the eye sees under a selected row's text: the fill over the cells.
QColor ground();
// A text colour of a selected row: itself when it reads on ground(), else
// mixed towards the plate's ink until it does.
QColor ink(const QColor& color);

}  // namespace RowSelection
