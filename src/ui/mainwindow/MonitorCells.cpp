/*
 * Chooses a cell's text by column id and its ink mostly by protocol word. The tone found first
 * colours only the protocol and message columns; time, source and triggered choose their own inks.
 */
#include "ui/mainwindow/MonitorCells.h"

#include "ui/plate/Plate.h"

#include <QFontMetricsF>

namespace MonitorCells {

Cell cell(const MonRow& row, std::string_view column) {
    // Faults in the alarm colour; what went out, routes and rules in ok.
    std::optional<Ink> tone;
    // Tone stays empty for other protocols, so value_or below falls back to faint for system rows
    // and to the column's usual ink otherwise.
    if (row.proto == "FAULT") tone = Ink::alarm;
    else if (row.proto == "SEND" || row.proto == "VH" || row.proto == "RULE") tone = Ink::ok;
    const bool system = row.proto == "system";

    if (column == "time") return {row.time, Ink::inkFaint};
    if (column == "source") return {row.source, Ink::inkContext};
    if (column == "proto") return {row.proto, tone.value_or(system ? Ink::inkFaint : Ink::inkContext)};
    if (column == "triggered") return {row.triggered, row.triggered.starts_with("\u25B7") ? Ink::mute : Ink::ok};
    return {row.message, tone.value_or(system ? Ink::inkFaint : Ink::ink)};
}

QString widestClock(const QFont& font) {
    const QFontMetricsF m(font);
    QChar widest('0');
    // Only a strictly wider digit replaces the current one: equal widths keep 00:00:00.000, while
    // a widest 4 gives 44:44:44.444.
    for (char d = '1'; d <= '9'; ++d)
        if (m.horizontalAdvance(QChar(d)) > m.horizontalAdvance(widest)) widest = QChar(d);
    QString clock = QStringLiteral("00:00:00.000");
    clock.replace(QChar('0'), widest);
    return clock;
}

std::string notePlaceholder(const std::optional<std::string>& selectedTime) {
    if (selectedTime) return "note inserts below the selected " + *selectedTime + " row \u2014 Enter posts";
    return "log a note\u2026 (Enter on empty = timestamp mark)";
}

}  // namespace MonitorCells
