/*
 * Lays out, paints and answers the mouse for a strip of GPIO blocks held in blocks_. The geometry
 * comes from blockRects and overviewPitch when columns is set and from monitorLayout when it is
 * absent; painting and tips both start from these, so what is drawn and what is hovered line up
 * only while both use the same offsets. setBlocks and resizeEvent mark the tips stale and run
 * layoutStrip, which settles the monitor height first and then rebuilds the tips. Public fields
 * such as columns are read at the next layout, paint or press and schedule nothing by themselves.
 */
#include "ui/mainwindow/GPIOStripView.h"

#include "ui/mainwindow/ContactGlyph.h"
#include "ui/plate/Plate.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace {

QString stripQ(const std::string& s) { return QString::fromStdString(s); }

// Text drawn with its top left at p, on one line.
void stripText(QPainter& p, QPointF at, const QString& text, const QFont& font, const QColor& color) {
    p.setFont(font);
    p.setPen(color);
    // The huge rectangle serves as an anchor that never clips or wraps. Drawing at a bare point
    // would put the baseline there instead of the top of the text.
    p.drawText(QRectF(at, QSizeF(1e5, 1e5)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

double stripWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

QColor stripTone(GPIOStripBlock::Tone tone) {
    switch (tone) {
        case GPIOStripBlock::Tone::ok:
            return Plate::ok();
        case GPIOStripBlock::Tone::quiet:
            return Plate::inkFaint();
        case GPIOStripBlock::Tone::alarm:
            return Plate::alarm();
    }
    // A tone outside the cases above is drawn faint.
    return Plate::inkFaint();
}

// The font textW and numberW measure with. The paint methods ask for mono(9.5) directly, so a new
// size has to be set there too or the cells no longer fit their text.
QFont stripCellFont() { return Plate::mono(9.5); }

}  // namespace

GPIOStripView::GPIOStripView(QWidget* parent) : QWidget(parent) {
    setObjectName("gpioStrip");
    // The width comes from the surrounding layout alone; the height is fixed, and layoutStrip
    // moves it in monitor mode.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMouseTracking(false);
}

// ---- Metrics.

double GPIOStripView::k() { return Plate::scale() / 1.25; }
double GPIOStripView::rowGap() { return 8 * k(); }
// Rows below 1 count as one: height(3) is 3 * 60 + 2 * 8 = 196 units, height(0) is 60.
double GPIOStripView::height(int rows) { return 60 * k() * std::max(rows, 1) + 8 * k() * std::max(rows - 1, 0); }

// Painting and mousePressEvent both use this rectangle, so the drawn switch is also the area that
// reacts. In a block from 0 to 400 at k() = 1 it spans 288 to 392.
QRectF GPIOStripView::switchRect(const QRectF& r) {
    return {r.right() - 112 * k(), r.top() + 4 * k(), 104 * k(), 15 * k()};
}

std::string GPIOStripView::switchWords(const GPIOStripBlock& b) {
    // Tested before the total, so a box without channels (0 of 0) reads MONITOR and not MONITOR
    // ALL. 3 of 12 gives MONITOR 3/12.
    if (b.monitored == 0) return "MONITOR";
    if (b.monitored >= b.total) return "MONITOR ALL";
    return "MONITOR " + std::to_string(b.monitored) + "/" + std::to_string(b.total);
}

// Sized for the highest number of the row, so the lamps of all its cells stand at the same
// distance from their numbers.
double GPIOStripView::numberW(std::int64_t count) {
    return std::ceil(stripWidth(stripCellFont(), QString::number(std::max<std::int64_t>(count, 1))));
}

double GPIOStripView::ncW() { return std::ceil(stripWidth(Plate::mono(7), QStringLiteral("nc"))); }

// Number, gap of 3, lamp place of 9, nc mark and 2 to spare: the same offsets paintOverview draws
// with. The nc place is counted even for rows without one.
double GPIOStripView::minCell(std::int64_t count) { return numberW(count) + 3 * k() + 9 * k() + ncW() + 2 * k(); }

// Cells start 42 units in (8 margin, 34 caption) and stop 4 before the right edge: a block 400
// wide leaves 354 at k() = 1.
double GPIOStripView::overviewRoom(double w) { return w - 8 * k() - 34 * k() - 4 * k(); }

GPIOStripView::Pitch GPIOStripView::overviewPitch(double blockWidth, std::int64_t count) {
    if (count < 1) return {36 * k(), 0};
    const double room = overviewRoom(blockWidth);
    // Cells spread out to at most 36 units and are never squeezed below minCell. With 354 of room,
    // 8 cells would get 44 each and are held to 36; 16 cells would get 22, and if minCell is 30
    // they take 30.
    double pitch = std::min(std::floor(room / static_cast<double>(count)), 36 * k());
    pitch = std::max(pitch, minCell(count));
    // Continuing with 16 cells at 30, 354 / 30 gives 11 places: 10 cells are shown and the last
    // place is left for the mark. A block too narrow for anything ends at 0 shown, never below.
    const auto fit = static_cast<std::int64_t>(room / pitch);
    if (fit >= count) return {pitch, static_cast<int>(count)};
    return {pitch, static_cast<int>(std::max<std::int64_t>(fit - 1, 0))};
}

// ---- What the owner sets.

void GPIOStripView::askRedraw() {
    // Counts requests, not paints: Qt may merge several update() calls into one paint.
    ++redrawsAsked;
    update();
}

void GPIOStripView::setBlocks(std::vector<GPIOStripBlock> blocks) {
    if (blocks == blocks_) return;
    blocks_ = std::move(blocks);
    // Must come before layoutStrip, which rebuilds the tips only when they are marked stale.
    tipsDirty_ = true;
    askRedraw();
    layoutStrip();
}

void GPIOStripView::setSelected(std::optional<std::string> name) {
    if (name == selected_) return;
    selected_ = std::move(name);
    // No layout here: the selection changes a frame's look, not its place.
    askRedraw();
}

// ---- Layout.

int GPIOStripView::rowCount() const {
    if (!columns) return 1;
    // Rounds up, so a partly filled last row counts: 5 blocks in 2 columns make (5 + 1) / 2 = 3
    // rows.
    return static_cast<int>((static_cast<int>(blocks_.size()) + *columns - 1) / std::max(*columns, 1));
}

std::vector<QRectF> GPIOStripView::blockRects() const {
    std::vector<QRectF> rects;
    if (!columns || *columns < 1 || blocks_.empty()) return rects;
    const int c = *columns;
    // The gaps are taken off before the width is shared: 812 wide with 2 columns at k() = 1 gives
    // blocks of 400, and block 3 stands at x 412, y 68.
    const double bw = (width() - 12 * k() * (c - 1)) / c;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const int col = static_cast<int>(i) % c;
        const int row = static_cast<int>(i) / c;
        rects.emplace_back(col * (bw + 12 * k()), row * (60 * k() + 8 * k()), bw, 60 * k());
    }
    return rects;
}

double GPIOStripView::textW(const std::string& text) const {
    // Widths measured at another text scale are worthless. The starting scale of 0 differs from a
    // real one, so the first call also passes through here.
    if (widthsScale_ != Plate::scale()) {
        widths_.clear();
        widthsScale_ = Plate::scale();
    }
    const QString q = stripQ(text);
    if (auto it = widths_.constFind(q); it != widths_.constEnd()) return *it;
    const double w = std::ceil(stripWidth(stripCellFont(), q));
    widths_.insert(q, w);
    return w;
}

// Works in two steps for each box: first its cells are wrapped inside the block, then the block
// itself is placed in the strip. layoutStrip, rebuildTips and paintMonitor each call it with
// blocks_ and width(), which is what keeps height, tips and drawing in agreement.
GPIOStripView::MonitorLayout GPIOStripView::monitorLayout(const std::vector<GPIOStripBlock>& blocks,
                                                          double width) const {
    const double u = k();
    MonitorLayout out;
    double x0 = 0, y0 = 0, h = 0;
    bool placedAny = false;
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const GPIOStripBlock& b = blocks[index];
        // Holds pointers into the caller's blocks, good only during this call; the result gets
        // copies of the cells.
        std::vector<std::pair<int, std::vector<const GPIOStripBlock::Cell*>>> rows;
        for (int row = 0; row < 2; ++row) {
            std::vector<const GPIOStripBlock::Cell*> marked;
            for (const auto& c : row == 0 ? b.inputs : b.relays)
                if (c.monitored) marked.push_back(&c);
            if (!marked.empty()) rows.emplace_back(row, std::move(marked));
        }
        // A box with nothing marked gets no entry in out.blocks, while index still counts it.
        // Placed::block therefore cannot be used as an index into out.blocks.
        if (rows.empty()) continue;

        // Must match the steps in paintMonitor: 12 to the lamp's right, 32 more for a relay's
        // contact, 12 more for nc, then the label and 16 of space. At k() = 1 a label 50 wide
        // takes 78 as an input and 122 as an NC relay.
        const auto cellW = [&](int row, const GPIOStripBlock::Cell& c) {
            return 28 * u + textW(c.label()) + (row == 1 ? 32 * u : 0) + (c.nc ? 12 * u : 0);
        };
        double widest = 0;
        for (const auto& [row, cells] : rows) {
            double w = 8 * u + 34 * u + 8 * u;
            for (const auto* c : cells) w += cellW(row, *c);
            widest = std::max(widest, w);
        }
        const double headerW = textW(QString::fromStdString(b.name).toUpper().toStdString()) + textW(b.state) + 28 * u;
        // Wide enough for the longest row or the header, but never wider than the strip; rows that
        // exceed it wrap below.
        const double bw = std::min(std::max(widest, headerW), width);

        // Positions are relative to the block until its own place is known.
        std::vector<std::tuple<int, const GPIOStripBlock::Cell*, double, double, double>> inside;
        double y = 22 * u;
        for (const auto& [row, cells] : rows) {
            double x = 42 * u;
            for (const auto* c : cells) {
                const double cw = cellW(row, *c);
                // The second test keeps a cell wider than the whole line on the line it starts,
                // rather than leaving an empty line above it. In a block 200 wide at k() = 1,
                // cells of 78 stand at 42 and 120; the second would end at 198, past 192, so it
                // moves down to 42.
                if (x + cw > bw - 8 * u && x > 42 * u) {
                    x = 42 * u;
                    y += 18 * u;
                }
                inside.emplace_back(row, c, x, y, cw);
                x += cw;
            }
            y += 18 * u;
        }
        // One line of cells makes 22 + 18 + 4 = 44 units, a line of inputs and one of relays 62.
        const double bh = y + 4 * u;

        // A block that would cross the right edge starts a new line below the tallest block of the
        // current one. The first block of a line always stays, so no line is empty.
        if (x0 > 0 && x0 + bw > width) {
            y0 += h + 8 * u;
            x0 = 0;
            h = 0;
        }
        out.blocks.emplace_back(x0, y0, bw, bh);
        for (const auto& [row, c, x, cy, cw] : inside)
            out.cells.push_back({static_cast<int>(index), row, *c, QRectF(x0 + x, y0 + cy, cw, 18 * u)});
        placedAny = true;
        x0 += bw + 12 * u;
        h = std::max(h, bh);
    }
    // Nothing marked gives 0; layoutStrip raises that to one row of blocks.
    out.height = placedAny ? y0 + h : 0;
    return out;
}

