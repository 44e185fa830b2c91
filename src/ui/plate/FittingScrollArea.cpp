#include "ui/plate/FittingScrollArea.h"

#include <QEvent>
#include <QScrollBar>

FittingScrollArea::FittingScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The window's ground shows through.
    viewport()->setAutoFillBackground(false);
}

void FittingScrollArea::setMost(QSize most) {
    if (most == most_) return;
    most_ = most;
    updateGeometry();
}

QSize FittingScrollArea::asked(QSize contents) const {
    const QMargins edges = contentsMargins();
    QSize want = contents.grownBy(edges);
    // Cut in one direction, the area gains a scroll bar that takes room
    // from the other.
    const bool cutWide = want.width() > most_.width(), cutHigh = want.height() > most_.height();
    if (cutWide) want.rheight() += horizontalScrollBar()->sizeHint().height();
    if (cutHigh) want.rwidth() += verticalScrollBar()->sizeHint().width();
    return want.boundedTo(most_);
}

QSize FittingScrollArea::sizeHint() const {
    const QWidget* contents = widget();
    return contents ? asked(contents->sizeHint().expandedTo(contents->minimumSizeHint())) : QScrollArea::sizeHint();
}

QSize FittingScrollArea::minimumSizeHint() const {
    const QWidget* contents = widget();
    return contents ? asked(contents->minimumSizeHint()) : QScrollArea::minimumSizeHint();
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The contents' needs changed (a row shown or hidden): the window
    // around is asked again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
