/*
 * Works out where a cell's controls lie, which one is under a point, whether a click on it acts
 * and what its tooltip says. partAt() turns a point into a Part, and acts() and tip() then take
 * that Part with the same cell. Nothing is stored: rectangles are computed from the cell's bounds
 * on each call, and hit tests use the same functions that partRect() hands out.
 */
#include "ui/mainwindow/CueControls.h"

#include "ui/mainwindow/TestLog.h"

#include <cmath>

namespace CueControls {

namespace {

bool isSwitch(CueCells::Kind kind) {
    using K = CueCells::Kind;
    return kind == K::entrySwitch || kind == K::groupSwitch || kind == K::cameraSwitch || kind == K::linkSwitch;
}

// Whole points, as the widgets the controls once were sat.
double middle(double start, double length, double size) { return start + std::floor((length - size) * 0.5); }

}  // namespace

// The offset is rounded down to whole points: an 18 point chip in a 25 point cell starts 3 points
// below its top, not 3.5.
QRectF chipRect(const QRectF& cell, double chipHeight) {
    return {cell.left(), middle(cell.top(), cell.height(), chipHeight), chipWidth, chipHeight};
}

// In a cell 60 wide starting at 0 the centre is 30, so this button covers 4 to 28 and the exit
// button 32 to 56.
QRectF fireRect(const QRectF& cell) {
    const double centre = cell.left() + std::floor(cell.width() * 0.5);
    return {centre - playGap - playWidth, middle(cell.top(), cell.height(), playHeight), playWidth, playHeight};
}

QRectF exitRect(const QRectF& cell) {
    const double centre = cell.left() + std::floor(cell.width() * 0.5);
    return {centre + playGap, middle(cell.top(), cell.height(), playHeight), playWidth, playHeight};
}

QRectF partRect(Part part, const QRectF& cell, double chipHeight) {
    switch (part) {
        case Part::chip:
            return chipRect(cell, chipHeight);
        case Part::fire:
            return fireRect(cell);
        case Part::exit:
            return exitRect(cell);
        case Part::none:
            break;
    }
    return {};
}

// A control that is disabled is still found, so its tooltip can be shown; acts() decides about the
// click. The gap between the test buttons belongs to neither.
Part partAt(const CueCells::Cell& cell, const QRectF& bounds, const QPointF& at, double chipHeight) {
    if (isSwitch(cell.kind)) return chipRect(bounds, chipHeight).contains(at) ? Part::chip : Part::none;
    if (cell.kind != CueCells::Kind::test) return Part::none;
    if (fireRect(bounds).contains(at)) return Part::fire;
    if (exitRect(bounds).contains(at)) return Part::exit;
    return Part::none;
}

// The cell's enabled flag has two meanings: for a switch that it may be clicked, for a test cell
// that the cue has exit actions.
bool acts(const CueCells::Cell& cell, Part part) {
    switch (part) {
        case Part::chip:
            return isSwitch(cell.kind) && cell.enabled;
        case Part::fire:
            return cell.kind == CueCells::Kind::test && TestLog::fireButton(cell.on).enabled;
        case Part::exit:
            return cell.kind == CueCells::Kind::test && TestLog::exitButton(cell.on, cell.enabled).enabled;
        case Part::none:
            break;
    }
    return false;
}

// The test buttons take their tips from TestLog, since a test cell is built without one.
std::string tip(const CueCells::Cell& cell, Part part) {
    switch (part) {
        case Part::chip:
            return cell.tip;
        case Part::fire:
            return TestLog::fireButton(cell.on).tooltip;
        case Part::exit:
            return TestLog::exitButton(cell.on, cell.enabled).tooltip;
        case Part::none:
            break;
    }
    return {};
}

}  // namespace CueControls
