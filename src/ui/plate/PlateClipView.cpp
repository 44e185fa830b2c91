#include "ui/plate/PlateClipView.h"

#include "ui/plate/Plate.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTableView>

PlateClipView::PlateClipView(QWidget* parent) : QWidget(parent) {
    // As a table's viewport its paint events go to the table; the cell
    // colour comes from the background Qt fills before the table paints.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    QPalette p = palette();
    p.setColor(QPalette::Base, Plate::cell());
    p.setColor(QPalette::Window, Plate::cell());
    setPalette(p);
}

void PlateClipView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Plate::cell());
}
