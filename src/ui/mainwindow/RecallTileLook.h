#pragma once
// What one recall tile draws, decided from its face, its state and its
// size: every colour, font, box and switch of the drawing, as plain values.
// The tile paints exactly this; the tests read it without pixels.
#include "model/RecallFace.h"
#include "ui/mainwindow/RecallTileText.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

struct RecallTileState {
    bool editing = false;
    bool hovering = false;
    double flashLevel = 0;  // 0…1
    double pulsePhase = 1;  // 0.55…1
};

struct RecallTileLook {
    QRectF plate;  // the rounded plate, inset by half a point
    QColor fill;   // with its alpha
    QColor frame;  // with its alpha
    double frameWidth = 1;
    bool dashed = false;  // edit mode: 4 drawn, 3 left out
    QColor text;          // title and glyph ink unless a band or a flash says otherwise
    double lampReserve = 0;

    struct Glyph {
        QString text;
        // The system font at its own size: the text scale does not reach
        // it. Smaller where the title would have no line below it.
        QFont font;
        QColor colour;
        QRectF box;  // where it is drawn, its measured size
        QRectF ink;  // what it covers of that box
    };
    std::optional<Glyph> glyph;

    QString title;  // upper-cased; a single space when there is nothing
    double titleStart = 0;
    double titleSize = 0;  // the caps size the title was fitted at
    double titleHeight = 0;
    bool truncated = false;  // cut with an ellipsis rather than wrapped
    QRectF titleBox;
    QFont titleFont;
    QColor titleInk;  // inkOn(band colour) over a band, else `text`

    double bandMargin = 0;       // the band's margins as the tile's height gives them (less where room is short)
    std::optional<QColor> bar;   // the face's bar colour
    std::optional<QRectF> band;  // the part of the band drawn; none when no bar or a bright flash

    struct Lamp {
        QString word;  // upper-cased
        QRectF row;
        double size = 0;  // the caps size the word was fitted at
        QFont font;
        QColor colour;
        std::optional<QRectF> dot;  // the tally dot of a pulsing face
        QRectF wordBox;             // its part of the row (beside a dot), lowered to keep a smaller word centred
        bool centred = true;
    };
    std::optional<Lamp> lamp;

    std::optional<QRectF> removeMark;  // the "×" box in edit mode
    QColor removeInk;                  // the alarm's red, or the band's ink over a band

    static RecallTileLook of(const RecallFace& face, const RecallTileState& state, const QSizeF& size);
    // What the pulse phase changes: the alphas of the frame and the lamp.
    // A look made at one phase becomes the look at another (the tile keeps
    // its measured look and only breathes it on every pulse tick).
    void breathe(const RecallFace& face, const RecallTileState& state);

    // The title's and the lamp word's layouts in their boxes, as measured
    // and as drawn; no lamp text without a lamp.
    std::unique_ptr<RecallTileText> titleText() const;
    std::unique_ptr<RecallTileText> lampText() const;
};
