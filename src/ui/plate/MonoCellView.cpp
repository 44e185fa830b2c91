#include "ui/plate/MonoCellView.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateLabels.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

MonoCellView::MonoCellView(QWidget* parent) : QWidget(parent), color_(Plate::ink()) {}

void MonoCellView::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void MonoCellView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void MonoCellView::setIndent(double indent) {
    if (indent == indent_) return;
    indent_ = indent;
    update();
}

// The text starts 2 in from the cell's edge after the indent.
constexpr double kInset = 2;

namespace {

// Where a text must end short of its cell's far edge: with the next cell's
// own inset, a space of the row font lies between the two cells' texts,
// as the columns of a monospaced listing stand apart. (A text that filled
// its cell to within a few points ran into the next column's, and read
// as one word with it: "House to half 0DMX desk".)
double trailingInset(double space) { return std::max(kInset, std::ceil(space) - kInset); }
double trailingInset(const QFontMetricsF& m) { return trailingInset(m.horizontalAdvance(QChar(0x20))); }

}  // namespace

double MonoCellView::fittingWidth(const QString& text, double indent) {
    const QFontMetricsF m(Plate::rowFont());
    return std::ceil(m.horizontalAdvance(text)) + indent + kInset + trailingInset(m);
}

QString MonoCellView::shownText(const QString& text, double width, double indent) {
    const QFontMetricsF m(Plate::rowFont());
    return m.elidedText(text, Qt::ElideRight, width - indent - kInset - trailingInset(m));
}

namespace {

bool printableASCII(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// The row font's measures, kept while the font stays the same (every cell
// of every row is drawn in it): its metrics, its line height, and the
// narrowest advance of a printable ASCII character.
struct RowMeasures {
    QFont font;
    QFontMetricsF metrics{QFont()};
    double lineHeight = 0;
    double narrowest = 0;
    double trailing = 0;  // trailingInset in this font
};

const RowMeasures& measuresOf(const QFont& font) {
    static RowMeasures kept;
    static bool made = false;
    if (made && kept.font == font) return kept;
    kept.font = font;
    kept.metrics = QFontMetricsF(font);
    kept.lineHeight = kept.metrics.ascent() + kept.metrics.descent();
    kept.narrowest = kept.metrics.horizontalAdvance(QChar(0x20));
    kept.trailing = trailingInset(kept.narrowest);
    for (char16_t c = 0x21; c < 0x7f; ++c)
        kept.narrowest = std::min(kept.narrowest, kept.metrics.horizontalAdvance(QChar(c)));
    made = true;
    return kept;
}

}  // namespace

bool MonoCellView::fitsUnmeasured(const QString& text, const QFont& font, const QFontMetricsF& m, double width) {
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0) return false;
    if (double(text.size()) * (m.maxWidth() + 1) > width) return false;
    return printableASCII(text);
}

QString MonoCellView::fitted(const QString& text, const QFont& font, const QFontMetricsF& m, double width) {
    if (fitsUnmeasured(text, font, m, width)) return text;
    // The cut falls within the characters the width can hold at the
    // narrowest advance; a few more keep any pair of glyphs at the cut as
    // the whole text has it. What lies beyond changes nothing drawn.
    if (font.letterSpacing() == 0 && font.wordSpacing() == 0 && width >= 0) {
        const double narrowest = measuresOf(font).narrowest;
        if (narrowest > 0) {
            const double reach = std::floor(width / narrowest) + 4;
            if (double(text.size()) > reach && printableASCII(text))
                return m.elidedText(text.left(qsizetype(reach)), Qt::ElideRight, width);
        }
    }
    return m.elidedText(text, Qt::ElideRight, width);
}

void MonoCellView::draw(QPainter& p, const QRectF& bounds, const QString& text, const QColor& color, double indent) {
    const auto a = Plate::textAttributes(Plate::rowFont(), color, {{}, {}, Qt::ElideRight});
    const RowMeasures& measures = measuresOf(a.font);
    const QFontMetricsF& m = measures.metrics;
    const double lineHeight = measures.lineHeight;
    const QRectF r(bounds.left() + indent + kInset, bounds.top() + (bounds.height() - lineHeight) * 0.5,
                   bounds.width() - kInset - measures.trailing - indent, lineHeight + 2);
    if (r.width() <= 0) return;
    p.save();
    p.setFont(a.font);
    p.setPen(a.color);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               fitted(text, a.font, m, r.width()));
    p.restore();
}

bool MonoCellView::showWholeText(const QHelpEvent* event, QAbstractItemView* view, const QRect& cell,
                                 const QString& text, double indent) {
    if (!event || event->type() != QEvent::ToolTip || text.isEmpty()) return false;
    if (fittingWidth(text, indent) <= cell.width()) return false;
    QToolTip::showText(event->globalPos(), PlateLabels::plainTip(text), view, cell);
    return true;
}

void MonoCellView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw(p, rect(), text_, color_, indent_);
}
