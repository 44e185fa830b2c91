#include "ui/plate/GridView.h"

#include "ui/plate/Plate.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

GridView::GridView(QWidget* parent) : QWidget(parent) {}

std::vector<int> GridView::lines(int length, int step) {
    std::vector<int> at;
    if (step <= 0) return at;
    for (int x = 0; x <= length; x += step) at.push_back(x);
    return at;
}

void GridView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Plate::ground());
    // The lines as one shape, so the translucent grid colour lies once on
    // the crossings as everywhere else.
    const int step = static_cast<int>(Plate::gridStep());
    QPainterPath grid;
    grid.setFillRule(Qt::WindingFill);
    for (int x : lines(width(), step)) grid.addRect(x, 0, 1, height());
    for (int y : lines(height(), step)) grid.addRect(0, y, width(), 1);
    p.fillPath(grid, Plate::grid());
}
