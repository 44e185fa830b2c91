#pragma once
// The background of one cue-table row: a fading fire flash, an optional
// rail near the left edge, and a left-to-right sweep. It is painted across
// the whole row, before the row's cells draw their contents over it. The
// flash clock sets the colour and progress from outside.
#include <QColor>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;
class QTableView;

class FlashRowView {
public:
    std::optional<QColor> flashColor() const { return flashColor_; }
    void setFlashColor(std::optional<QColor> color);
    bool leftRail() const { return leftRail_; }
    void setLeftRail(bool rail);
    // The part of the row the flash has swept, 0…1; none: all of it.
    std::optional<double> flashProgress() const { return flashProgress_; }
    void setFlashProgress(std::optional<double> progress);

    // Called by every setter: the row needs drawing again.
    std::function<void()> onRedraw;

    // The rectangle the flash fills in a row: the whole row without a
    // progress, else from the left edge to progress (held to 0…1) × the
    // row's width.
    static QRectF flashRect(const QRectF& row, std::optional<double> progress);

    // Paints the row's background into `dirty`, a part of `row` (a whole
    // row, or one cell of it when a delegate paints cell by cell).
    void paint(QPainter& painter, const QRectF& row, const QRectF& dirty) const;

    // Paints the rows of a table view that has them, each across the whole
    // viewport width, before the view paints its cells: call it from the
    // view's paintEvent with a painter on the viewport.
    static void paintRows(QPainter& painter, const QTableView& view, const QRect& dirty,
                          const std::function<const FlashRowView*(int row)>& rowView);

private:
    void changed() const;

    std::optional<QColor> flashColor_;
    bool leftRail_ = false;
    std::optional<double> flashProgress_;
};
