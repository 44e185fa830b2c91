#include "ui/plate/RepaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>

void RepaintPacer::pace(QWidget* window) {
    if (!window || window->findChild<RepaintPacer*>(QString(), Qt::FindDirectChildrenOnly)) return;
    new RepaintPacer(window);
}

RepaintPacer::RepaintPacer(QWidget* window) : QObject(window), window_(window) {
    waiting_.setSingleShot(true);
    waiting_.setTimerType(Qt::PreciseTimer);
    connect(&waiting_, &QTimer::timeout, this, [this] { paintWaiting(); });
    window->installEventFilter(this);
}

bool RepaintPacer::eventFilter(QObject* watched, QEvent* event) {
    // Qt asks a window to paint what changed with one update request at a
    // time: while one is held here, later changes only add to what it
    // paints.
    if (watched != window_ || event->type() != QEvent::UpdateRequest || delivering_) return false;
    const auto now = platform::monoNow();
    if (pace_.showNow(now)) return false;
    if (!waiting_.isActive()) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(pace_.nextShowing() - now);
        waiting_.start(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
    }
    return true;
}

void RepaintPacer::paintWaiting() {
    pace_.shown(platform::monoNow());
    QEvent request(QEvent::UpdateRequest);
    delivering_ = true;
    QCoreApplication::sendEvent(window_, &request);
    delivering_ = false;
}
