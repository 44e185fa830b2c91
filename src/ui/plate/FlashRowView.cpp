/*
 * Keeps one row's flash state and paints it as a background, while the static paintRows walks a
 * table's visible rows and asks a callback for each row's state. Setters only store and call
 * onRedraw, so without that callback nothing asks for a repaint.
 */
#include "ui/plate/FlashRowView.h"

#include "ui/plate/Plate.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include <algorithm>

void FlashRowView::changed() const {
    if (onRedraw) onRedraw();
}

void FlashRowView::setFlashColor(std::optional<QColor> color) {
    flashColor_ = color;
    changed();
}

void FlashRowView::setLeftRail(bool rail) {
    leftRail_ = rail;
    changed();
}

void FlashRowView::setFlashProgress(std::optional<double> progress) {
    flashProgress_ = progress;
    changed();
}

// A row 200 wide at progress 0.25 gives a fill 50 wide; progress 1.5 is held to 1 and fills all
// 200.
QRectF FlashRowView::flashRect(const QRectF& row, std::optional<double> progress) {
    if (!progress) return row;
    const double p = std::clamp(*progress, 0.0, 1.0);
    return {row.left(), row.top(), row.width() * p, row.height()};
}

void FlashRowView::paint(QPainter& p, const QRectF& row, const QRectF& dirty) const {
    p.save();
    p.setClipRect(dirty, Qt::IntersectClip);
    if (leftRail_) p.fillRect(QRectF(row.left() + 7, row.top(), 1, row.height()), Plate::frameLine());
    if (flashColor_) {
        const QRectF fill = flashRect(row, flashProgress_) & dirty;
        if (!fill.isEmpty()) p.fillRect(fill, *flashColor_);
    }
    p.restore();
}

void FlashRowView::paintRows(QPainter& p, const QTableView& view, const QRect& dirty,
                             const std::function<const FlashRowView*(int row)>& rowView) {
    if (!rowView || !view.model()) return;
    const QHeaderView* rows = view.verticalHeader();
    const int first = rows->visualIndexAt(dirty.top());
    int last = rows->visualIndexAt(dirty.bottom());
    // No row at the top of the dirty area means it lies below the last row. Only its bottom lying
    // there is normal for a short table, so painting then runs to the last row.
    if (first < 0) return;
    if (last < 0) last = rows->count() - 1;
    const double width = view.viewport()->width();
    for (int visual = first; visual <= last; ++visual) {
        // Positions on screen run in visual order, but the model and the callback count logical
        // rows, which differ once rows are moved.
        const int row = rows->logicalIndex(visual);
        if (view.isRowHidden(row)) continue;
        const FlashRowView* r = rowView(row);
        if (!r) continue;
        const QRectF rect(0, view.rowViewportPosition(row), width, view.rowHeight(row));
        r->paint(p, rect, QRectF(dirty) & rect);
    }
}
