/*
 * Keeps the tile widgets in step with the owner's grid and turns their gestures into calls on the
 * owner. A rebuild reconciles tiles by button id, recreates the empty slots, then places
 * everything and checks the pulse timer. Resizing only places, and a face refresh leaves geometry
 * alone. A drag lives in one optional record: while it is set, placement skips that tile, and the
 * drop clears it before the owner is told.
 */
#include "ui/mainwindow/RecallGridView.h"

#include "ui/mainwindow/RecallEmptyView.h"
#include "ui/mainwindow/RecallLayout.h"
#include "ui/mainwindow/RecallTileView.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <numbers>
#include <set>

namespace {

// Widget frames are whole pixels: edges rounded, so every gap stays even.
QRect snapped(const QRectF& r) {
    // Edges at 8.4 and 108.8 become 8 and 109, a width of 101, where rounding the width of 100.4
    // by itself would give 100.
    const int left = static_cast<int>(std::lround(r.left()));
    const int top = static_cast<int>(std::lround(r.top()));
    return {left, top, static_cast<int>(std::lround(r.right())) - left,
            static_cast<int>(std::lround(r.bottom())) - top};
}

// Retires a view that may be running the handler that led here (a press on
// it that made the owner rebuild): hidden at once, deleted once the handler
// has returned.
void retire(QWidget* view) {
    view->hide();
    view->deleteLater();
}

}  // namespace

RecallGridView::RecallGridView(QWidget* parent) : QWidget(parent) {}

void RecallGridView::setEditing(bool editing) {
    editing_ = editing;
    rebuild();
}

// The row-major order matters: placing and highlighting pair the n-th free cell with the n-th
// empty slot.
std::vector<std::pair<std::int64_t, std::int64_t>> RecallGridView::freeCells(const RecallGrid& grid) {
    std::vector<std::pair<std::int64_t, std::int64_t>> cells;
    for (std::int64_t r = 0; r < grid.effRows(); ++r) {
        for (std::int64_t c = 0; c < grid.effCols(); ++c) {
            if (!grid.button(r, c)) cells.emplace_back(r, c);
        }
    }
    return cells;
}

// Works from one snapshot of the grid: first it creates or updates tiles, then removes those whose
// button is gone, and last replaces the empty slots.
void RecallGridView::rebuild() {
    const RecallGrid grid = gridSource();
    const std::int64_t rows = grid.effRows();
    const std::int64_t cols = grid.effCols();
    std::set<Uuid> kept;
    for (const RecallButton& button : grid.buttons) {
        // A button outside the effective grid gets no tile, and one it already had is removed
        // below because its id is not kept.
        if (button.row < 0 || button.row >= rows || button.col < 0 || button.col >= cols) continue;
        kept.insert(button.id);
        // Looking up a new id inserts a null pointer, and the reference lets the new tile be
        // stored straight into the map.
        RecallTileView*& tile = tiles_[button.id];
        if (!tile) {
            tile = new RecallTileView(this);
            tile->setGeometry(0, 0, 0, 0);
            tile->raise();
            tile->show();
        }
        tile->setFace(faceFor(button));
        tile->setEditing(editing_);
        // The closures hold a guarded pointer, which turns null if this view is destroyed, and
        // their own copies of the button. They are set again on every rebuild so that a reused
        // tile passes on current values.
        QPointer<RecallGridView> self(this);
        const Uuid id = button.id;
        tile->onPress = [self, button] {
            if (self) self->onPress(button);
        };
        tile->onRemove = [self, button] {
            if (self) self->onRemove(button);
        };
        tile->onRename = [self, button] {
            if (self) self->onRename(button);
        };
        tile->onDragBegan = [self, id](RecallTileView* t) {
            if (self) self->dragBegan(id, t);
        };
        tile->onDragMoved = [self, id](RecallTileView* t, QPointF at) {
            if (self) self->dragMoved(id, t, at);
        };
        tile->onDragEnded = [self, id](RecallTileView* t, QPointF at) {
            if (self) self->dragEnded(id, t, at);
        };
    }
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (kept.contains(it->first)) {
            ++it;
            continue;
        }
        RecallTileView* gone = it->second;
        // Deletion is deferred, so the closures are emptied first; whatever the tile still reports
        // no longer reaches the owner.
        gone->onPress = gone->onRemove = gone->onRename = [] {};
        gone->onDragBegan = [](RecallTileView*) {};
        gone->onDragMoved = gone->onDragEnded = [](RecallTileView*, QPointF) {};
        // Without this the record would name a tile that no longer exists.
        if (dragged_ && dragged_->id == it->first) dragged_.reset();
        retire(gone);
        it = tiles_.erase(it);
    }
    // Slots carry no identity worth keeping, so they are all replaced, which also drops any
    // highlight.
    for (RecallEmptyView* e : empties_) {
        e->onAdd = [] {};
        retire(e);
    }
    empties_.clear();
    if (editing_) {
        for (const auto& free : freeCells(grid)) {
            const std::int64_t r = free.first;
            const std::int64_t c = free.second;
            auto* empty = new RecallEmptyView(this);
            empty->setGeometry(0, 0, 0, 0);
            QPointer<RecallGridView> self(this);
            empty->onAdd = [self, r, c] {
                if (self) self->onAdd(r, c);
            };
            // Slots go beneath the tiles, so a dragged tile passes over them.
            empty->lower();
            empty->show();
            empties_.push_back(empty);
        }
    }
    // Widgets created above have an empty rectangle until this call. The pulse check comes after
    // the faces are set because it reads them.
    place();
    syncPulse();
}

