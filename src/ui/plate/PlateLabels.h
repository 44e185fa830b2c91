#pragma once
// The kit's labels and the plate look of fields, text views and tables.
// Labels show their text as plain text: much of it comes from outside
// (device names, file paths).
#include "ui/plate/Plate.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QTableView;

namespace PlateLabels {

// A caption: the text shown in capitals (text() stays as given) in semibold
// mono 9, faint ink, spaced 1.2.
QLabel* caption(const QString& text);
void recaption(QLabel* label, const QString& text);
// A body label: mono regular at the size, in the colour (context ink).
QLabel* body(const QString& text, double size = 11, std::optional<QColor> color = std::nullopt);
// A body label whose lines wrap at most `wrapAt` points wide (times the text
// scale), and narrower where its place is; the page gives it the height of
// its lines at the width it takes.
QLabel* wrapped(const QString& text, double wrapAt, double size = 11, std::optional<QColor> color = std::nullopt);

// An editable field in the plate look: mono 11.5 in ink on the ground, a
// one-point frame line, no focus ring; its placeholder in placeholderText's
// style.
void styleField(QLineEdit* field);

struct StyledText {
    QString text;
    Plate::TextAttributes attributes;
};
// A placeholder: the text in italic mono 11.5, the muted ink at 0.65.
StyledText placeholderText(const QString& text);

// A read-only text view (Qt's text view is its own scroll view): mono 11.5
// in ink on the cell colour, plain text, a one-point frame line. Whether it
// can be edited is left as it was.
void styleTextView(QPlainTextEdit* view);
// The same look with its own size (points before scaling) and text colour:
// a log that reads as context beside the window's main text.
void styleTextView(QPlainTextEdit* view, double size, const QColor& text);
// The same look for a text view of styled text (the help): mono 11.5 in ink
// on the cell colour, links in the selection colour, a one-point frame line,
// nothing pasted into it taken as rich text. Whether it can be edited is
// left as it was; the text it is given keeps its own fonts and colours.
void styleTextView(QTextEdit* view);

// The plate look of a table: a PlateClipView behind it, no frame, plain
// rows 22 high (46 when large) 2 apart, no grid, a PlateHeaderView 24 high
// (48 when large), no row headers, and the regular selection highlight.
void ruleTable(QTableView* table);
// Row height and the space between rows of a ruled table.
double ruledRowHeight();
inline constexpr double ruledRowSpacing = 2;

// A tool tip shown as the text it is: one Qt would take for markup is
// escaped and keeps its own line breaks. Names from outside reach tips.
QString plainTip(const QString& text);

}  // namespace PlateLabels
