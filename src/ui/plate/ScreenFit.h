#pragma once
// Where a window opens, decided apart from its widgets: the size it wants
// and the place it is asked for, held to the screen's available area less
// the frame the window system draws around it (title bar, borders). At a
// large text scale a window can want more than the screen has; it then
// opens as large as the room and scrolls inside, its buttons kept on the
// screen. With no screen known (an empty area) nothing is held.
#include <QMargins>
#include <QRect>
#include <QSize>

namespace ScreenFit {

// The room for a window's contents: the available area less its frame.
QRect room(const QRect& available, const QMargins& frame);

// The contents' size a window opens at: what it wants, held to the room.
QSize size(QSize wanted, const QRect& available, const QMargins& frame);

// The contents' rectangle held to the room, moved the least way so that
// the whole frame lies inside the available area.
QRect inside(const QRect& contents, const QRect& available, const QMargins& frame);

// A window of that size centred on `over` (its parent window's contents, or
// the available area), then held inside.
QRect centred(QSize size, const QRect& over, const QRect& available, const QMargins& frame);

// Whether the window's frame lies wholly inside the available area.
bool fits(const QRect& contents, const QRect& available, const QMargins& frame);

} // namespace ScreenFit