void RecallGridView::place() {
    const RecallGrid grid = gridSource();
    const std::int64_t rows = grid.effRows();
    const std::int64_t cols = grid.effCols();
    const QRectF bounds = rect();
    for (const RecallButton& button : grid.buttons) {
        auto it = tiles_.find(button.id);
        if (it == tiles_.end()) continue;
        // The dragged tile stays under the pointer through any rebuild.
        if (dragged_ && dragged_->id == button.id) continue;
        it->second->setGeometry(snapped(RecallLayout::tileRect(button.row, button.col, bounds, rows, cols)));
    }
    if (!editing_) return;
    const auto cells = freeCells(grid);
    // The grid is asked for afresh and may have changed since the last rebuild, so the loop stops
    // at the shorter of the two lists.
    for (std::size_t i = 0; i < cells.size() && i < empties_.size(); ++i) {
        empties_[i]->setGeometry(snapped(RecallLayout::tileRect(cells[i].first, cells[i].second, bounds, rows, cols)));
    }
}

void RecallGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void RecallGridView::refreshFaces() {
    const RecallGrid grid = gridSource();
    for (const RecallButton& button : grid.buttons) {
        auto it = tiles_.find(button.id);
        if (it != tiles_.end()) it->second->setFace(faceFor(button));
    }
    syncPulse();
}

void RecallGridView::setFlash(const Uuid& button, double level) {
    auto it = tiles_.find(button);
    if (it != tiles_.end()) it->second->setFlashLevel(level);
}

void RecallGridView::setFlashLevels(const std::vector<std::pair<Uuid, double>>& levels) {
    for (const auto& [button, level] : levels) setFlash(button, level);
}

RecallTileView* RecallGridView::tile(const Uuid& button) const {
    auto it = tiles_.find(button);
    return it == tiles_.end() ? nullptr : it->second;
}

