#pragma once
// A level shown as a small rounded chip with its text centred in it:
// filled and firmly outlined, or only faintly outlined.
#include <QColor>
#include <QWidget>

#include <optional>

class LevelCellView : public QWidget {
    Q_OBJECT
public:
    explicit LevelCellView(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);  // redraws only when changed
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool filled() const { return filled_; }
    void setFilled(bool filled);

    // The chip's rectangle in a cell of that size; nothing when the cell is
    // too small to hold one.
    static std::optional<QRectF> chipRect(const QSizeF& cell);
    static void draw(QPainter& painter, const QRectF& bounds, const QString& text, const QColor& color,
                     bool filled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    bool filled_ = true;
};
