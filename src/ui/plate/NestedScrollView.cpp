/*
 * Compares content height, viewport height and scroll position at each wheel event, then either
 * scrolls or ignores the event so that Qt offers it to the parent.
 */
#include "ui/plate/NestedScrollView.h"

#include <QScrollBar>
#include <QWheelEvent>

bool NestedScrollView::passesUp(double deltaY, bool atTop, bool atBottom, bool contentFits) {
    return contentFits || (deltaY > 0 && atTop) || (deltaY < 0 && atBottom);
}

void NestedScrollView::wheelEvent(QWheelEvent* event) {
    const double d = widget() ? widget()->height() : 0;
    const double v = viewport()->height();
    const double y = verticalScrollBar()->value();
    const double deltaY = event->pixelDelta().isNull() ? event->angleDelta().y() : event->pixelDelta().y();
    const bool contentFits = d <= v + 0.5;
    const bool atTop = y <= 0.5;
    // Content 500 high in a viewport of 200 counts as at the bottom from 300.
    const bool atBottom = d - 0.5 <= v + y;
    if (passesUp(deltaY, atTop, atBottom, contentFits)) {
        event->ignore();  // on to the parent
        return;
    }
    QScrollArea::wheelEvent(event);
}
