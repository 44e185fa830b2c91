#pragma once
// A one-line label that gives way to its window: when it is narrower than
// its text it shows the text cut at the tail with an ellipsis, and its own
// text never widens the window's least width. text() keeps the whole text.
#include <QLabel>

class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    // What is drawn at the label's present width.
    QString shown() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
