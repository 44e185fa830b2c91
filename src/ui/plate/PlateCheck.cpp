/*
 * Turns a finished left press or Space press into one flip of the on/off state, followed by a
 * queued clicked signal. The press handlers set tracking_ and the dimming, the release handlers
 * clear both, and flipByHand() runs only from a release that found tracking_ set. Hiding the chip
 * clears them as well, so a release arriving later flips nothing. The widget draws through the
 * base button and lays the activity dot on top; the static painters do the same from a Face,
 * without a widget.
 */
#include "ui/plate/PlateCheck.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

PlateCheck::PlateCheck(const QString& title, QWidget* parent) : PlateCheck(title, Kind::normal, parent) {}

PlateCheck::PlateCheck(const QString& title, Kind kind, QWidget* parent) : PlateButton(title, kind, parent) {
    setIsToggle(true);
    setToggledOn(false);
    setFixedHeight(static_cast<int>(Plate::chipH()));
}

// Queues no clicked, which only flipByHand() does. Anything but Qt::Checked, a partial check
// included, counts as off.
void PlateCheck::setState(Qt::CheckState state) {
    setToggledOn(state == Qt::Checked);
    renderOnOff();
}

void PlateCheck::setActivity(WireActivity activity) {
    if (activity_ == activity) return;
    activity_ = activity;
    update();
}

void PlateCheck::setAutoOnOff(bool on) {
    autoOnOff_ = on;
    if (on) renderOnOff();
}

void PlateCheck::renderOnOff() {
    if (!autoOnOff_) return;
    const QString word = toggledOn() ? QStringLiteral("On") : QStringLiteral("Off");
    // The drawn label is upper-cased, so "ON" has to match "On" here for an unchanged title to be
    // left alone.
    if (labelText().compare(word, Qt::CaseInsensitive) == 0) return;
    QAbstractButton::setText(word);
    setLabelText(word.toUpper());
}

void PlateCheck::flipByHand() {
    setToggledOn(!toggledOn());
    renderOnOff();
    // The action runs on the next turn of the event loop, after this press
    // is over; a chip deleted by then sends nothing.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<PlateCheck>(this)] {
            // The state is read when the call runs, not when it was queued.
            if (self) Q_EMIT self->clicked(self->toggledOn());
        },
        Qt::QueuedConnection);
}

bool PlateCheck::event(QEvent* event) {
    // Qt's buttons swallow every click while disabled; a disabled chip lets
    // right-clicks through to whatever lies beneath it.
    if (!isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // QWidget::event reports a disabled widget's mouse event as unhandled, so Qt offers it
            // to the parent. Other buttons fall through to the base class and stop there.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return QWidget::event(event);
            break;
        default:
            break;
        }
    }
    return PlateButton::event(event);
}

PlateButtonLook PlateCheck::lookOf(const Face& face) {
    PlateButtonState state;
    state.isToggle = true;
    state.toggledOn = face.on;
    state.stateTint = face.stateTint;
    return PlateButtonLook::of(state, Plate::palette());
}

void PlateCheck::paint(QPainter& p, const QRectF& bounds, const Face& face) {
    const auto look = lookOf(face);
    PlateButton::paint(p, bounds, look, titleFont(look), face.label.toUpper(), face.alpha);
    paintDot(p, bounds, face.activity, face.stateTint, face.alpha);
}

void PlateCheck::paintDot(QPainter& p, const QRectF& bounds, WireActivity activity, std::optional<QColor> stateTint,
                          double alpha) {
    if (activity == WireActivity::off) return;
    const QColor dot = activity == WireActivity::live ? stateTint.value_or(Plate::ok()) : Plate::mute();
    p.save();
    // Multiplied into the painter's own opacity, so a table that already paints at 0.5 gets a dot
    // at 0.25 for an alpha of 0.5.
    p.setOpacity(p.opacity() * alpha);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    // Centred vertically: in bounds 20 high the dot starts 7.5 below the top.
    p.drawEllipse(QRectF(bounds.left() + dotInset, bounds.top() + (bounds.height() - dotSize) * 0.5, dotSize, dotSize));
    p.restore();
}

void PlateCheck::paintEvent(QPaintEvent* event) {
    PlateButton::paintEvent(event);
    QPainter p(this);
    paintDot(p, QRectF(rect()), activity_, stateTint(), alpha());
}

void PlateCheck::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && onSecondaryClick) {
        event->accept();
        auto call = onSecondaryClick;  // it may replace itself
        call();
        return;
    }
    // A right-click without a handler ends here too, and ignoring it passes it to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    lastClickModifiers_ = event->modifiers();
    tracking_ = true;
    highlight(true);
}

// Moves leave the dimming as it is, even outside the chip; only the release decides whether the
// press counts.
void PlateCheck::mouseMoveEvent(QMouseEvent* event) { event->setAccepted(tracking_); }

void PlateCheck::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !tracking_) {
        event->ignore();
        return;
    }
    event->accept();
    tracking_ = false;
    highlight(false);
    if (rect().contains(event->position().toPoint())) flipByHand();
}

void PlateCheck::contextMenuEvent(QContextMenuEvent* event) {
    // The right-click went to onSecondaryClick: no menu of whatever lies beneath.
    if (onSecondaryClick) {
        event->accept();
        return;
    }
    PlateButton::contextMenuEvent(event);
}

// Space is kept from the base class, whose own handling would click the button a second time.
void PlateCheck::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        PlateButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat()) return;
    lastClickModifiers_ = event->modifiers();
    tracking_ = true;
    highlight(true);
}

void PlateCheck::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        PlateButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A held Space sends repeated press and release pairs. Both handlers skip them, so holding the
    // key gives one flip, at the real release.
    if (event->isAutoRepeat() || !tracking_) return;
    tracking_ = false;
    highlight(false);
    flipByHand();
}

void PlateCheck::hideEvent(QHideEvent* event) {
    // The chip left the screen during a press: the press ends with nothing done.
    if (tracking_) {
        tracking_ = false;
        highlight(false);
    }
    PlateButton::hideEvent(event);
}
