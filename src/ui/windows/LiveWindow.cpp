#include "ui/windows/LiveWindow.h"

#include "ui/plate/CloseKeys.h"
#include "ui/plate/Plate.h"
#include "ui/plate/RepaintPacer.h"

#include <QCloseEvent>

LiveWindow::LiveWindow(const char* objectName, const QString& title) {
    setObjectName(objectName);
    setWindowTitle(title);
    // Levels and channels change with every frame of a desk: paint at the
    // display's pace, not at the desk's.
    RepaintPacer::pace(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // The house palette of the moment, ground behind everything.
    setAutoFillBackground(true);
    QPalette pal = Plate::qtPalette(Plate::mode());
    pal.setColor(QPalette::Window, Plate::ground());
    setPalette(pal);
    CloseKeys::install(this);
}

void LiveWindow::stopTick(QPointer<QTimer>& timer) {
    if (!timer) return;
    timer->stop();
    timer->deleteLater();
    timer = nullptr;
}

void LiveWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onClosing) onClosing();
}
