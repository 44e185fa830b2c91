#pragma once
// A recall tile's text laid out in lines of a fixed width from the top of
// its box: either wrapped at words (and inside a word wider than the line),
// or one line per paragraph with its tail cut by an ellipsis. Measuring and
// drawing use the same layout, so a title fitted by its measured height
// draws in exactly that height.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QPainter;

class RecallTileText {
public:
    enum class Break { wrap, truncateTail };

    // Paragraphs are separated by line feeds.
    RecallTileText(const QString& text, const QFont& font, double width, Break mode, Qt::Alignment align);

    double height() const { return height_; }

    // Draws the lines that fit whole in the box, from its top.
    void draw(QPainter& painter, const QRectF& box, const QColor& color) const;

private:
    QTextLayout layout_;
    Qt::Alignment align_;
    double height_ = 0;
};
