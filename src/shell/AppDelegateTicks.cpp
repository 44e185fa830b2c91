// The two repeating ticks of the main thread: supervision every 10 s puts
// right what no event announces (interfaces, sockets, device clients, a
// document still awaited); the display tick every second refreshes what the
// operator sees.
//
// Qt runs timers inside every nested event loop (a modal alert, a menu), in
// the middle of whatever opened it. The ticks rebuild windows and touch the
// document, so they run only from the main loop itself, and only once
// start-up has built the window and loaded the show.
#include "shell/AppDelegate.h"

#include "orchestration/DeviceKindClients.h"
#include "net/NetIfaces.h"
#include "shell/Supervision.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>

void AppDelegate::startTicks() {
    auto main = platform::DispatchQueue::main();
    ifaceCheckTimer = main->repeating(tickIntervals.supervision, [this, alive = lifetime()] {
        if (!alive.expired()) supervisionTick();
    });
    activityTimer = main->repeating(tickIntervals.display, [this, alive = lifetime()] {
        if (!alive.expired()) displayTick();
    });
}

bool AppDelegate::ticksMayRun() const {
    if (!launched || terminating || !window) return false;
    if (modalDepth > 0 || QThread::currentThread()->loopLevel() > baseLoopLevel) return false;
    // The dialog's own word: its platform window is modeless (the sheet shade).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowModality() == Qt::ApplicationModal) return false;
    return true;
}

bool AppDelegate::windowIsBusy() const {
    if (!window) return false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || !w->isVisible() || w->windowModality() == Qt::NonModal) continue;
        if (w->parentWidget() && w->parentWidget()->window() == window) return true;  // a sheet
    }
    QWidget* f = window->focusWidget();
    if (!f) return false;
    if (auto* line = qobject_cast<QLineEdit*>(f)) return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(f)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(f)) return !plain->isReadOnly();
    if (qobject_cast<QAbstractSpinBox*>(f)) return true;
    if (auto* combo = qobject_cast<QComboBox*>(f)) return combo->isEditable();
    return false;
}

void AppDelegate::supervisionTick() {
    if (!ticksMayRun()) return;

    // Edits and settings read the interface list too; the tick compares
    // with what it saw itself last time, so a change they picked up first is
    // still reported and rebuilt for.
    auto before = Supervision::setsOf(tickIfaces);
    applyDMXConfig();  // begins by reading the interface list afresh
    configureOSCIn();
    tickIfaces = knownIfaces;
    auto after = Supervision::setsOf(knownIfaces);
    if (auto change = Supervision::ifaceChange(before, after)) {
        if (change->setChanged) {
            hardwareChangePending = true;
        } else {
            showRemoteOSCStatus();
        }
        addRow("—", "system", change->message);
    }

    // A rebuild closes everything attached to the window: it waits until no
    // sheet is up and nothing is being typed.
    if (hardwareChangePending && !windowIsBusy()) {
        hardwareChangePending = false;
        rebuildUI();
    }

    // Every device client checks on itself, by kind in a fixed order; the
    // tick never makes or removes one.
    superviseDeviceClients();

    followCameraMACs();
    refreshScanInterfaces();
    // A tray that came up after launch (the desktop's panel started later)
    // gets the item now.
    if (!statusItem) setupStatusItem();
    updateCameraDiscovery();
    retryPendingDocument();

    ++launchTicks;
    if (Supervision::zeroTierRetryDue(launchTicks, zeroTierNamesKnown())) refreshZeroTierNames();
}

void AppDelegate::superviseDeviceClients() {
    for (const DeviceKind kind : applyOrder)
        forEachClient(*this, kind, [](const std::string&, DeviceClient& client) { client.supervise(); });
}

// A name that arrives changes only what the operator reads: the interface
// list picks it up on its next reading, and nothing is rebuilt for it (the
// tick compares interface names and addresses, never display names).
bool AppDelegate::zeroTierNamesKnown() const { return NetIfaces::zeroTierNamesKnown(); }

void AppDelegate::refreshZeroTierNames() { NetIfaces::refreshZeroTierNames(); }

void AppDelegate::displayTick() {
    if (!ticksMayRun()) return;
    refreshIfaceActivity();
    refreshDeviceStatus();
    refreshBanner();
    flushFoldedRows();
}
