// Where the operator left the tab views, kept over a rebuild of the window:
// a new look, a text scale or an alias added must not move the Monitor off
// the rows being read, drop the selection, or send the Settings page back
// to its top.
#include "shell/WindowFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

namespace {

QScrollBar* settingsScrollBar(QWidget* settings) {
    auto* scroll = settings ? settings->findChild<QScrollArea*>("settingsScroll") : nullptr;
    return scroll ? scroll->verticalScrollBar() : nullptr;
}

}  // namespace

WindowFrame::KeptPlaces WindowFrame::placesNow() const {
    // A view whose place was never given back (its tab has not shown since
    // the last rebuild) was never laid out: the kept place is still its.
    KeptPlaces now = keptPlaces;
    if (!now.monitor && monitorTable) now.monitor = TablePlace::monitorPlace(*this);
    if (!now.cues && cuesTable) now.cues = TablePlace::cuePlace(*this);
    if (!now.settingsScroll)
        if (auto* bar = settingsScrollBar(settingsView)) now.settingsScroll = bar->value();
    return now;
}

void WindowFrame::givePlacesBack() {
    if (!window || !window->isVisible()) return;
    const bool owed = (selectedTab == 0 && keptPlaces.monitor) || (selectedTab == 1 && keptPlaces.cues) ||
                      (selectedTab == 2 && keptPlaces.settingsScroll);
    if (!owed) return;
    // The view just shown takes its size now, not on the next turn: its
    // scroll range is only known then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (selectedTab == 0 && keptPlaces.monitor) {
        TablePlace::showMonitorPlace(*this, *keptPlaces.monitor);
        keptPlaces.monitor.reset();
    }
    if (selectedTab == 1 && keptPlaces.cues) {
        TablePlace::showCuePlace(*this, *keptPlaces.cues);
        keptPlaces.cues.reset();
    }
    if (selectedTab == 2 && keptPlaces.settingsScroll) {
        if (auto* bar = settingsScrollBar(settingsView)) bar->setValue(*keptPlaces.settingsScroll);
        keptPlaces.settingsScroll.reset();
    }
}
