// Holding the Monitor for reading, jumping back to the newest row, choosing
// the edge the newest rows arrive at, and emptying the window. Rows keep
// arriving and are kept whatever is held; the session log keeps everything.
#include "ui/mainwindow/MonitorRows.h"

#include "platform/UserDefaults.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"

#include <QString>

#include <nlohmann/json.hpp>

namespace {
void showHold(PlateButton* button, bool held) {
    if (!button) return;
    button->setLabel(held ? QStringLiteral("Paused") : QStringLiteral("Pause"));
    button->setStateTint(held ? std::optional<QColor>(Plate::warn()) : std::nullopt);
}
}  // namespace

void MonitorRows::toggleHold() {
    logPaused = !logPaused;
    showHold(holdButton, logPaused);
    if (!logPaused) {
        heldRows = 0;
        reloadMonitor(true);
        if (shouldAutoScroll()) scrollToNewestEdge();
    }
    refreshHeader();
}

void MonitorRows::jumpToNow() {
    logPaused = false;
    heldRows = 0;
    showHold(holdButton, false);
    lastUserScroll = platform::distantPastMono();
    reloadMonitor(true);
    // Whatever the operator was reading: this is the way back.
    scrollToNewestEdge();
}

void MonitorRows::toggleNewestEdge() {
    newestOnTop = !newestOnTop;
    defaults().setValue("Parlane.newestOnTop", newestOnTop);
    if (newestButton)
        newestButton->setLabel(newestOnTop ? QStringLiteral("Newest \u2912") : QStringLiteral("Newest \u2913"));
    reloadMonitor(true);
    scrollToNewestEdge();
}

void MonitorRows::clearMonitorRows() {
    rows.clear();
    refillVisibleRows();
    heldRows = 0;
    reloadMonitor(true);
    msgCount = 0;
    log("\u2015\u2015\u2015\u2015 monitor cleared by the operator (this file keeps everything) "
        "\u2015\u2015\u2015\u2015");
    addRow("\u2014", "system", "monitor cleared \u2014 the session log file keeps everything");
    refreshHeader();
}
