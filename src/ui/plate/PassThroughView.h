#pragma once
// A view that never takes a click: whatever it draws over a window (a
// border, a glow), every control beneath it stays usable.
#include <QColor>
#include <QPainter>
#include <QWidget>

#include <optional>

class PassThroughView : public QWidget {
    Q_OBJECT
public:
    explicit PassThroughView(QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // A frame drawn along the inside of the view's edges; none by default.
    void setBorder(const QColor& color, int width) {
        border_ = color;
        borderWidth_ = width;
        update();
    }
    std::optional<QColor> borderColor() const { return border_; }
    int borderWidth() const { return borderWidth_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!border_ || borderWidth_ <= 0) return;
        QPainter p(this);
        const QRect r = rect();
        const int w = borderWidth_;
        p.fillRect(QRect(r.left(), r.top(), r.width(), w), *border_);
        p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), *border_);
        p.fillRect(QRect(r.left(), r.top() + w, w, r.height() - 2 * w), *border_);
        p.fillRect(QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w), *border_);
    }

private:
    std::optional<QColor> border_;
    int borderWidth_ = 0;
};
