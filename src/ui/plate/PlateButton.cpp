/*
 * Draws a flat push button from a look computed ahead of painting. Setters change state_ and call
 * refresh(), which derives look_ and titleFont_ from it and the current palette; paintEvent() only
 * uses those results. Opacity is kept apart in dimming_, so pressing or disabling the button
 * repaints it without computing a new look.
 */
#include "ui/plate/PlateButton.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

PlateButton::PlateButton(const QString& title, Kind kind, QWidget* parent) : QPushButton(parent) {
    state_.kind = kind;
    setFlat(true);
    setAttribute(Qt::WA_Hover, false);  // hover is tracked here, only while the window is active
    connect(this, &QAbstractButton::pressed, this, [this] { highlight(true); });
    connect(this, &QAbstractButton::released, this, [this] { highlight(false); });
    setLabel(title);
}

void PlateButton::setKind(Kind kind) {
    state_.kind = kind;
    refresh();
    // The kind feeds sizeHint(), so layouts must ask again; the tint and toggled state do not, and
    // only repaint.
    updateGeometry();
}

void PlateButton::setStateTint(std::optional<QColor> tint) {
    state_.stateTint = tint;
    refresh();
}

void PlateButton::setToggledOn(bool on) {
    state_.toggledOn = on;
    refresh();
}

void PlateButton::setTitleSize(std::optional<double> points) {
    state_.titleSize = points;
    refresh();
    updateGeometry();
}

void PlateButton::setLabel(const QString& title) {
    // The base class keeps the title as given, while the upper-cased copy is what gets measured
    // and painted.
    QAbstractButton::setText(title);
    setLabelText(title.toUpper());
}

void PlateButton::setLabelText(const QString& upperCased) {
    labelText_ = upperCased;
    refresh();
    updateGeometry();
}

void PlateButton::refresh() {
    // Works on a copy, so the kind from lookKind() affects the look without overwriting the one
    // stored by setKind().
    PlateButtonState s = state_;
    s.kind = lookKind();
    look_ = PlateButtonLook::of(s, Plate::palette());
    titleFont_ = titleFont(look_);
    update();
}

void PlateButton::setAlpha(double alpha) {
    dimming_.alpha = alpha;
    update();
}

void PlateButton::highlight(bool on) {
    dimming_.highlight(on);
    update();
}

QSize PlateButton::sizeHint() const {
    const auto m = PlateButtonMeasure::of(lookKind(), state_.titleSize);
    // Black is only a placeholder: the measurement uses the font alone.
    const QFont f = Plate::capsAttributes(m.titleSize, Qt::black, m.kern).font;
    const double w = QFontMetricsF(f).horizontalAdvance(labelText_);
    // A text 40.3 wide with a margin of 20 gives 61, so rounding never cuts the title.
    return QSize(static_cast<int>(std::ceil(w) + m.margin), static_cast<int>(m.height));
}

QFont PlateButton::titleFont(const PlateButtonLook& look) {
    return Plate::capsAttributes(look.titleSize, look.titleColor, look.kern).font;
}

void PlateButton::paint(QPainter& p, const QRectF& bounds, const PlateButtonLook& look, const QFont& titleFont,
                        const QString& labelText, double alpha) {
    p.save();
    // Multiplied with the painter's own opacity: 0.5 there and 0.35 here draw at 0.175.
    p.setOpacity(p.opacity() * alpha);
    if (look.background.alpha() > 0) p.fillRect(bounds, look.background);
    if (look.border && look.borderWidth > 0) {
        // A one-pixel line along the inside of the edge.
        p.setPen(QPen(*look.border, look.borderWidth));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than its rectangle each way, so 80 by 26 is
        // drawn as 79 by 25 to stay inside.
        p.drawRect(bounds.adjusted(0, 0, -1, -1));
    }
    p.setFont(titleFont);
    p.setPen(look.titleColor);
    // The letter spacing also follows the last letter; half of it on each
    // side keeps the title centred.
    p.drawText(bounds.adjusted(look.kern / 2, 0, look.kern / 2, 0), Qt::AlignCenter, labelText);
    p.restore();
}

void PlateButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), look_, titleFont_, labelText_, dimming_.alpha);
}

void PlateButton::setHovering(bool on) {
    if (state_.hovering == on) return;
    state_.hovering = on;
    refresh();
}

void PlateButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    if (window()->isActiveWindow()) setHovering(true);
}

void PlateButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    setHovering(false);
}

void PlateButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Replaces any opacity given to setAlpha() earlier.
        setAlpha(isEnabled() ? 1.0 : 0.35);
        break;
    case QEvent::ActivationChange:
        // The pointer may already rest on the button when its window becomes active, with no enter
        // event to follow, so hovering is worked out afresh here.
        setHovering(window()->isActiveWindow() && underMouse());
        break;
    default:
        break;
    }
}
