#pragma once
// The inks the Monitor's and the cue table's cells are drawn in, as roles
// of the plate: the cells decide a role, the plate gives its colour.
#include <QColor>

enum class CellInk { ink, inkContext, inkFaint, ok, warn, alarm, mute };

QColor cellInkColor(CellInk ink);
// The role's colour on a selected row: taken towards the ink where it would
// not read on the selection.
QColor cellInkColor(CellInk ink, bool selected);
