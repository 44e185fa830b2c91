/*
 * Lays the table above the log by hand, with no layout of its own. A resize, or the log being
 * shown or hidden, leads to place(), which sets both geometries. The two size hints count the log
 * by the same isHidden() test as place(), so the room asked for and the room shared out change
 * together.
 */
#include "ui/mainwindow/TableOverLog.h"

#include "ui/mainwindow/TestLog.h"
#include "ui/plate/Plate.h"

#include <QEvent>

#include <algorithm>

TableOverLog::TableOverLog(QWidget* table, QWidget* log, int gap, QWidget* parent)
    : QWidget(parent), table_(table), log_(log), gap_(gap) {
    table->setParent(this);
    log->setParent(this);
    // Shown or hidden by Test Mode: the table gives up the room or takes it.
    log->installEventFilter(this);
}

QSize TableOverLog::sizeHint() const {
    const QSize t = table_ ? table_->sizeHint() : QSize();
    if (!log_ || log_->isHidden()) return t;
    return {t.width(), t.height() + gap_ + int(Plate::rowPitch() * 4)};
}

QSize TableOverLog::minimumSizeHint() const {
    const QSize t = table_ ? table_->minimumSizeHint().expandedTo(table_->minimumSize()) : QSize();
    if (!log_ || log_->isHidden()) return t;
    return {t.width(), t.height() + gap_ + int(Plate::rowPitch() * 2)};
}

void TableOverLog::place() {
    if (!table_) return;
    if (!log_ || log_->isHidden()) {
        table_->setGeometry(rect());
        return;
    }
    // With a height of 500, a gap of 10 and a pitch of 20, half of 490 is capped at four pitches:
    // the log gets 80 and the table 410.
    const int logHeight = int(TestLog::logHeight(height() - gap_, Plate::rowPitch()));
    const int tableHeight = std::max(0, height() - gap_ - logHeight);
    table_->setGeometry(0, 0, width(), tableHeight);
    log_->setGeometry(0, tableHeight + gap_, width(), logHeight);
}

void TableOverLog::resizeEvent(QResizeEvent*) { place(); }

bool TableOverLog::eventFilter(QObject* watched, QEvent* event) {
    // These two events follow the log's own shown state, even while the window is hidden.
    // updateGeometry() makes a layout around this view ask for its hints again.
    if (watched == log_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}
