// Members whose subsystems are not built yet. Each keeps the name the rest of
// the program calls, with the least behaviour that is true today.
#include "shell/AppDelegate.h"

#include "engine/VirtualGate.h"

#include "shell/Supervision.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>

std::optional<std::string> AppDelegate::writeLink(const CameraLink&, int) {
    // No camera is written to yet: the camera clients arrive with the device
    // orchestration.
    return std::nullopt;
}

void AppDelegate::refreshRecall() {}

// ---- Start-up and the ticks

void AppDelegate::setupMenu() {
    // The main menu is not built yet; installMenus gives every window the
    // few items it has until then.
}

void AppDelegate::setupStatusItem() {
    // No menu-bar item yet: a copy started in the menu bar is reached by
    // starting it again, which brings its window forward.
}

bool AppDelegate::menuBarItemAvailable() const {
    // No menu-bar item is built yet, so there is none to go back to.
    return false;
}

void AppDelegate::applySettings() {
    // Of the parts the settings drive, only the send gate and OSC input are
    // running yet; the beacon, discovery, DMX and device clients follow.
    VirtualGate::apply(machine);
    warmHostNames();
    configureOSCIn();
}

void AppDelegate::reloadCues() {
    // No cue table view yet.
}

void AppDelegate::refreshSettingsUI() {
    // No Settings controls yet.
}

void AppDelegate::showSettings(const std::string&) {
    // The Settings tab has no sub-tabs yet; it is selected all the same.
    selectedTab = 2;
    tabChanged();
}

std::set<std::string> AppDelegate::knownAliasNames() const {
    const auto& s = doc.settings;
    std::set<std::string> names;
    auto add = [&names](const auto& list) {
        for (const auto& item : list) names.insert(item.name);
    };
    auto addIf = [&add](const auto& optionalList) {
        if (optionalList) add(*optionalList);
    };
    add(s.oscDestinations);
    add(s.midiAliases);
    add(s.dmxAliases);
    add(s.effVideohubs());
    addIf(s.hyperdecks);
    addIf(s.cameras);
    addIf(s.ptzCameras);
    addIf(s.eosConsoles);
    addIf(s.gpioBoxes);
    addIf(s.helos);
    addIf(s.galaxies);
    return names;
}

void AppDelegate::followCameraMACs() {
    // No device follows a MAC address yet.
}

void AppDelegate::refreshScanInterfaces() {
    // No scan-interface pop-up yet.
}

void AppDelegate::updateCameraDiscovery() {
    // The rule is kept; there is no discovery to start or stop yet.
    bool settingsShown = settingsView && !settingsView->isHidden();
    discoveryBrowsing = Supervision::shouldBrowse(selectedTab, settingsShown, window && window->isVisible());
}

void AppDelegate::refreshDeviceStatus() {
    // No device rows yet.
}

void AppDelegate::refreshIfaceActivity() {
    // No Settings network page yet.
}

// ---- The main menu, until it is built: each window carries the few items
// that reach the documents, the gate and the quit path.

void AppDelegate::installMenus(QMainWindow* w) {
    auto* appMenu = w->menuBar()->addMenu("Parlane");
    auto* quit = appMenu->addAction("Quit Parlane");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, w, [this, alive = lifetime()] {
        if (!alive.expired()) terminate();
    });
    auto* file = w->menuBar()->addMenu("File");
    const struct {
        const char* title;
        QKeySequence key;
        void (AppDelegate::*run)();
    } fileItems[] = {
        {"New", QKeySequence(Qt::CTRL | Qt::Key_N), &AppDelegate::newDoc},
        {"Open…", QKeySequence(Qt::CTRL | Qt::Key_O), &AppDelegate::openDoc},
        {"Save", QKeySequence(Qt::CTRL | Qt::Key_S), &AppDelegate::saveDoc},
        {"Save As…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &AppDelegate::saveDocAs},
    };
    for (const auto& item : fileItems) {
        auto* a = file->addAction(item.title);
        a->setShortcut(item.key);
        QObject::connect(a, &QAction::triggered, w, [this, alive = lifetime(), run = item.run] {
            if (!alive.expired()) (this->*run)();
        });
    }
    auto* control = w->menuBar()->addMenu("Control");
    auto* enable = control->addAction("Enable");
    enable->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QObject::connect(enable, &QAction::triggered, w, [this, alive = lifetime()] {
        if (!alive.expired()) enableCmd();
    });
    auto* disable = control->addAction("Disable");
    disable->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    QObject::connect(disable, &QAction::triggered, w, [this, alive = lifetime()] {
        if (!alive.expired()) disableCmd();
    });
}

// ---- The tabs' own behaviour, until the tabs are built

void AppDelegate::applyFilter() {
    // The Monitor does not filter its list yet; the header still shows the
    // find text's effect on the counts.
    refreshHeader();
}

void AppDelegate::focusFind() {
    selectedTab = 0;
    tabChanged();
    if (filterField) filterField->setFocus();
}

void AppDelegate::updateCameraRowClock() {
    // The cue table has no camera-link rows yet.
}
