#pragma once
// The 512 live levels of one DMX universe, 32 columns by 16 rows, one cell
// per channel; a right-click on a channel offers to make a cue from it. The
// Universe window copies the levels and their change times in on every tick
// and asks for a redraw; the view reads no network and keeps no history.
#include "ui/windows/LevelUnits.h"

#include <QHash>
#include <QStaticText>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class UniverseGridView : public QWidget {
public:
    // The text scale is read once: an open window's grid keeps its size.
    explicit UniverseGridView(QWidget* parent = nullptr);

    std::array<std::uint8_t, 512> levels{};
    // When each channel last changed, in seconds since the reference date
    // (the receiver's clock); 0: never.
    std::array<double, 512> changedAt{};
    LevelUnits units = LevelUnits::both;
    // A channel chosen from the menu, 1-based, with the level the menu named
    // at the click: the window ticks while the menu is open.
    std::function<void(int channel, std::uint8_t level)> onPick = [](int, std::uint8_t) {};
    const double scale;
    // The reference-date clock the marks fade on; tests hold it still.
    std::function<double()> now;

    QSize sizeHint() const override;
    // The menu's action: hands the channel and the level on.
    void pickFromMenu(int channel, std::uint8_t level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const QStaticText& staticText(QHash<int, QStaticText>& cache, int key, const QString& text, const QFont& font);
    // Prepared texts, made once per text and kept: the grid redraws fifteen
    // times a second.
    QHash<int, QStaticText> numbers_, values_, corners_, rowLabels_;
    QFont numberFont_, valueFont_, rowFont_;
    // Where the texts of every cell stand, from the fonts' measures.
    double numberTop_ = 0, valueTop_ = 0, cornerTop_ = 0;
};
