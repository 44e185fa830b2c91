#pragma once
// The application's style: Fusion, with the plate's own scroll bars.
//
// Fusion draws a scroll bar's groove and handle as gradients and translucent
// lines. On a tall bar (the Monitor's, the cue table's) every such fill is
// more than a hundred spans, which Qt's raster painter splits over its
// thread pool and waits for: each pass of the window woke pool threads and
// held the main thread on them while cues arrived. The plate draws the bar
// in plain opaque fills instead, which the painter lays in one go, in the
// mode's colours so the handle still stands out in a dark booth.
#include "ui/plate/Plate.h"

#include <QColor>
#include <QProxyStyle>

namespace Plate {

// The colours of a scroll bar in a mode, every one opaque.
struct ScrollBarInks {
    QColor groove;  // the bar's ground
    QColor edge;    // the line between the bar and what it scrolls
    QColor handle;  // at rest
    QColor handleActive;  // under the pointer or held
};
ScrollBarInks scrollBarInks(Mode mode);

class PlateStyle : public QProxyStyle {
public:
    // Over a new Fusion style, which the plate style owns.
    PlateStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// The style the program runs in (taken by the application).
void applyStyle();

}  // namespace Plate
