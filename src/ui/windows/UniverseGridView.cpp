#include "ui/windows/UniverseGridView.h"

#include "dmx/DMXReceiver.h"
#include "platform/Clock.h"
#include "ui/plate/Plate.h"
#include "ui/windows/UniverseGridCells.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <array>
#include <cmath>

namespace {
namespace Cells = UniverseGridCells;

// `top` at `alpha` over the opaque `under`, as one opaque colour: an opaque
// fill is a plain copy, where a translucent one is blended pixel by pixel.
QColor universeGridOver(const QColor& top, double alpha, const QColor& under) {
    const auto mix = [alpha](int t, int u) { return static_cast<int>(std::lround(u + (t - u) * alpha)); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}
}  // namespace

UniverseGridView::UniverseGridView(QWidget* parent)
    : QWidget(parent),
      scale(Plate::scale()),
      now([] { return DMXReceiver::referenceSeconds(platform::wallNow()); }),
      numberFont_(Plate::mono(8.1)),
      valueFont_(Plate::mono(11, QFont::DemiBold)),
      rowFont_(Plate::mono(9.5)) {
    setObjectName("universeGrid");
    // Every redraw covers the whole view: nothing beneath it is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The texts of a cell stand clear of each other at every scale: placed
    // by the ink of the digits they are made of.
    const auto ink = [](const QFont& font) {
        const QFontMetricsF m(font);
        const QRectF digits = m.tightBoundingRect(QStringLiteral("0123456789"));
        return Cells::DigitInk{m.ascent(), m.descent(), digits.top(), digits.bottom()};
    };
    const Cells::DigitInk numberInk = ink(numberFont_), valueInk = ink(valueFont_);
    const auto at = Cells::baselines(scale, numberInk, valueInk, true);
    numberTop_ = at.number - numberInk.ascent;
    cornerTop_ = at.corner - numberInk.ascent;
    valueTop_ = at.value - valueInk.ascent;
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
    const auto cellBox = [&](int i) {
        return QRectF(gutter + (i % Cells::cols) * cw + 1, (i / Cells::cols) * ch + Cells::topMargin + 1, cw - 2,
                      ch - 2);
    };
    // Pass by pass, so the painter's font and pen change a handful of times
    // a redraw rather than at every cell: the grid redraws fifteen times a
    // second.
    const QColor cell = Plate::cell(), ok = Plate::ok(), warn = Plate::warn(), ground = Plate::ground();
    std::array<QColor, 512> fills;
    for (int i = 0; i < 512; ++i) {
        const auto a = Cells::fillAlpha(levels[static_cast<std::size_t>(i)]);
        fills[static_cast<std::size_t>(i)] = a ? universeGridOver(ok, *a, ground) : cell;
        p.fillRect(cellBox(i), fills[static_cast<std::size_t>(i)]);
    }
    // The 1.5-point change mark as four filled bars: cheaper than a stroke.
    for (int i = 0; i < 512; ++i) {
        const auto a = Cells::markAlpha(changedAt[static_cast<std::size_t>(i)], t);
        if (!a) continue;
        const QColor m = universeGridOver(warn, *a, fills[static_cast<std::size_t>(i)]);
        const QRectF o = cellBox(i).adjusted(-0.25, -0.25, 0.25, 0.25);
        const double w = 1.5;
        p.fillRect(QRectF(o.left(), o.top(), o.width(), w), m);
        p.fillRect(QRectF(o.left(), o.bottom() - w, o.width(), w), m);
        p.fillRect(QRectF(o.left(), o.top() + w, w, o.height() - 2 * w), m);
        p.fillRect(QRectF(o.right() - w, o.top() + w, w, o.height() - 2 * w), m);
    }

    p.setFont(rowFont_);
    p.setPen(Plate::inkFaint());
    for (int r = 0; r < Cells::rows; ++r)
        p.drawStaticText(QPointF(6, r * ch + Cells::topMargin + (ch - 11) / 2),
                         staticText(rowLabels_, r, QString::fromStdString(Cells::rowLabel(r)), rowFont_));
    p.setFont(numberFont_);
    for (int i = 0; i < 512; ++i) {
        const QRectF box = cellBox(i);
        p.drawStaticText(QPointF(box.left() + 2, box.top() - 1 + numberTop_),
                         staticText(numbers_, i, QString::number(i + 1), numberFont_));
    }

    p.setFont(valueFont_);
    p.setPen(Plate::ink());
    const int unitsKey = static_cast<int>(units) << 8;
    for (int i = 0; i < 512; ++i) {
        const std::uint8_t level = levels[static_cast<std::size_t>(i)];
        if (level == 0) continue;
        const QStaticText& value =
            staticText(values_, unitsKey | level, QString::fromStdString(Cells::valueText(level, units)), valueFont_);
        const QSizeF vs = value.size();
        const double cellX = gutter + (i % Cells::cols) * cw, rowY = (i / Cells::cols) * ch + Cells::topMargin;
        p.drawStaticText(QPointF(cellX + (cw - vs.width()) / 2, rowY + valueTop_), value);
    }
    if (units != LevelUnits::both) return;
    QColor corner = Plate::ink();
    corner.setAlphaF(0.72f);
    p.setFont(numberFont_);
    p.setPen(corner);
    for (int i = 0; i < 512; ++i) {
        const std::uint8_t level = levels[static_cast<std::size_t>(i)];
        if (level == 0) continue;
        const QStaticText& small =
            staticText(corners_, level, QString::fromStdString(Cells::cornerText(level, units)), numberFont_);
        const QSizeF cs = small.size();
        const double cellX = gutter + (i % Cells::cols) * cw, rowY = (i / Cells::cols) * ch + Cells::topMargin;
        p.drawStaticText(QPointF(cellX + cw - cs.width() - 3, rowY + cornerTop_), small);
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
