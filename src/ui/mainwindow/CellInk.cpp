/*
 * Turns a cell's ink role into a colour by asking the plate at every call, so no colour is kept
 * here. The form for selected rows builds on the plain one.
 */
#include "ui/mainwindow/CellInk.h"

#include "ui/plate/Plate.h"
#include "ui/plate/RowSelection.h"

QColor cellInkColor(CellInk ink) {
    switch (ink) {
        case CellInk::ink:
            return Plate::ink();
        case CellInk::inkContext:
            return Plate::inkContext();
        case CellInk::inkFaint:
            return Plate::inkFaint();
        case CellInk::ok:
            return Plate::ok();
        case CellInk::warn:
            return Plate::warn();
        case CellInk::alarm:
            return Plate::alarm();
        case CellInk::mute:
            return Plate::mute();
    }
    // Reached only by a value outside the enumerators, since each role returns above.
    return Plate::ink();
}

QColor cellInkColor(CellInk ink, bool selected) {
    const QColor color = cellInkColor(ink);
    return selected ? RowSelection::ink(color) : color;
}