void GPIOStripView::layoutStrip() {
    // Before the strip has a width every cell would stand on a line of its
    // own: its height waits for the first real width.
    if (!columns && heightConstraint && width() > 0) {
        // height() is this class's own metric, one row of 60 units, which hides QWidget::height();
        // it is not the present height of the widget.
        const double h = std::max(monitorLayout(blocks_, width()).height, height());
        if (std::abs(h - *heightConstraint) > 0.5) heightConstraint = h;
        const int want = static_cast<int>(std::ceil(*heightConstraint));
        // A new fixed height can resize the widget and lead back here through resizeEvent. Setting
        // it only when it differs lets that second pass come to rest.
        if (minimumHeight() != want || maximumHeight() != want) setFixedHeight(want);
    }
    if (tipsDirty_) rebuildTips();
}

void GPIOStripView::rebuildTips() {
    ++tipBuilds;
    tips_.clear();
    const double u = k();
    if (columns) {
        const auto rects = blockRects();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const QRectF& r = rects[i];
            for (int row = 0; row < 2; ++row) {
                const auto& cells = row == 0 ? blocks_[i].inputs : blocks_[i].relays;
                const Pitch p = overviewPitch(r.width(), static_cast<std::int64_t>(cells.size()));
                // Cells hidden behind the overflow mark get no tip. Each rectangle spans the full
                // pitch, so the space between number and lamp answers too.
                for (int c = 0; c < p.shown && c < static_cast<int>(cells.size()); ++c)
                    tips_.emplace_back(
                        QRectF(r.left() + 42 * u + p.pitch * c, r.top() + 22 * u + 18 * u * row, p.pitch, 18 * u),
                        cells[static_cast<std::size_t>(c)].tip);
            }
        }
    } else {
        for (const auto& placed : monitorLayout(blocks_, width()).cells)
            tips_.emplace_back(placed.rect, placed.cell.tip);
    }
    tipsDirty_ = false;
}

