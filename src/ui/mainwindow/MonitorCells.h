#pragma once
// What the Monitor table shows: its columns, each cell's text and ink, and
// the note field's placeholder for the selected row. Plain decisions; the
// table's delegate draws them.
#include "ui/mainwindow/CellInk.h"
#include "ui/mainwindow/MonRow.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace MonitorCells {

struct Column {
    const char* id;
    const char* title;
    double width;  // before the text-scale rule
    double minWidth;
    bool flexible;  // grows and shrinks with the table
};
inline constexpr Column columns[] = {
    {"time", "Time", 120, 40, false},           {"source", "Source", 60, 40, false},
    {"proto", "Protocol", 96, 40, false},       {"message", "Message", 560, 120, true},
    {"triggered", "Triggered", 340, 120, true},
};

// The widest text the time column shows: a row's clock with every digit the
// widest of the font's digits.
QString widestClock(const QFont& font);

// The palette colours a cell is drawn in, by their role.
using Ink = CellInk;
inline QColor color(Ink ink) { return cellInkColor(ink); }

struct Cell {
    std::string text;
    Ink ink;
    bool operator==(const Cell&) const = default;
};
// The cell of one column; an unknown column shows the message.
Cell cell(const MonRow& row, std::string_view column);

// The note field's placeholder: where a note goes with a row selected (by
// the row's time), else how to post one.
std::string notePlaceholder(const std::optional<std::string>& selectedTime);

}  // namespace MonitorCells
