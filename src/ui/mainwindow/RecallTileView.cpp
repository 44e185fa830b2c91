#include "ui/mainwindow/RecallTileView.h"

#include "ui/plate/Plate.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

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
    const QPointF at = event->position();
    const QRectF box = removeBox();
    // The box's far edges belong to the plate, as in every cell test here.
    if (at.x() >= box.left() && at.x() < box.right() && at.y() >= box.top() && at.y() < box.bottom()) {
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

namespace {

// The parts of a tile's drawing, so that what breathes can be drawn apart.
enum Part : unsigned { body = 1, frame = 2, lamp = 4 };

void paintParts(QPainter& p, const RecallTileLook& k, const RecallTileText& title, const RecallTileText* word,
                unsigned parts) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(k.plate, 2, 2);
    if (parts & body) p.fillPath(plate, k.fill);
    if (parts & frame) {
        QPen pen(k.frame, k.frameWidth);
        if (k.dashed) {
            // Qt counts dashes in line widths; the frame is 1 wide.
            pen.setDashPattern({4, 3});
            pen.setDashOffset(0);
        }
        p.strokePath(plate, pen);
    }
    if (parts & body) {
        if (k.glyph) {
            p.setFont(k.glyph->font);
            p.setPen(k.glyph->colour);
            p.drawText(k.glyph->box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, k.glyph->text);
        }
        if (k.band) p.fillRect(*k.band, *k.bar);
        title.draw(p, k.titleBox, k.titleInk);
    }
    if ((parts & lamp) && k.lamp && word) {
        const auto& l = *k.lamp;
        if (l.dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(l.colour);
            p.drawEllipse(*l.dot);
        }
        word->draw(p, l.wordBox, l.colour);
    }
    if ((parts & body) && k.removeMark) {
        const auto mark = Plate::capsAttributes(11, k.removeInk);
        p.setFont(mark.font);
        p.setPen(mark.color);
        // Centred on the remove box, so the text scale never cuts it.
        p.drawText(*k.removeMark, Qt::AlignCenter | Qt::TextDontClip, QStringLiteral("\u00d7"));
    }
}

}  // namespace

const RecallTileView::Drawn& RecallTileView::drawn() {
    const double dpr = devicePixelRatioF();
    const auto sameBut = [&](const Drawn& d) {
        return d.face == face_ && d.state.editing == state_.editing && d.state.hovering == state_.hovering &&
               d.state.flashLevel == state_.flashLevel && d.size == size() && d.mode == Plate::mode() &&
               d.scale == Plate::scale() && d.still.devicePixelRatio() == dpr;
    };
    if (drawn_ && sameBut(*drawn_)) return *drawn_;

    // Drawn at rest; the frame and lamp of a breathing face go on a layer
    // of their own, laid over the rest at the phase's opacity, which gives
    // the same colours as drawing them at the phase's alpha.
    RecallTileState rest = state_;
    rest.pulsePhase = 1;
    auto d = std::make_unique<Drawn>();
    d->face = face_;
    d->state = rest;
    d->size = size();
    d->mode = Plate::mode();
    d->scale = Plate::scale();
    d->look = RecallTileLook::of(face_, rest, size());
    d->title = d->look.titleText();
    d->word = d->look.lampText();
    const bool breathes = face_.pulse && !state_.editing;
    const bool lampBreathes = breathes && state_.flashLevel <= 0.45;
    const unsigned breathing = (breathes ? frame : 0u) | (lampBreathes ? lamp : 0u);
    auto layer = [&](unsigned parts) {
        QPixmap pixmap((QSizeF(size()) * dpr).toSize());
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paintParts(p, d->look, *d->title, d->word.get(), parts);
        return pixmap;
    };
    d->still = layer((body | frame | lamp) & ~breathing);
    if (breathing) d->breathing = layer(breathing);
    drawn_ = std::move(d);
    return *drawn_;
}

void RecallTileView::paintEvent(QPaintEvent*) {
    const Drawn& d = drawn();
    QPainter p(this);
    p.drawPixmap(0, 0, d.still);
    if (!d.breathing.isNull()) {
        p.setOpacity(state_.pulsePhase);
        p.drawPixmap(0, 0, d.breathing);
    }
}
