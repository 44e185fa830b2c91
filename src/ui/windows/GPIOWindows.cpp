/*
 * Opens the single GPIO window, feeds it from the show's settings and the running clients, and
 * writes its edits back. The controller pulls boxes and live states through callbacks; its edits
 * return through others to the two setters, which change the settings, save, and refresh the
 * window. Each callback tests a lifetime token before it touches this object, because the
 * controller is shared and may outlive it.
 */
#include "ui/windows/GPIOWindows.h"

#include "devices/show/ModbusClient.h"
#include "orchestration/GPIOEdits.h"
#include "ui/plate/WindowPlacement.h"
#include "ui/settings/SettingsTable.h"

#include <QCoreApplication>
#include <QMetaObject>

GPIOWindows::~GPIOWindows() = default;

std::optional<GPIOLive> GPIOWindows::gpioLive(const std::string& box) {
    const auto c = gpioBoxes.find(box);
    // A name without an entry and an entry without a client both give no reading.
    if (c == gpioBoxes.end() || !c->second) return std::nullopt;
    auto snap = c->second->snapshot();
    auto [text, ok] = gpioStateText(*c->second);
    return GPIOLive{std::move(snap.inputs), std::move(snap.relays), std::move(text), ok};
}

void GPIOWindows::showGPIOView() {
    std::optional<std::string> preselect;
    if (gpioTable && doc.settings.gpioBoxes) {
        const int row = gpioTable->selectedRow();
        // The table's row serves as an index into the box list, so it is checked against both
        // ends; otherwise nothing is preselected.
        if (row >= 0 && row < static_cast<int>(doc.settings.gpioBoxes->size()))
            preselect = (*doc.settings.gpioBoxes)[static_cast<std::size_t>(row)].name;
    }
    // An open window is reused, which keeps it to one controller.
    if (gpioWindow) {
        gpioWindow->refreshBoxes(preselect);
        gpioWindow->window->show();
        gpioWindow->window->raise();
        gpioWindow->window->activateWindow();
        return;
    }
    auto c = std::make_shared<GPIOWindowController>();
    c->boxes = [this, alive = lifetime()] {
        if (alive.expired() || !doc.settings.gpioBoxes) return std::vector<GPIOBoxDef>{};
        return *doc.settings.gpioBoxes;
    };
    c->live = [this, alive = lifetime()](const std::string& box) -> std::optional<GPIOLive> {
        if (alive.expired()) return std::nullopt;
        return gpioLive(box);
    };
    c->onEdit = [this, alive = lifetime()](const std::string& box, bool isInput, std::int64_t n,
                                           const GPIOChannel& channel) {
        if (!alive.expired()) setGPIOChannel(box, isInput, n, channel);
    };
    c->onMonitorToggle = [this, alive = lifetime()](const std::string& box, bool on) {
        if (!alive.expired()) setGPIOOnMonitor(box, on);
    };
    c->onClose = [this, alive = lifetime()] {
        if (alive.expired() || !gpioWindow) return;
        // The window is inside its own close: the controller that owns it
        // goes on the event loop's next turn.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [keep = std::move(gpioWindow)] {}, Qt::QueuedConnection);
        // From here a new request to show the window builds a fresh controller, even while the old
        // one still waits for its release.
        gpioWindow = nullptr;
    };
    WindowPlacement::open(c->window.get(), c->window->size());
    // The local c keeps the controller alive through show, even if the member is cleared
    // meanwhile.
    gpioWindow = c;
    c->show(preselect);
}

void GPIOWindows::setGPIOChannel(const std::string& box, bool isInput, std::int64_t n, const GPIOChannel& channel) {
    // A false result ends the edit with nothing saved or applied.
    if (!GPIOEdits::setChannel(doc.settings.gpioBoxes, box, isInput, n, channel)) return;
    // Taken before saving and applying, so that the test after them can tell whether this object
    // went away meanwhile; gpioWindow must not be read then.
    const std::weak_ptr<void> alive = lifetime();
    persist();
    applySettings();
    if (alive.expired()) return;
    if (gpioWindow) gpioWindow->refreshBoxes(std::nullopt);
}

void GPIOWindows::setGPIOOnMonitor(const std::string& box, bool on) {
    if (!GPIOEdits::setOnMonitor(doc.settings.gpioBoxes, box, on)) return;
    persist();
    refreshGPIOStrip();
    if (gpioWindow) gpioWindow->refreshBoxes(std::nullopt);
}

void GPIOWindows::gpioBoxRenamed(const std::string& from, const std::string& to) {
    // The window still knows the box by its old name, so that is what is compared. A window
    // showing another box is not refreshed here.
    if (gpioWindow && gpioWindow->current && gpioWindow->current->name == from) gpioWindow->refreshBoxes(to);
}

void GPIOWindows::refreshGPIOViews() {
    refreshGPIOStrip();
    if (gpioWindow) gpioWindow->refreshBoxes(std::nullopt);
}
