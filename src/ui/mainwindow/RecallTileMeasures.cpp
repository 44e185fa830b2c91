// The measures a recall tile draws with: pure functions of their arguments
// and the plate's fonts.
#include "ui/mainwindow/RecallColourBar.h"
#include "ui/mainwindow/RecallTileText.h"
#include "ui/mainwindow/RecallTileView.h"
#include "ui/plate/Plate.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The tally dot's diameter and the gap after it, for a lamp word's size.
std::pair<double, double> dotAndGap(double size) {
    // Both shrink with the word: size 8 gives a dot of 6 and a gap of 4, size 11 gives 8 and 5.
    return {std::max(std::round(size * 0.72), 5.0), std::max(std::round(size * 0.45), 3.0)};
}

}  // namespace

std::optional<QColor> RecallTileView::barColour(const RecallFace& face) {
    if (face.active) {
        if (auto c = RecallColour::bar(face.activeColour)) return c;
    }
    return RecallColour::bar(face.colour);
}

RecallTileView::TitleFit RecallTileView::titleFit(const QString& text, double width, double height, double start) {
    auto measure = [&](double size) {
        const QFont font = Plate::capsAttributes(size, Qt::black).font;
        return RecallTileText(text, font, width, RecallTileText::Break::wrap, Qt::AlignHCenter).height();
    };
    double size = std::max(start, 8.0);
    double measured = measure(size);
    while (measured > height && size > 8) {
        size -= 0.5;
        measured = measure(size);
    }
    // The height is the measured one even when it exceeds the limit; RecallTileLook::of caps it to
    // the room and then cuts each paragraph to one line.
    return {size, measured, measured > height};
}

double RecallTileView::bandHeight(double base, double textHeight, double pad) {
    const double m = QFontMetricsF(Plate::capsAttributes(base, Qt::black).font).height();
    return std::max(3 * m, textHeight) + 2 * pad;
}

double RecallTileView::lampWordSize(double tileHeight) { return std::clamp(tileHeight / 6, 8.0, 11.0); }

double RecallTileView::lampWordFit(const QString& word, double rowWidth, double start, bool dot) {
    // Worked out anew for each size, as the dot and gap narrow along with the word.
    const auto room = [&](double size) {
        if (!dot) return rowWidth;
        const auto [d, g] = dotAndGap(size);
        return rowWidth - d - g;
    };
    const auto wide = [&](double size) {
        return QFontMetricsF(Plate::capsAttributes(size, Qt::black, 1.2).font).horizontalAdvance(word);
    };
    double size = std::max(start, 8.0);
    while (wide(size) > room(size) && size > 8) size = std::max(size - 0.5, 8.0);
    return size;
}

QRectF RecallTileView::lampRow(const QRectF& in) {
    const double size = lampWordSize(in.height());
    // The word is drawn from the row's top, in the text scale's size: at the
    // larger scales the row grows to hold its capitals above the tile's foot.
    const QFontMetricsF m(Plate::capsAttributes(size, Qt::black, 1.2).font);
    const double b = std::max(1.6 * size, m.ascent() + m.descent() / 2);
    // Only the size of `in` counts, not its position, so its corner must be at 0,0 for the row to
    // land inside it.
    return {3, in.height() - b - 3, in.width() - 6, b};
}

RecallTileView::TallyDot RecallTileView::tallyDot(const QRectF& row, double wordWidth, double ascender,
                                                  double capHeight, double size) {
    const auto [d, g] = dotAndGap(size);
    // An overlong word is capped so that the group starts at the row's left edge: a row from 3, 74
    // wide, with dot 6 and gap 4 leaves 64, and x0 is 40 - 37 = 3.
    const double w = std::min(wordWidth, std::max(row.width() - d - g, 0.0));
    const double x0 = row.center().x() - (d + g + w) / 2;
    const QRectF dot(x0, row.top() + ascender - capHeight / 2 - d / 2, d, d);
    const double wordX = x0 + d + g;
    // The box runs on to the row's end, so the word is cut only when all the width beside the dot
    // is used.
    return {dot, QRectF(wordX, row.top(), std::max(row.right() - wordX, 0.0), row.height())};
}

QColor RecallTileView::inkOn(const QColor& colour) {
    QColor rgb = colour.toRgb();
    if (!rgb.isValid()) rgb = colour;
    const double luminance = 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF();
    // Pure yellow comes to 0.886 and takes black; pure green, at 0.587, takes white.
    return luminance > 0.6 ? QColor::fromRgbF(0, 0, 0, 0.85f) : QColor(Qt::white);
}
