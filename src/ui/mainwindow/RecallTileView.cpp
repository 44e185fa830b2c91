#include "ui/mainwindow/RecallTileView.h"

#include "ui/plate/Plate.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

RecallTileView::RecallTileView(QWidget* parent) : QWidget(parent) {}

void RecallTileView::setFace(const RecallFace& face) {
    if (face == face_) return;
    face_ = face;
    update();
}

void RecallTileView::setEditing(bool editing) {
    state_.editing = editing;
    update();
}

void RecallTileView::setFlashLevel(double level) {
    if (level == state_.flashLevel) return;
    state_.flashLevel = level;
    update();
}

void RecallTileView::setPulsePhase(double phase) {
    if (phase == state_.pulsePhase) return;
    state_.pulsePhase = phase;
    if (face_.pulse) update();
}

QRectF RecallTileView::removeBox() const { return {width() - 20.0, 2, 18, 18}; }

void RecallTileView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // Hover shows only in the window the operator is working in.
    if (window()->isActiveWindow()) {
        state_.hovering = true;
        update();
    }
}

void RecallTileView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    state_.hovering = false;
    update();
}

void RecallTileView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (!state_.editing) {
        if (!face_.live) return;
        setFlashLevel(1.0);
        onPress();
        return;
    }
    if (removeBox().contains(event->position())) {
        onRemove();
        return;
    }
    dragging_ = true;
    onDragBegan(this);
}

// Qt gives the second press of a double click as its own event. In edit
// mode it renames, wherever it lands; elsewhere it is one more press.
void RecallTileView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (!state_.editing) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    onRename();
}

void RecallTileView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && parentWidget()) onDragMoved(this, mapToParent(event->position()));
}

void RecallTileView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (dragging_ && parentWidget()) {
        dragging_ = false;
        onDragEnded(this, mapToParent(event->position()));
    }
}

void RecallTileView::paintEvent(QPaintEvent*) {
    const RecallTileLook k = RecallTileLook::of(face_, state_, size());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath plate;
    plate.addRoundedRect(k.plate, 2, 2);
    p.fillPath(plate, k.fill);
    QPen frame(k.frame, k.frameWidth);
    if (k.dashed) {
        // Qt counts dashes in line widths; the frame is 1 wide.
        frame.setDashPattern({4, 3});
        frame.setDashOffset(0);
    }
    p.strokePath(plate, frame);

    if (k.glyph) {
        p.setFont(k.glyph->font);
        p.setPen(k.glyph->colour);
        p.drawText(k.glyph->box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, k.glyph->text);
    }

    if (k.band) p.fillRect(*k.band, *k.bar);
    k.titleText().draw(p, k.titleBox, k.titleInk);

    if (k.lamp) {
        const auto& l = *k.lamp;
        if (l.dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(l.colour);
            p.drawEllipse(*l.dot);
        }
        const RecallTileText word(l.word, l.font, l.wordBox.width(), RecallTileText::Break::truncateTail,
                                  l.centred ? Qt::AlignHCenter : Qt::AlignLeft);
        word.draw(p, l.wordBox, l.colour);
    }

    if (k.removeMark) {
        const auto mark = Plate::capsAttributes(11, Plate::alarm());
        p.setFont(mark.font);
        p.setPen(mark.color);
        p.drawText(*k.removeMark, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("\u00d7"));
    }
}
