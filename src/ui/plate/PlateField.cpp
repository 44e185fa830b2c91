#include "ui/plate/PlateField.h"

#include "ui/plate/PlateLabels.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QToolTip>

PlateField::PlateField(const QString& text, QWidget* parent) : QLineEdit(text, parent) { hideOwnPlaceholder(); }

void PlateField::hideOwnPlaceholder() {
    // QLineEdit would draw the placeholder upright and while focused; the
    // field draws its own.
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::PlaceholderText, Qt::transparent);
    setPalette(p);
}

void PlateField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && palette().color(QPalette::PlaceholderText).alpha() != 0)
        hideOwnPlaceholder();
}


void PlateField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (suggestedValue && text() == *suggestedValue) clear();
    // A second focus without leaving finds the placeholder already put
    // aside; the empty one it now has must not replace it.
    if (!stashed_ && !placeholderText().isEmpty()) {
        stashed_ = placeholderText();
        setPlaceholderText(QString());
    }
}

void PlateField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window in front, or a pop-up of the field's own (its context
    // menu): the field keeps the keyboard of its window and is still being
    // edited.
    const bool stillEdited =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (stashed_ && !stillEdited) {
        setPlaceholderText(*stashed_);
        stashed_.reset();
    }
    update();
}

QRectF PlateField::textRect() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRectF r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return r.marginsRemoved(textMargins()).adjusted(2, 1, -2, -1);  // QLineEdit's own text inset
}

void PlateField::setElidesWhenCut(bool elides) {
    if (elidesWhenCut_ == elides) return;
    elidesWhenCut_ = elides;
    update();
}

bool PlateField::showsCut() const {
    return elidesWhenCut_ && !hasFocus() && echoMode() == QLineEdit::Normal && !text().isEmpty() &&
           QFontMetricsF(font()).horizontalAdvance(text()) > textRect().width();
}

QString PlateField::shownText() const {
    if (!showsCut()) return text();
    return QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRect().width());
}

bool PlateField::event(QEvent* event) {
    // A text shown cut reads whole in its tip.
    if (event->type() == QEvent::ToolTip && showsCut()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), PlateLabels::plainTip(text()), this, rect());
        return true;
    }
    return QLineEdit::event(event);
}

void PlateField::paintEvent(QPaintEvent* event) {
    if (showsCut()) {
        // Drawn here rather than scrolled to its cursor: its ground as the
        // field draws it, then the text cut with "…".
        QPainter p(this);
        QStyleOptionFrame option;
        initStyleOption(&option);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, this);
        p.setFont(font());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        p.drawText(textRect(), Qt::AlignVCenter | (alignment() & Qt::AlignHorizontal_Mask) | Qt::TextSingleLine,
                   shownText());
        return;
    }
    QLineEdit::paintEvent(event);
    if (hasFocus() || !text().isEmpty() || placeholderText().isEmpty()) return;
    const QRectF r = textRect();
    const auto look = PlateLabels::placeholderText(placeholderText());
    QPainter p(this);
    p.setFont(look.attributes.font);
    p.setPen(look.attributes.color);
    const QFontMetricsF m(look.attributes.font);
    p.drawText(r, Qt::AlignVCenter | (alignment() & Qt::AlignHorizontal_Mask) | Qt::TextSingleLine,
               m.elidedText(look.text, Qt::ElideRight, r.width()));
}
