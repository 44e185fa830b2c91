#pragma once
// Holds a window's repaints to the display's pace. Every part of a window
// asks for its own repaint when its content changes: the Monitor's flush,
// the last-message pane, the fire flash, the status line, a Universe
// window's levels. Under a busy desk those asks come at different moments,
// and Qt paints the window once for each: fifty and more times a second,
// each pass a turn of the main thread that cues wait behind. The pacer lets
// a window paint at once after a quiet frame, and otherwise gathers every
// ask into one pass at the next frame (about 30 a second at most), so the
// window never shows anything more than a frame late.
#include "ui/plate/DisplayPace.h"

#include <QObject>
#include <QTimer>

class QWidget;

class RepaintPacer : public QObject {
    Q_OBJECT

public:
    // Paces `window`'s repaints for as long as it lives; the pacer is the
    // window's child.
    static void pace(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit RepaintPacer(QWidget* window);
    void paintWaiting();

    QWidget* window_;
    DisplayPace pace_;
    QTimer waiting_;
    bool delivering_ = false;
};
