#include "ui/mainwindow/CellInk.h"

#include "ui/plate/Plate.h"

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
    return Plate::ink();
}
