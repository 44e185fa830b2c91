// The header: the gate button, the red border, the status line and the
// window title, drawn afresh from the state of the moment at every call.
#include "shell/WindowFrame.h"

#include "devices/video/HyperDeckClient.h"
#include "devices/video/VideohubClient.h"
#include "shell/HeaderStatus.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/PassThroughView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"

#include <QMainWindow>

#include <algorithm>

void WindowFrame::refreshHeader() {
    if (enableButton) {
        enableButton->setLabel(HeaderStatus::gateTitle(enabled));
        enableButton->setStateTint(enabled ? Plate::ok() : Plate::alarm());
    }
    if (disabledBorder) disabledBorder->setVisible(!enabled);
    // While a window is made behind the one on screen, the gate the
    // operator sees is the old window's: it shows a switch at once too.
    if (shownGate && shownGate != enableButton) {
        shownGate->setLabel(HeaderStatus::gateTitle(enabled));
        shownGate->setStateTint(enabled ? Plate::ok() : Plate::alarm());
    }
    if (shownBorder && shownBorder != disabledBorder) shownBorder->setVisible(!enabled);

    HeaderStatus::Counts c;
    c.docName = HeaderStatus::docName(showFile());
    c.entries = doc.entries.size();
    c.sources = connected.size();
    c.messages = msgCount;
    c.keptRows = rows.size();
    c.visibleRows = visibleRows.size();
    c.held = logPaused;
    c.heldRows = heldRows;
    c.hubs = videohubs.size();
    for (const auto& [name, hub] : videohubs)
        if (hub && hub->state() == VideohubClient::State::connected) ++c.hubsConnected;
    c.decks = hyperdecks.size();
    for (const auto& [name, deck] : hyperdecks)
        if (deck && deck->snapshot().state == HyperDeckClient::State::connected) ++c.decksConnected;
    if (statusLabel) {
        const QString line = QString::fromStdString(HeaderStatus::statusLine(c));
        statusLabel->setText(line);
        statusLabel->setToolTip(line);  // the whole line, when the window cuts it
        // The line yields to the window, but never so far as to cut what
        // waits while the log is held.
        // (Room for the ellipsis that ends a cut line, too.)
        const QString lead = QString::fromStdString(HeaderStatus::statusLead(c)) + QChar(0x2026);
        const int least = std::max(HeaderStatus::statusFloor, statusLabel->fontMetrics().horizontalAdvance(lead) + 2);
        if (statusLabel->minimumWidth() != least) statusLabel->setMinimumWidth(least);
    }

    if (window) {
        const QString title = QString::fromStdString(HeaderStatus::windowTitle(c.docName));
        if (window->windowTitle() != title) window->setWindowTitle(title);
    }
    refreshStatusDot();  // the tray item follows the gate
}
