/*
 * Shows a live text report in a pop-up and keeps at most one such pop-up current. The constructor
 * reads the source once, presentUnder() places and shows the result, and a timer then drives
 * tick(), which rewrites the text only when it differs. Hiding the pop-up stops the timer.
 * WireDetail holds the latest pop-up through a QPointer, because the anchor's window is its parent
 * and may delete it first.
 */
#include "ui/settings/WireDetail.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateLabels.h"

#include <QHideEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

WireDetailPopup::WireDetailPopup(Source source, QWidget* anchor)
    : QFrame(anchor ? anchor->window() : nullptr, Qt::Popup), source_(std::move(source)) {
    setObjectName("wireDetail");
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Plate::cell());
    pal.setColor(QPalette::WindowText, Plate::frameLine());
    setPalette(pal);

    body_ = PlateLabels::body(QString(), 11, Plate::ink());
    body_->setObjectName("wireDetailText");
    body_->setFont(Plate::mono(11));
    body_->setTextFormat(Qt::PlainText);  // names in it come from the network
    body_->setWordWrap(true);
    body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const double scale = Plate::scale();
    // With word wrap on, the fixed width leaves only the height to follow the text, so setReport()
    // adjusts the size after each change.
    body_->setFixedWidth(static_cast<int>(std::lround(preferredWidth * scale)));

    auto* layout = new QVBoxLayout(this);
    const int h = static_cast<int>(std::lround(16 * scale)), v = static_cast<int>(std::lround(14 * scale));
    layout->setContentsMargins(h, v, h, v);
    layout->addWidget(body_);

    timer_ = new QTimer(this);
    timer_->setInterval(tickMs);
    // Coarse would let a second's refresh drift by a twentieth; the report
    // reads "s ago" and should not jump.
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { tick(); });

    // Reads through source_, as the parameter has been moved from. Filling the text now lets
    // presentUnder() size the pop-up before it appears.
    if (auto input = source_ ? source_() : std::nullopt) setReport(QString::fromStdString(WireReport::detail(*input)));
}

WireDetailPopup::~WireDetailPopup() = default;

void WireDetailPopup::setReport(const QString& text) {
    if (body_->text() == text) return;
    body_->setText(text);
    ++writes_;
    adjustSize();
}

void WireDetailPopup::tick() {
    // Checked before the source is called, so a hidden pop-up gathers no evidence.
    if (!isVisible()) {
        timer_->stop();
        return;
    }
    auto input = source_ ? source_() : std::nullopt;
    // The last report stays on screen; only presentUnder() starts the timer again.
    if (!input) {
        timer_->stop();
        return;
    }
    setReport(QString::fromStdString(WireReport::detail(*input)));
}

void WireDetailPopup::presentUnder(QWidget* anchor) {
    adjustSize();
    // The anchor's lower left corner in screen coordinates: an anchor 24 high at (100, 200) puts
    // the pop-up at (100, 224).
    if (anchor) move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    show();
    timer_->start();
}

void WireDetailPopup::hideEvent(QHideEvent* event) {
    // A closed report reads nothing more.
    timer_->stop();
    QFrame::hideEvent(event);
}

// The pointer is null if the parent window has already deleted the pop-up, and deleting null does
// nothing.
WireDetail::~WireDetail() { delete popup_.data(); }

WireDetailPopup* WireDetail::present(WireDetailPopup::Source source, QWidget* anchor) {
    if (popup_) {
        close();
        // Later: this may run from inside the old report's own event.
        popup_->deleteLater();
    }
    auto* popup = new WireDetailPopup(std::move(source), anchor);
    popup_ = popup;
    popup->presentUnder(anchor);
    return popup;
}

QTimer* WireDetail::timer() const { return popup_ ? popup_->timer() : nullptr; }

void WireDetail::close() {
    if (!popup_) return;
    // Stopped here too, since a pop-up that is already hidden gets no hide event.
    popup_->timer()->stop();
    popup_->close();
}
