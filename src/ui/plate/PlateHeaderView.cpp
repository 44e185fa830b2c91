#include "ui/plate/PlateHeaderView.h"

#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>

PlateHeaderView::PlateHeaderView(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
}

void PlateHeaderView::setHouseTip(std::optional<QString> tip) {
    houseTip_ = std::move(tip);
    restoreTip();
}

void PlateHeaderView::restoreTip() {
    if (houseTip_ && toolTip() != *houseTip_) setToolTip(*houseTip_);
}

void PlateHeaderView::removeAllToolTips() {
    setToolTip(QString());
    if (!houseTip_) return;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<PlateHeaderView>(this)] {
            if (self) self->restoreTip();
        },
        Qt::QueuedConnection);
}

void PlateHeaderView::showEvent(QShowEvent* event) {
    QHeaderView::showEvent(event);
    restoreTip();
}

bool PlateHeaderView::viewportEvent(QEvent* event) {
    // Over any column the header's own tip, not the column's.
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTip(), this);
        return true;
    }
    return QHeaderView::viewportEvent(event);
}
