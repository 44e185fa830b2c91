/*
 * Puts a fixed-size drawn line into a menu as a disabled action, so it cannot be picked.
 */
#include "ui/plate/PlateMenuSeparator.h"

#include "ui/plate/Plate.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

class PlateSeparatorRow : public QWidget {
public:
    PlateSeparatorRow() { setFixedSize(208, 9); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Plate::ground());
        // Rounding down keeps the line on whole pixels: 9 * 0.5 = 4.5 becomes 4.
        p.fillRect(QRectF(10, std::floor(height() * 0.5), width() - 20, 1), Plate::withAlpha(Plate::frameLine(), 0.6));
    }
};

} // namespace

PlateMenuSeparator::PlateMenuSeparator(QObject* parent) : QWidgetAction(parent) {
    setDefaultWidget(new PlateSeparatorRow);
    setEnabled(false);
}
