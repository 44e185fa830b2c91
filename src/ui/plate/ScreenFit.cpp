/*
 * Pure rectangle arithmetic: the frame is subtracted to get the room, the size is cut to it, and
 * only then is the position shifted. That order matters, since a rectangle still larger than the
 * room could not have both edges inside.
 */
#include "ui/plate/ScreenFit.h"

#include <algorithm>

namespace ScreenFit {

QMargins frame(const QMargins& known, bool framed) {
    if (!known.isNull() || !framed) return known;
    return assumedFrame;
}

QRect room(const QRect& available, const QMargins& frame) { return available.marginsRemoved(frame); }

QSize size(QSize wanted, const QRect& available, const QMargins& frame) {
    if (available.isEmpty()) return wanted;
    // With 960 × 540 available and the assumed frame, the room is 944 × 484, so 1000 × 600 becomes
    // 944 × 484. A frame larger than the area still leaves 1 × 1.
    const QSize space = room(available, frame).size().expandedTo(QSize(1, 1));
    return wanted.boundedTo(space);
}

QRect inside(const QRect& contents, const QRect& available, const QMargins& frame) {
    if (available.isEmpty()) return contents;
    const QRect space = room(available, frame);
    QRect out(contents.topLeft(), size(contents.size(), available, frame));
    // The far edges first, then the near ones: a window as large as the
    // room ends with its title bar on the screen.
    if (out.right() > space.right()) out.moveRight(space.right());
    if (out.bottom() > space.bottom()) out.moveBottom(space.bottom());
    if (out.left() < space.left()) out.moveLeft(space.left());
    if (out.top() < space.top()) out.moveTop(space.top());
    return out;
}

QRect centred(QSize size, const QRect& over, const QRect& available, const QMargins& frame) {
    QRect out(QPoint(0, 0), ScreenFit::size(size, available, frame));
    out.moveCenter(over.center());
    return inside(out, available, frame);
}

bool fits(const QRect& contents, const QRect& available, const QMargins& frame) {
    return available.isEmpty() || available.contains(contents.marginsAdded(frame));
}

} // namespace ScreenFit
