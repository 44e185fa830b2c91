// The main window under a sheet: nothing on it acts but the gate. Enabling
// and disabling cue output is the operator's safety control, and the moment
// a sheet is open (the cue editor, a removal to confirm, an alert) is a
// common moment in a show: the gate's button, the Control menu's Enable and
// Disable, the gate's keys and the tray's row act at once whatever is open,
// the window shows the new state, and the sheet stays as the operator left
// it.
#include "shell/WindowFrame.h"

#include "shell/SheetShade.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

bool WindowFrame::isGateControl(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (w->objectName() == "enableButton") return true;
    return false;
}

void WindowFrame::installSheetShade() {
    if (sheetShade) return;
    // The gate's button passes, and the menu bar, where the Control menu
    // is: the menu refuses its other items while the window is shaded.
    sheetShade = std::make_unique<SheetShade>([](const QWidget* w) {
        if (isGateControl(w)) return true;
        for (; w && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<const QMenuBar*>(w)) return true;
        return false;
    });
    qApp->installEventFilter(sheetShade.get());
}

bool WindowFrame::windowShaded() const { return sheetShade && window && sheetShade->shaded(window); }
