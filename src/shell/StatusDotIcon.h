#pragma once
// The tray item's picture: a round dot in one colour. A tray shows a
// picture and no text, so the dot stands alone.
#include <QColor>
#include <QPixmap>

namespace StatusDotIcon {

inline constexpr int side = 22;  // the usual tray icon size, pixels

QPixmap pixmap(const QColor& colour, int pixels = side);

// A small mark for a menu row in a plate colour.
QPixmap mark(const QColor& colour);

}  // namespace StatusDotIcon
