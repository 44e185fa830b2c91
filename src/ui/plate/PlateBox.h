#pragma once
// A box that groups controls on a page: a fill and a 1 px line around it,
// painted here rather than by a style sheet, so the controls inside keep the
// plain style (no style-sheet polish of each of them when the box is built
// or moved).
#include <QColor>
#include <QFrame>

class PlateBox : public QFrame {
    Q_OBJECT
public:
    // The fill may be transparent; the line is drawn opaque.
    PlateBox(QColor fill, QColor line, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor line_;
};
