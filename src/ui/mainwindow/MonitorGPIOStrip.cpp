// The Monitor tab's GPIO strip: the boxes marked for the Monitor page, read
// again ten times a second while any is shown.
#include "ui/mainwindow/MonitorRows.h"

#include "devices/show/ModbusClient.h"
#include "orchestration/DeviceOrchestration.h"
#include "ui/mainwindow/GPIOStripView.h"
#include "ui/mainwindow/GPIOView.h"

#include <QTimer>

void MonitorRows::refreshGPIOStrip() {
    std::vector<const GPIOBoxDef*> shown;
    if (doc.settings.gpioBoxes)
        for (const auto& box : *doc.settings.gpioBoxes)
            if (box.showsOnMonitor()) shown.push_back(&box);

    if (gpioStrip) {
        std::vector<GPIOStripBlock> blocks;
        for (const GPIOBoxDef* box : shown) {
            std::optional<GPIOLive> live;
            if (auto c = gpioBoxes.find(box->name); c != gpioBoxes.end() && c->second) {
                auto snap = c->second->snapshot();
                auto [text, ok] = DeviceOrchestration::gpioStateText(*c->second);
                live = GPIOLive{std::move(snap.inputs), std::move(snap.relays), std::move(text), ok};
            }
            blocks.push_back(GPIOView::block(*box, live));
        }
        gpioStrip->setBlocks(std::move(blocks));
        gpioStrip->setVisible(!shown.empty());
    }

    // Runs exactly while the strip shows a box. A timer of an earlier
    // build's strip (which may linger until its window goes) is replaced.
    const bool wanted = gpioStrip && !shown.empty();
    if (wanted && gpioStripTimer && gpioStripTimer->parent() == gpioStrip.data()) return;
    if (gpioStripTimer) {
        gpioStripTimer->stop();
        gpioStripTimer->deleteLater();
        gpioStripTimer = nullptr;
    }
    if (!wanted) return;
    auto* timer = new QTimer(gpioStrip);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer, [this, alive = lifetime()] {
        if (!alive.expired()) refreshGPIOStrip();
    });
    timer->start();
    gpioStripTimer = timer;
}
