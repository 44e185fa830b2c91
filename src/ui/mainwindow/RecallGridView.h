#pragma once
// The Recall tab's grid of buttons. It holds no model: it asks its owner
// for the grid (`gridSource`) and for each button's face (`faceFor`) every
// time it needs them, keeps one tile per button inside the grid (reused by
// button id) and, in edit mode, one empty slot per free cell, lays them out
// with RecallLayout, lets the operator drag a tile to another cell, breathes
// pulsing lamps at 15 frames a second, and hands every operator action to
// its owner through the closures below. The owner changes the document and
// calls rebuild(); the view never moves a button itself.
#include "model/RecallButton.h"
#include "model/RecallFace.h"
#include "model/RecallGrid.h"
#include "model/Uuid.h"

#include <QRect>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QTimer;
class RecallEmptyView;
class RecallTileView;

class RecallGridView : public QWidget {
public:
    explicit RecallGridView(QWidget* parent = nullptr);

    // Set once by the owner. A button passed back is the value of the last
    // rebuild().
    std::function<RecallGrid()> gridSource = [] { return RecallGrid(); };
    std::function<RecallFace(const RecallButton&)> faceFor = [](const RecallButton&) { return RecallFace(); };
    std::function<void(const RecallButton&)> onPress = [](const RecallButton&) {};
    std::function<void(std::int64_t row, std::int64_t col)> onAdd = [](std::int64_t, std::int64_t) {};
    std::function<void(const RecallButton&)> onRemove = [](const RecallButton&) {};
    std::function<void(const RecallButton&)> onRename = [](const RecallButton&) {};
    // A tile dropped on a cell, its own included.
    std::function<void(const Uuid& button, std::int64_t row, std::int64_t col)> onMove = [](const Uuid&, std::int64_t,
                                                                                            std::int64_t) {};

    bool editing() const { return editing_; }
    // Every assignment rebuilds, even of the value already set.
    void setEditing(bool editing);

    // Brings tiles and empty slots in line with the grid and the edit mode,
    // places them, and starts or stops the pulse.
    void rebuild();
    // Every tile's face asked afresh; then the pulse started or stopped.
    void refreshFaces();
    // The fire-flash level (0…1) of a button's tile; nothing without one.
    void setFlash(const Uuid& button, double level);
    // Many at once: every (button, level) given.
    void setFlashLevels(const std::vector<std::pair<Uuid, double>>& levels);

    // What is shown: the tile of a button, and the empty slots in row-major
    // order of the free cells.
    RecallTileView* tile(const Uuid& button) const;
    std::size_t tileCount() const { return tiles_.size(); }
    const std::vector<RecallEmptyView*>& empties() const { return empties_; }
    bool pulsing() const { return pulseTimer_ != nullptr; }

    // The pulse timer's body: one phase for every pulsing tile, then the
    // check that stops the timer once nothing visible pulses.
    void pulseTick();
    // |sin(t × π × 1.1)| × 0.45 + 0.55: between 0.55 and 1, every 1/1.1 s.
    static double pulsePhaseAt(double seconds);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void highlight(std::optional<QPointF> slotUnder);
    void syncPulse();
    void dragBegan(const Uuid& id, RecallTileView* tile);
    void dragMoved(const Uuid& id, RecallTileView* tile, QPointF point);
    void dragEnded(const Uuid& id, RecallTileView* tile, QPointF point);
    // The free cells of a grid, row by row.
    static std::vector<std::pair<std::int64_t, std::int64_t>> freeCells(const RecallGrid& grid);

    bool editing_ = false;
    std::map<Uuid, RecallTileView*> tiles_;
    std::vector<RecallEmptyView*> empties_;
    struct Dragged {
        Uuid id;
        QRect home;
    };
    std::optional<Dragged> dragged_;
    QTimer* pulseTimer_ = nullptr;
    std::chrono::steady_clock::time_point pulseStart_ = std::chrono::steady_clock::now();
};
