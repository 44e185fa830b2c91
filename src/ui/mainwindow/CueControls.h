#pragma once
// The controls the cue table draws in its cells, and where each lies: a
// switch's chip on the cell's leading edge, the two test buttons of Test Mode
// either side of the cell's centre. The table draws them and takes their
// clicks itself; none is a widget, so a reload of thousands of rows makes
// nothing but the rows.
#include "ui/mainwindow/CueCells.h"

#include <QPointF>
#include <QRectF>

#include <string>

namespace CueControls {

// The part of a cell a click lands on.
enum class Part { none, chip, fire, exit };

inline constexpr double chipWidth = 44;
inline constexpr double playWidth = 24;
inline constexpr double playHeight = 18;
inline constexpr double playGap = 2;  // from the cell's centre to each test button

// A switch's chip, 44 points wide and `chipHeight` high, on the cell's leading
// edge and centred in its height. A cue's indent is its name's alone: the chip
// of a cue in a group lies where every other chip lies, inside its column.
QRectF chipRect(const QRectF& cell, double chipHeight);
// The test button that fires the cue's actions ends 2 points left of the
// cell's centre; the one that fires its exit actions starts 2 points right.
QRectF fireRect(const QRectF& cell);
QRectF exitRect(const QRectF& cell);
QRectF partRect(Part part, const QRectF& cell, double chipHeight);

// Which control of a cell lies under a point; none where the cell holds no
// control there.
Part partAt(const CueCells::Cell& cell, const QRectF& bounds, const QPointF& at, double chipHeight);
// Whether a click on the control acts: a switch while the cell allows it;
// the fire button always; the exit button when the cue has exit actions.
bool acts(const CueCells::Cell& cell, Part part);
// The control's tooltip.
std::string tip(const CueCells::Cell& cell, Part part);

}  // namespace CueControls
