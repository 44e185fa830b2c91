#include "ui/windows/UniverseGridView.h"

#include "dmx/DMXReceiver.h"
#include "platform/Clock.h"
#include "ui/plate/Plate.h"
#include "ui/windows/UniverseGridCells.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace {
namespace Cells = UniverseGridCells;
}  // namespace

UniverseGridView::UniverseGridView(QWidget* parent)
    : QWidget(parent),
      scale(Plate::scale()),
      now([] { return DMXReceiver::referenceSeconds(platform::wallNow()); }),
      numberFont_(Plate::mono(8.1)),
      valueFont_(Plate::mono(11, QFont::DemiBold)),
      rowFont_(Plate::mono(9.5)) {
    setObjectName("universeGrid");
    const QSizeF s = Cells::size(scale);
    setFixedSize(static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height())));
}

QSize UniverseGridView::sizeHint() const {
    const QSizeF s = Cells::size(scale);
    return {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
}

const QStaticText& UniverseGridView::staticText(QHash<int, QStaticText>& cache, int key, const QString& text,
                                                const QFont& font) {
    auto it = cache.find(key);
    if (it == cache.end()) {
        QStaticText t(text);
        t.setTextFormat(Qt::PlainText);
        t.setPerformanceHint(QStaticText::AggressiveCaching);
        t.prepare(QTransform(), font);
        it = cache.insert(key, t);
    }
    return *it;
}

void UniverseGridView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Plate::ground());
    const double t = now();
    const double cw = Cells::cellW(scale), ch = Cells::cellH(scale), gutter = Cells::gutter(scale);
    const QColor cell = Plate::cell(), ok = Plate::ok(), warn = Plate::warn(), faint = Plate::inkFaint(),
                 ink = Plate::ink();
    QColor corner = ink;
    corner.setAlphaF(0.72f);
    const int unitsKey = static_cast<int>(units) << 8;
    for (int r = 0; r < Cells::rows; ++r) {
        const double rowY = r * ch + Cells::topMargin;
        p.setFont(rowFont_);
        p.setPen(faint);
        p.drawStaticText(QPointF(6, rowY + (ch - 11) / 2),
                         staticText(rowLabels_, r, QString::fromStdString(Cells::rowLabel(r)), rowFont_));
        for (int c = 0; c < Cells::cols; ++c) {
            const int i = r * Cells::cols + c;
            const double cellX = gutter + c * cw;
            const std::uint8_t level = levels[static_cast<std::size_t>(i)];
            const QRectF box(cellX + 1, rowY + 1, cw - 2, ch - 2);
            if (const auto a = Cells::fillAlpha(level)) {
                QColor fill = ok;
                fill.setAlphaF(static_cast<float>(*a));
                p.fillRect(box, fill);
            } else {
                p.fillRect(box, cell);
            }
            if (const auto a = Cells::markAlpha(changedAt[static_cast<std::size_t>(i)], t)) {
                // The 1.5-point outline as four filled bars: cheaper than a
                // stroke at fifteen redraws a second.
                QColor m = warn;
                m.setAlphaF(static_cast<float>(*a));
                const QRectF o = box.adjusted(0.5 - 0.75, 0.5 - 0.75, -0.5 + 0.75, -0.5 + 0.75);
                const double w = 1.5;
                p.fillRect(QRectF(o.left(), o.top(), o.width(), w), m);
                p.fillRect(QRectF(o.left(), o.bottom() - w, o.width(), w), m);
                p.fillRect(QRectF(o.left(), o.top() + w, w, o.height() - 2 * w), m);
                p.fillRect(QRectF(o.right() - w, o.top() + w, w, o.height() - 2 * w), m);
            }
            p.setFont(numberFont_);
            p.setPen(faint);
            p.drawStaticText(QPointF(cellX + 3, rowY + 2),
                             staticText(numbers_, i, QString::number(i + 1), numberFont_));
            if (level == 0) continue;
            const QStaticText& value = staticText(values_, unitsKey | level,
                                                  QString::fromStdString(Cells::valueText(level, units)), valueFont_);
            const QSizeF vs = value.size();
            p.setFont(valueFont_);
            p.setPen(ink);
            p.drawStaticText(QPointF(cellX + (cw - vs.width()) / 2, rowY + (ch - vs.height()) / 2), value);
            if (units == LevelUnits::both) {
                const QStaticText& small =
                    staticText(corners_, level, QString::fromStdString(Cells::cornerText(level, units)), numberFont_);
                const QSizeF cs = small.size();
                p.setFont(numberFont_);
                p.setPen(corner);
                p.drawStaticText(QPointF(cellX + cw - cs.width() - 3, rowY + ch - cs.height() - 2), small);
            }
        }
    }
}

void UniverseGridView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    const auto channel = Cells::channelAt(event->pos().x(), event->pos().y(), scale);
    if (!channel) return;
    // The level the menu names is the one handed on, whatever the ticks that
    // run while the menu is open bring in.
    const std::uint8_t level = levels[static_cast<std::size_t>(*channel - 1)];
    // The menu goes with the grid should the window go while it is open.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName("universeChannelMenu");
    QAction* add = menu->addAction(QString::fromStdString(Cells::menuTitle(*channel, level)));
    QPointer<UniverseGridView> self(this);
    QAction* chosen = menu->exec(event->globalPos());
    if (self && chosen && chosen == add) pickFromMenu(*channel, level);
}

void UniverseGridView::pickFromMenu(int channel, std::uint8_t level) {
    if (onPick) onPick(channel, level);
}