std::string GPIOStripView::tipAt(QPointF point) {
    if (tipsDirty_) layoutStrip();
    for (const auto& [rect, text] : tips_)
        if (rect.contains(point)) return text;
    return {};
}

QSize GPIOStripView::sizeHint() const { return {0, static_cast<int>(std::ceil(height()))}; }
QSize GPIOStripView::minimumSizeHint() const { return {0, 0}; }

void GPIOStripView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The tip rectangles depend on the width, so they are stale even when the blocks are the same.
    tipsDirty_ = true;
    layoutStrip();
}

bool GPIOStripView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string tip = tipAt(help->pos());
        if (tip.empty()) {
            QToolTip::hideText();
            // Left ignored so that Qt can offer the request to the parent widget.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), stripQ(tip), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void GPIOStripView::mousePressEvent(QMouseEvent* event) {
    // Accepted even in monitor mode, so a press on the strip does not travel on to the parent.
    event->accept();
    if (!columns) return;
    const QPointF at = event->position();
    const auto rects = blockRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (!rects[i].contains(at)) continue;
        // A copy, because the callback may call setBlocks and replace the list this name lives in.
        const std::string name = blocks_[i].name;
        // The switch lies inside the block, so it is tested first; a press on it does not also
        // pick the box.
        if (showsMonitorSwitch && switchRect(rects[i]).contains(at)) onMonitorToggle(name);
        else if (pickable) onPick(name);
        return;
    }
}

