#pragma once
// Escape and Ctrl+W close a window of their own beside the main window (the
// Quick Reference, a Universe window, the GPIO window), as its close button
// does: the operator's hand finds them without the mouse.
class QWidget;

namespace CloseKeys {

// Gives the window both keys while it or anything in it has the keyboard.
void install(QWidget* window);

}  // namespace CloseKeys
