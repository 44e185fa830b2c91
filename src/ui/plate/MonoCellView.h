#pragma once
// One line of monospaced text in a table cell, in the row font, cut at the
// end with an ellipsis when it does not fit.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QWidget>

class QAbstractItemView;
class QHelpEvent;

class MonoCellView : public QWidget {
    Q_OBJECT
public:
    explicit MonoCellView(QWidget* parent = nullptr);

    QString text() const { return text_; }
    // Redraws only when the text changed.
    void setText(const QString& text);
    // The plate's ink of the mode at creation, unless set.
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double indent() const { return indent_; }
    void setIndent(double indent);

    static void draw(QPainter& painter, const QRectF& bounds, const QString& text, const QColor& color, double indent);
    // The least cell width that draws the text whole in the row font.
    static double fittingWidth(const QString& text, double indent = 0);
    // The text as a cell of that width draws it: cut with an ellipsis when
    // it does not fit.
    static QString shownText(const QString& text, double width, double indent = 0);
    // Whether a text surely fits a width without measuring it: printable
    // ASCII, every character the font's widest advance and a pixel more (for
    // rounding), no added spacing. Such a text is drawn as it is, which is
    // what cutting it would give; measuring costs as much as drawing again.
    static bool fitsUnmeasured(const QString& text, const QFont& font, const QFontMetricsF& metrics, double width);
    // The text as a cell `width` wide draws it (what QFontMetricsF::elidedText
    // gives). A long printable-ASCII text is measured only as far as its cut
    // can reach: a row's message may be a kilobyte, of which a column shows
    // a few dozen characters.
    static QString fitted(const QString& text, const QFont& font, const QFontMetricsF& metrics, double width);
    // A table's answer to the pointer resting on a cell drawn by draw(): a
    // text cut at the cell's width shows whole as the cell's tooltip.
    // Whether it did (a whole text leaves the tooltip to the table).
    static bool showWholeText(const QHelpEvent* event, QAbstractItemView* view, const QRect& cell, const QString& text,
                              double indent = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    double indent_ = 0;
};
