#pragma once
// The width rules of the window's rows, shared by the window chrome, the
// tab pages and the Settings pages: how a control wants its width, how a
// long label gives way to the window, and how empty spacers give way to
// real content.
class ElidingLabel;
class QWidget;

namespace PlateWidths {

// A view at least `floor` and at most the preferred width wide, wanting the
// preferred width but giving it up first.
void giveWidth(QWidget* view, double preferred, double floor);
// A label on one line that yields to the window down to `floor`.
void yieldsToWindow(ElidingLabel* label, double floor);
// Empty spacers in rows, at any depth, give way to real content.
void tameSpacers(QWidget* view);

}  // namespace PlateWidths
