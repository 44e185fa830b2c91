#pragma once
// A one-line label that gives way to its window: when it is narrower than
// its text it shows the text cut at the tail with an ellipsis, and its own
// text never widens the window's least width. text() keeps the whole text,
// and a cut text shows whole as the label's tooltip (before the tooltip of
// its own, if it has one).
#include <QLabel>

class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    // What is drawn at the label's present width.
    QString shown() const;

    QSize minimumSizeHint() const override;

    // What the tooltip shows now: the whole text when it is cut, then the
    // label's own tooltip; its own tooltip alone when the text is whole.
    QString tipShown() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
