// The tray item: a dot that tells the state of the show at a glance, and a
// menu that names the state and the current problem and reaches the gate,
// the window, the log folder and quitting. It follows the banner: whatever
// the banner calls the most urgent problem is what the dot shows.
//
// A tray menu here holds plain rows only; each mark is a small painted dot.
// The rows are brought up to date each time the menu opens and whenever the
// dot's key changes, since some desktops show an exported copy of the menu
// that never asks before opening; they are made again only when what they
// show changed, so a blinking dot leaves an open copy alone.
#include "shell/WindowFrame.h"

#include "shell/StatusDotIcon.h"
#include "ui/plate/Plate.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

using StatusItemPlan::DotColour;
using StatusItemPlan::Mark;
using StatusItemPlan::Row;

namespace {

QColor markColour(Mark mark) {
    switch (mark) {
        case Mark::faint:
            return Plate::inkFaint();
        case Mark::ok:
            return Plate::ok();
        case Mark::warn:
            return Plate::warn();
        case Mark::alarm:
            return Plate::alarm();
    }
    return Plate::inkFaint();
}

}  // namespace

bool WindowFrame::menuBarItemAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void WindowFrame::setupStatusItem() {
    if (!statusMenu) {
        statusMenu = std::make_unique<QMenu>();
        QObject::connect(statusMenu.get(), &QMenu::aboutToShow, statusMenu.get(), [this, alive = lifetime()] {
            if (!alive.expired()) rebuildStatusMenu();
        });
        rebuildStatusMenu();
    }
    if (statusItem) return;
    if (!menuBarItemAvailable()) {
        // A machine set to start in the menu bar has its window on screen
        // instead; the operator learns why, once.
        if (machine.startInMenuBar.value_or(false) && !noTrayNoted) {
            noTrayNoted = true;
            addRow("—", "system",
                   "no tray on this desktop — the window stays open; closing it hides it, and starting Parlane "
                   "again brings it back");
        }
        return;
    }
    statusItem = std::make_unique<QSystemTrayIcon>();
    statusItem->setToolTip("Parlane");
    statusItem->setContextMenu(statusMenu.get());
    // A click opens the menu, as the right button does.
    QObject::connect(statusItem.get(), &QSystemTrayIcon::activated, statusMenu.get(),
                     [this, alive = lifetime()](QSystemTrayIcon::ActivationReason why) {
                         if (alive.expired() || why != QSystemTrayIcon::Trigger || !statusMenu) return;
                         statusMenu->popup(QCursor::pos());
                     });
    lastDotKey.reset();  // the first refresh paints
    refreshStatusDot();
    statusItem->show();
}

WindowFrame::StatusDot WindowFrame::statusDot() const {
    return StatusItemPlan::statusDot(enabled, bannerFault, bannerWarn);
}

QColor WindowFrame::dotColour(StatusDot dot, bool blinkOn) {
    return Plate::srgbHex(StatusItemPlan::rgb(StatusItemPlan::dotColour(dot, blinkOn)));
}

void WindowFrame::refreshStatusDot() {
    const StatusDot dot = statusDot();
    if (dot == StatusDot::fault) {
        if (!faultBlinkTimer) {
            faultBlinkOn = true;  // red first
            // Qt runs it inside an open menu's loop too, so the dot blinks on.
            faultBlinkTimer = platform::DispatchQueue::main()->repeating(
                faultBlinkInterval,
                [this, alive = lifetime()] {
                    if (!alive.expired()) blinkStatusDot();
                },
                faultBlinkInterval);
        }
    } else {
        faultBlinkTimer.reset();
        faultBlinkOn = false;
    }
    const std::string key = StatusItemPlan::dotKey(dot, faultBlinkOn, bannerFault);
    if (key == lastDotKey) return;
    lastDotKey = key;
    paintStatusDot(dot);
}

void WindowFrame::blinkStatusDot() {
    faultBlinkOn = !faultBlinkOn;
    const StatusDot dot = statusDot();
    lastDotKey = StatusItemPlan::dotKey(dot, faultBlinkOn, bannerFault);
    paintStatusDot(dot);
}

void WindowFrame::paintStatusDot(StatusDot dot) {
    if (statusItem) {
        statusItem->setIcon(QIcon(StatusDotIcon::pixmap(dotColour(dot, faultBlinkOn))));
        statusItem->setToolTip(QString::fromStdString(StatusItemPlan::tooltip(bannerFault)));
    }
    // A menu on screen keeps what it showed when it opened.
    if (statusMenu && !statusMenu->isVisible()) rebuildStatusMenu();
}

void WindowFrame::rebuildStatusMenu() {
    if (!statusMenu) return;
    StatusMenuShown shown{StatusItemPlan::menuRows(enabled, bannerFault, bannerWarn), Plate::mode() == Plate::Mode::day};
    if (shown == statusMenuShown) return;
    statusMenu->clear();
    statusMenuShown = shown;
    for (const auto& row : shown.rows) {
        if (row.row == Row::separator) {
            statusMenu->addSeparator();
            continue;
        }
        QString text = QString::fromStdString(row.title);
        // After a tab the menu shows the detail at the right end.
        if (row.detail) text += "\t" + QString::fromStdString(*row.detail);
        QAction* a = statusMenu->addAction(text);
        if (row.mark) a->setIcon(QIcon(StatusDotIcon::mark(markColour(*row.mark))));
        // Queued: the menu has closed and finished its own handling before
        // a row's work (a question, a window) begins.
        QObject::connect(
            a, &QAction::triggered, statusMenu.get(),
            [this, alive = lifetime(), which = row.row] {
                if (alive.expired()) return;
                switch (which) {
                    case Row::state:
                    case Row::show:
                        showWindow();
                        break;
                    case Row::problem:
                        showWindow();
                        gotoNetworkSettings();
                        break;
                    case Row::gate:
                        setEnabled(!enabled);
                        break;
                    case Row::logFolder:
                        openLogFolder();
                        break;
                    case Row::quit:
                        terminate();
                        break;
                    case Row::separator:
                        break;
                }
            },
            Qt::QueuedConnection);
    }
}

