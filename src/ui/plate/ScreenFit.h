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

// The frame taken for a window system that frames windows but has not yet
// said how large its frame is: the first window a program opens has none
// of its own known, and no other window to take it from. As large as the
// common desktops' title bars and borders, in the program's points: with
// Qt's own scale (a scale factor of 2 makes a 1920 × 1080 screen 960 × 540
// points) a window wanting more than the screen would otherwise fill it,
// its title bar above the top edge and its buttons out of reach.
inline constexpr QMargins assumedFrame{8, 48, 8, 8};

// The frame a window is held to: the one its window system said, else the
// assumed one where a window system frames windows (`framed`), else none.
QMargins frame(const QMargins& known, bool framed);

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