// ---- Drawing.

void GPIOStripView::frameBlock(QPainter& p, const QRectF& r, bool picked) const {
    p.fillRect(r, Plate::cell());
    p.setBrush(Qt::NoBrush);
    if (picked) {
        p.setPen(QPen(Plate::inkContext(), 2));
        // Moved in by half the pen's width, here and below, so the stroke stays inside the block.
        p.drawRect(r.adjusted(1, 1, -1, -1));
    } else {
        p.setPen(QPen(Plate::frameLine(), 1));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// The state starts 8 units after the name and has to end before stop: the switch's left edge or
// the block's right margin, as the caller decides.
void GPIOStripView::header(QPainter& p, const GPIOStripBlock& b, const QRectF& r, double stop) const {
    const double u = k();
    const auto caps = Plate::capsAttributes(9, Plate::inkContext(), 1.2);
    const QString name = stripQ(b.name).toUpper();
    stripText(p, {r.left() + 8 * u, r.top() + 5 * u}, name, caps.font, caps.color);
    const QFont font = Plate::mono(9.5);
    const double x = r.left() + 16 * u + stripWidth(caps.font, name);
    const double room = std::max(stop - x, 0.0);
    // One line, cut at the tail: a long state never wraps into the cells.
    const QString state = QFontMetricsF(font).elidedText(stripQ(b.state), Qt::ElideRight, room);
    stripText(p, {x, r.top() + 5 * u}, state, font, stripTone(b.tone));
}

void GPIOStripView::lamp(QPainter& p, const std::optional<bool>& lit, QPointF at) const {
    const double u = k();
    // Tests whether a state was read at all, not its value: an unread channel shows a dash, an
    // unlit one an empty ring.
    if (!lit) {
        stripText(p, at, QStringLiteral("\u2013"), Plate::mono(9.5), Plate::inkFaint());
        return;
    }
    const QRectF square(at.x(), at.y() + 3 * u, 8 * u, 8 * u);
    // Smoothing is wanted for the circle only; restore() keeps it, and the pen and brush, away
    // from what is drawn next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (*lit) {
        p.setPen(Qt::NoPen);
        p.setBrush(Plate::ok());
        p.drawEllipse(square);
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Plate::inkFaint(), 1));
        p.drawEllipse(square.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.restore();
}

void GPIOStripView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (columns) paintOverview(p);
    else paintMonitor(p);
}

