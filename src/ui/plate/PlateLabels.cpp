/*
 * Builds the plate's labels and gives fields, text views and tables their look. Labels come back
 * without a parent, so the caller has to place or delete them. Fields and text views get their
 * frame and colours through a style sheet and some palette roles as well. Colours are read from
 * Plate when a function runs and stored in the widget, so after a change of mode a label, field or
 * text view keeps its old ones until it is styled again.
 */
#include "ui/plate/PlateLabels.h"

#include "ui/plate/PlateClipView.h"
#include "ui/plate/PlateHeaderView.h"
#include "ui/plate/WrappedLabel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace PlateLabels {

namespace {

QLabel* plainLabel(const QString& text) {
    auto* l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

// Without a colour group, setColor fills the active, inactive and disabled groups alike, so a
// disabled label keeps this colour too.
void setColors(QWidget* w, const QColor& text) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    w->setPalette(p);
}

// The type selector keeps the border off child widgets of other types, such as a view's scroll
// bars. HexArgb carries the alpha along: ink at half opacity starts with #80, where the plain name
// would drop it.
QString framed(const char* type, const QColor& background, const QColor& text) {
    return QStringLiteral("%1 { border: 1px solid %2; background: %3; color: %4; }")
        .arg(QLatin1String(type), Plate::frameLine().name(QColor::HexArgb), background.name(QColor::HexArgb),
             text.name(QColor::HexArgb));
}

}  // namespace

QLabel* caption(const QString& text) {
    auto* l = plainLabel(QString());
    recaption(l, text);
    return l;
}

void recaption(QLabel* label, const QString& text) {
    auto a = Plate::capsAttributes(9, Plate::inkFaint(), 1.2);
    // Shown in capitals; the label's text stays the caller's.
    a.font.setCapitalization(QFont::AllUppercase);
    label->setFont(a.font);
    setColors(label, a.color);
    label->setText(text);
}

QLabel* body(const QString& text, double size, std::optional<QColor> color) {
    auto* l = plainLabel(text);
    l->setFont(Plate::mono(size));
    setColors(l, color.value_or(Plate::inkContext()));
    return l;
}

QLabel* wrapped(const QString& text, double wrapAt, double size, std::optional<QColor> color) {
    auto* l = new WrappedLabel;
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(Plate::mono(size));
    setColors(l, color.value_or(Plate::inkContext()));
    // A wrapAt of 200 at a text scale of 1.5 gives a limit of 300 pixels.
    l->setMaximumWidth(static_cast<int>(std::lround(wrapAt * Plate::scale())));
    return l;
}

void styleField(QLineEdit* field) {
    field->setFont(Plate::mono(11.5));
    field->setStyleSheet(framed("QLineEdit", Plate::ground(), Plate::ink()));
    QPalette p = field->palette();
    // Takes just the colour of the placeholder style, so the text passed does not matter; the
    // italic font is not applied here.
    p.setColor(QPalette::PlaceholderText, placeholderText(QString()).attributes.color);
    field->setPalette(p);  // a PlateField keeps drawing its own placeholder
}

StyledText placeholderText(const QString& text) {
    return {text, {Plate::italic(Plate::mono(11.5)), Plate::withAlpha(Plate::mute(), 0.65)}};
}

void styleTextView(QPlainTextEdit* view) { styleTextView(view, 11.5, Plate::ink()); }

void styleTextView(QPlainTextEdit* view, double size, const QColor& text) {
    view->setFont(Plate::mono(size));
    view->setStyleSheet(framed("QPlainTextEdit", Plate::cell(), text));
    QPalette p = view->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, Plate::cell());
    view->setPalette(p);
}

void styleTextView(QTextEdit* view) {
    view->setFont(Plate::mono(11.5));
    view->setAcceptRichText(false);
    view->setStyleSheet(framed("QTextEdit", Plate::cell(), Plate::ink()));
    QPalette p = view->palette();
    p.setColor(QPalette::Text, Plate::ink());
    p.setColor(QPalette::Base, Plate::cell());
    p.setColor(QPalette::Link, Plate::selection());
    p.setColor(QPalette::LinkVisited, Plate::selection());
    view->setPalette(p);
}

double ruledRowHeight() { return Plate::large() ? 46 : 22; }

void ruleTable(QTableView* table) {
    auto* clip = new PlateClipView;
    clip->ruledTable = table;
    // The table takes ownership of the new viewport and deletes the old one, so pointers to the
    // earlier viewport, and event filters on it, do not survive this call.
    table->setViewport(clip);
    table->setFrameShape(QFrame::NoFrame);
    table->setContentsMargins(0, 0, 0, 0);
    table->setShowGrid(false);
    table->setAlternatingRowColors(false);
    // Qt's rows have no space between them: each row is its height and the
    // space together, which is the plate's row pitch.
    QHeaderView* rows = table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A header's own minimum depends on the style and font; at 1 it cannot stand above the pitch
    // set next, which is 22 + 2 = 24, or 46 + 2 = 48 when large. The header's height below matches
    // that pitch.
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(static_cast<int>(ruledRowHeight() + ruledRowSpacing));
    auto* header = new PlateHeaderView(Qt::Horizontal, table);
    header->setFixedHeight(Plate::large() ? 48 : 24);
    // Replaces the table's earlier horizontal header, so column sizes and resize modes have to be
    // set after ruleTable, not before.
    table->setHorizontalHeader(header);
}

QString plainTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // "<b>Cue</b>" is escaped to "&lt;b&gt;Cue&lt;/b&gt;". The span makes Qt read the result as
    // markup, which turns the escapes back into the letters typed, and pre-wrap keeps line breaks
    // that markup would otherwise fold into spaces.
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</span>");
}

}  // namespace PlateLabels
