#pragma once
// One recall button on the Recall tab: a rounded plate framed in the lamp's
// colour, an optional glyph, the title in capitals (on a coloured band when
// the button has a colour) and a lamp row at its foot. It flashes when its
// cue fires, breathes while its lamp pulses, and in edit mode shows a dashed
// frame and a remove mark and can be dragged. It shows only what its fields
// say; the grid view sets them.
#include "model/RecallFace.h"
#include "ui/mainwindow/RecallTileLook.h"
#include "ui/plate/Plate.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class RecallTileView : public QWidget {
public:
    explicit RecallTileView(QWidget* parent = nullptr);

    const RecallFace& face() const { return face_; }
    // Redraws only when the face differs.
    void setFace(const RecallFace& face);
    bool editing() const { return state_.editing; }
    void setEditing(bool editing);
    double flashLevel() const { return state_.flashLevel; }
    void setFlashLevel(double level);
    double pulsePhase() const { return state_.pulsePhase; }
    // Redraws when it changes and the face pulses.
    void setPulsePhase(double phase);
    bool hovering() const { return state_.hovering; }
    bool dragging() const { return dragging_; }

    // A press outside edit mode on a live tile, on mouse-down.
    std::function<void()> onPress = [] {};
    std::function<void()> onRemove = [] {};
    std::function<void()> onRename = [] {};
    // Points are in the parent's coordinates.
    std::function<void(RecallTileView*)> onDragBegan = [](RecallTileView*) {};
    std::function<void(RecallTileView*, QPointF)> onDragMoved = [](RecallTileView*, QPointF) {};
    std::function<void(RecallTileView*, QPointF)> onDragEnded = [](RecallTileView*, QPointF) {};

    // The remove mark's box: 18 × 18, 2 from the top and 2 from the right.
    QRectF removeBox() const;

    // ---- Measures the drawing uses.

    struct TitleFit {
        double size = 0;
        double height = 0;
        bool truncated = false;
    };
    // The bar colour of the face: the active colour while active, if it has
    // one, else the colour.
    static std::optional<QColor> barColour(const RecallFace& face);
    // The caps size from `start` down in steps of 0.5 (while above 8) at
    // which the text, wrapped `width` wide, is no taller than `height`.
    static TitleFit titleFit(const QString& text, double width, double height, double start);
    static double bandHeight(double base, double textHeight, double pad);
    // Tile height / 6, held within 8 to 11.
    static double lampWordSize(double tileHeight);
    // The caps size of the lamp word: from `start` down in steps of 0.5
    // (while above 8) until the word fits the row's width, less the tally
    // dot and its gap when it has one. At 8 a word still too wide is cut.
    static double lampWordFit(const QString& word, double rowWidth, double start, bool dot);
    // 3 from the sides and the foot, 1.6 × the lamp word's size high, or
    // taller where the text scale makes its capitals taller.
    static QRectF lampRow(const QRectF& in);
    struct TallyDot {
        QRectF dot;
        QRectF word;
    };
    // Dot, gap and word centred together in the row; the dot's centre half
    // the capital height above the baseline.
    static TallyDot tallyDot(const QRectF& row, double wordWidth, double ascender, double capHeight, double size);
    // Black at 0.85 on a bright colour (luminance above 0.6), else white.
    static QColor inkOn(const QColor& colour);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The last drawing, kept until something but the pulse phase changes:
    // measuring, laying out and filling are most of a tile's cost, and a
    // pulse tick changes only the opacity of its breathing layer.
    struct Drawn {
        RecallFace face;
        RecallTileState state;  // at rest: its phase does not count
        QSize size;
        Plate::Mode mode = Plate::Mode::night;
        double scale = 0;
        RecallTileLook look;
        std::unique_ptr<RecallTileText> title, word;
        QPixmap still;      // everything that does not breathe
        QPixmap breathing;  // a pulsing face's frame and lamp, at full alpha; none otherwise
    };
    const Drawn& drawn();

    RecallFace face_;
    RecallTileState state_;
    bool dragging_ = false;
    std::unique_ptr<Drawn> drawn_;
};
