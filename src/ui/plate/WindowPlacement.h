#pragma once
// Puts a window on the screen by the plain decisions of ScreenFit: the
// screen it opens on, the frame the window system draws around it, and the
// size and place it is given. A window whose contents want more than the
// screen has opens as large as the room and scrolls inside.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

// The available area of the screen the window opens on: its parent
// window's screen, else its own, else the primary screen; empty with none.
QRect availableFor(const QWidget* window);

// The frame the window system draws around the window: its own once known,
// else that of another window of this program on screen (the same window
// system draws both), else the frame ScreenFit assumes where the window
// system frames windows (the first window, before any frame is known), else
// none.
QMargins frameOf(const QWidget* window);

// The room the window's contents have on its screen.
QSize roomFor(const QWidget* window);

// A window about to show: its contents `wanted` large, held to the room,
// centred on its parent window (or on the screen without one), the whole
// frame inside the available area.
void open(QWidget* window, QSize wanted);
// The same with the frame's top-left asked at `frameTopLeft`.
void openAt(QWidget* window, QSize wanted, QPoint frameTopLeft);

// A window on screen, moved (and cut, if it must be) back inside the
// available area when its frame, now known, reaches past it.
void keepInside(QWidget* window);

// Keeps a window that grows while it is up (a sheet showing more rows)
// inside the available area: after each change of its size, on the next
// turn of the event loop.
void keepInsideAsItGrows(QWidget* window);

} // namespace WindowPlacement
