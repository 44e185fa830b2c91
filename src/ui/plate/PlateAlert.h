#pragma once
// A message box of the program (a refusal, a question), over a sheet or a
// window: its headline and reason in the plate's type at the operator's
// text scale, as plain text, the reason in a few long lines, and the box
// kept inside the screen.
//
// Qt's message box fixes its own size from its labels when it shows: the
// type and the reason's width are set before that, so the size it takes is
// that of its texts as they are drawn, never one worked out from the
// desktop's small type, which at a large text scale cut the words off.
class QMessageBox;

namespace PlateAlert {

// Dresses the box once, its headline, reason and buttons set, before it
// opens. A reason replaced later keeps the dress.
void dress(QMessageBox* alert);

} // namespace PlateAlert
