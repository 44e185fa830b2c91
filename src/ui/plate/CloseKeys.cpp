#include "ui/plate/CloseKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace CloseKeys {

void install(QWidget* window) {
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        // close(), not hide(): the window's own closing (its controller
        // letting it go, its tick stopping) runs as for the close button.
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}

}  // namespace CloseKeys
