#pragma once
// An operator's right-click on a channel of a Universe window's grid, through
// the window system as a mouse would make it, and a pick of the menu's one
// item once it is up (the menu runs its own loop, in which the window's tick
// goes on). `whileOpen` runs with the menu up, before the pick.
#include "ui/windows/UniverseGridCells.h"
#include "ui/windows/UniverseGridView.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace universetest {

// The point of a channel's cell in the grid.
inline QPoint cellPoint(const UniverseGridView& grid, int channel) {
    const int i = channel - 1;
    const double s = grid.scale;
    return QPoint(static_cast<int>(UniverseGridCells::gutter(s) + (i % 32 + 0.5) * UniverseGridCells::cellW(s)),
                  static_cast<int>(UniverseGridCells::topMargin + (i / 32 + 0.5) * UniverseGridCells::cellH(s)));
}

// Right-clicks the grid at `at` and, when a menu comes up, runs `whileOpen`
// and picks its item (or dismisses it). Returns the item's title, or
// nothing when no menu came.
inline std::optional<std::string> rightClickAndPick(UniverseGridView& grid, QPoint at, bool pick = true,
                                                    std::function<void()> whileOpen = {}) {
    auto seen = std::make_shared<std::optional<std::string>>();
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, pick, whileOpen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || menu->actions().isEmpty()) return;
        poll->stop();
        poll->deleteLater();
        QAction* item = menu->actions().front();
        *seen = item->text().toStdString();
        if (whileOpen) whileOpen();
        if (pick) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        else menu->close();
    });
    QPointer<QTimer> guard(poll);
    poll->start();
    // A right button press on the window is what makes the context menu.
    QWindow* window = grid.window()->windowHandle();
    const QPoint inWindow = grid.mapTo(grid.window(), at);
    QTest::mouseClick(window, Qt::RightButton, {}, inWindow);
    // The menu's loop has ended inside the click; when none came, the poll
    // has nothing to wait for.
    if (guard) {
        guard->stop();
        guard->deleteLater();
    }
    return *seen;
}

}  // namespace universetest