void RecallGridView::highlight(std::optional<QPointF> slotUnder) {
    const RecallGrid grid = gridSource();
    std::optional<std::pair<std::int64_t, std::int64_t>> target;
    // A point in a gap or outside gives no cell, and an occupied cell matches no slot; in both
    // cases every slot goes dark.
    if (slotUnder) target = RecallLayout::slot(*slotUnder, rect(), grid.effRows(), grid.effCols());
    const auto cells = freeCells(grid);
    for (std::size_t i = 0; i < cells.size() && i < empties_.size(); ++i) {
        empties_[i]->setHighlighted(target && *target == cells[i]);
    }
}

void RecallGridView::dragBegan(const Uuid& id, RecallTileView* tile) {
    // Remembers where the tile started, so a drop outside the cells can put it back.
    dragged_ = Dragged{id, tile->geometry()};
    tile->raise();
}

void RecallGridView::dragMoved(const Uuid& id, RecallTileView* tile, QPointF point) {
    // Ignores moves for a drag that was never begun here or that a rebuild has dropped.
    if (!dragged_ || dragged_->id != id) return;
    // Centres the tile on the pointer: a 100 × 60 tile at (200, 150) gets its corner at (150,
    // 120).
    const QPointF origin = point - QPointF(tile->width() / 2.0, tile->height() / 2.0);
    tile->move(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y())));
    highlight(point);
}

void RecallGridView::dragEnded(const Uuid& id, RecallTileView* tile, QPointF point) {
    if (!dragged_ || dragged_->id != id) return;
    // The starting rectangle is copied out before the record is cleared, and the record is cleared
    // before the owner is called. Otherwise the owner's rebuild would still see a drag and leave
    // the tile where it was dropped.
    const QRect home = dragged_->home;
    dragged_.reset();
    highlight(std::nullopt);
    const RecallGrid grid = gridSource();
    const auto cell = RecallLayout::slot(point, rect(), grid.effRows(), grid.effCols());
    if (!cell) {
        tile->setGeometry(home);
        return;
    }
    // The owner moves the button and rebuilds; the rebuild places the tile.
    onMove(id, cell->first, cell->second);
}

double RecallGridView::pulsePhaseAt(double seconds) {
    // The phase starts at 0.55 for 0 s, reaches 1 at about 0.45 s and is back at 0.55 at about
    // 0.91 s.
    return std::abs(std::sin(seconds * std::numbers::pi * 1.1)) * 0.45 + 0.55;
}

// Can be called at any time: it acts only when the need for a timer and its existence disagree, so
// repeated calls do not restart the pulse.
void RecallGridView::syncPulse() {
    bool anyPulses = false;
    for (const auto& [id, tile] : tiles_) anyPulses = anyPulses || tile->face().pulse;
    const bool shouldRun = isVisible() && anyPulses;
    if (shouldRun) {
        if (pulseTimer_) return;
        pulseTimer_ = new QTimer(this);
        pulseTimer_->setTimerType(Qt::PreciseTimer);
        // A fifteenth of a second is 66.7 ms, rounded to 67.
        pulseTimer_->setInterval(
            std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<double>(1.0 / 15)));
        connect(pulseTimer_, &QTimer::timeout, this, &RecallGridView::pulseTick);
        pulseTimer_->start();
        return;
    }
    if (!pulseTimer_) return;
    pulseTimer_->stop();
    // This can run inside the timer's own timeout, by way of pulseTick(), so the timer must not be
    // deleted on the spot.
    pulseTimer_->deleteLater();
    pulseTimer_ = nullptr;
    // Returns the lamps to full strength; otherwise they would freeze at their last phase.
    for (const auto& [id, tile] : tiles_) tile->setPulsePhase(1.0);
}

void RecallGridView::pulseTick() {
    // The phase comes from elapsed time, not a tick count, so late ticks do not slow the
    // breathing.
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - pulseStart_).count();
    const double phase = pulsePhaseAt(t);
    for (const auto& [id, tile] : tiles_) {
        if (tile->face().pulse) tile->setPulsePhase(phase);
    }
    // Hiding the grid does not itself stop the timer here; the next tick notices and does.
    syncPulse();
}