void GPIOStripView::paintOverview(QPainter& p) {
    const double u = k();
    const auto rects = blockRects();
    const QFont number = Plate::mono(9.5);
    const QFont nc = Plate::mono(7);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const GPIOStripBlock& b = blocks_[i];
        const QRectF& r = rects[i];
        // Matched by name and not by position, so the pick stays with its box when the list
        // changes.
        frameBlock(p, r, pickable && selected_ && *selected_ == b.name);
        const QRectF s = switchRect(r);
        header(p, b, r, showsMonitorSwitch ? s.left() - 8 * u : r.right() - 8 * u);
        if (showsMonitorSwitch) {
            const bool any = b.monitored >= 1;
            p.fillRect(s, Plate::cell());
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(any ? Plate::inkContext() : Plate::frameLine(), 1));
            p.drawRect(s.adjusted(0.5, 0.5, -0.5, -0.5));
            const auto caps = Plate::capsAttributes(8, any ? Plate::ink() : Plate::inkFaint(), 1.0);
            const QString words = stripQ(switchWords(b));
            const QFontMetricsF fm(caps.font);
            stripText(p, {s.center().x() - fm.horizontalAdvance(words) / 2, s.top() + (s.height() - fm.height()) / 2},
                      words, caps.font, caps.color);
        }
        for (int row = 0; row < 2; ++row) {
            const auto& cells = row == 0 ? b.inputs : b.relays;
            const double y = r.top() + 22 * u + 18 * u * row;
            const auto caps = Plate::capsAttributes(8.5, Plate::inkFaint(), 1.1);
            stripText(p, {r.left() + 8 * u, y + 3 * u}, row == 0 ? QStringLiteral("IN") : QStringLiteral("OUT"),
                      caps.font, caps.color);
            const auto count = static_cast<std::int64_t>(cells.size());
            const Pitch pitch = overviewPitch(r.width(), count);
            const double nw = numberW(count);
            // Needs no check against the size of cells: overviewPitch never returns more shown
            // than the count it was given.
            for (int c = 0; c < pitch.shown; ++c) {
                const auto& cell = cells[static_cast<std::size_t>(c)];
                const double x = r.left() + 42 * u + pitch.pitch * c;
                stripText(p, {x, y + 2 * u}, QString::number(cell.n), number, Plate::inkContext());
                lamp(p, cell.lit, {x + nw + 3 * u, y + 2 * u});
                if (cell.nc) stripText(p, {x + nw + 3 * u + 9 * u, y}, QStringLiteral("nc"), nc, Plate::inkFaint());
            }
            // Stands in the place overviewPitch kept free: 16 cells with 10 shown put +6 where the
            // eleventh would be.
            if (count > pitch.shown)
                stripText(p, {r.left() + 42 * u + pitch.pitch * pitch.shown, y + 2 * u},
                          QStringLiteral("+") + QString::number(count - pitch.shown), number, Plate::inkFaint());
        }
    }
}

void GPIOStripView::paintMonitor(QPainter& p) {
    const double u = k();
    const MonitorLayout laid = monitorLayout(blocks_, width());
    std::size_t next = 0;
    for (const auto& b : blocks_) {
        // The same test by which monitorLayout leaves boxes out. The two must agree, since next
        // pairs each remaining box with its rectangle by order alone.
        const bool marked = std::any_of(b.inputs.begin(), b.inputs.end(), [](const auto& c) { return c.monitored; }) ||
                            std::any_of(b.relays.begin(), b.relays.end(), [](const auto& c) { return c.monitored; });
        if (!marked || next >= laid.blocks.size()) continue;
        const QRectF& r = laid.blocks[next++];
        frameBlock(p, r, false);
        header(p, b, r, r.right() - 8 * u);
    }
    const QFont text = Plate::mono(9.5);
    const QFont nc = Plate::mono(7);
    const auto caps = Plate::capsAttributes(8.5, Plate::inkFaint(), 1.1);
    // Keyed by block, row and top edge, so a wrapped line gets a caption of its own. Comparing the
    // tops exactly works because cells of one line get the same computed value.
    std::set<std::tuple<int, int, double>> captioned;
    for (const Placed& placed : laid.cells) {
        const auto& c = placed.cell;
        const QRectF& R = placed.rect;
        // Each line of cells gets its caption once, in its block's caption column.
        if (captioned.insert({placed.block, placed.row, R.top()}).second) {
            // The block is found by position, since placed.block also counts boxes that were left
            // out of laid.blocks.
            const QPointF probe(R.left(), R.center().y());
            for (const QRectF& b : laid.blocks)
                if (b.contains(probe)) {
                    stripText(p, {b.left() + 8 * u, R.top() + 3 * u},
                              placed.row == 0 ? QStringLiteral("IN") : QStringLiteral("OUT"), caps.font, caps.color);
                    break;
                }
        }
        lamp(p, c.lit, {R.left(), R.top() + 2 * u});
        double x = R.left() + 12 * u;
        if (placed.row == 1) {
            if (c.circuitClosed)
                ContactGlyph::draw(p, *c.circuitClosed, {x, R.top() + 3 * u},
                                   *c.circuitClosed ? Plate::ink() : Plate::inkFaint());
            // Advances even when the circuit state is unknown, so a label does not shift once its
            // relay is read. The 32 units are those cellW reserves.
            x += 6 * u + 26 * u;
        }
        if (c.nc) {
            stripText(p, {x, R.top()}, QStringLiteral("nc"), nc, Plate::inkFaint());
            x += 12 * u;
        }
        stripText(p, {x, R.top() + 2 * u}, stripQ(c.label()), text, Plate::inkContext());
    }
}
