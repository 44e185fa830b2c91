#pragma once
// The text of one line of the last-message pane: one line, cut at its end
// with an ellipsis when the window is narrow, never narrower than its floor.
// A new text only redraws the line: messages can arrive thousands a second
// and must not lay out the window each time.
#include <QColor>
#include <QFont>
#include <QWidget>

class LastFieldLabel : public QWidget {
    Q_OBJECT
public:
    explicit LastFieldLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    void setFloor(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QString line_;  // the text as drawn, one line
    QColor color_;
    int floor_ = 0;
};
