// The tab views' questions about the window: which tab is on screen, and
// bringing one forward (a cue made from a monitor row, a recall pick).
#include "shell/WindowFrame.h"

#include "ui/mainwindow/RecallGridView.h"

#include <QMainWindow>
#include <QWidget>

void WindowFrame::showCuesTab() {
    selectedTab = 1;
    tabChanged();
}

bool WindowFrame::cuesTabShowing() const { return selectedTab == 1 && cuesView && !cuesView->isHidden(); }

RecallGridView* WindowFrame::recallGridShown() {
    if (selectedTab != 3 || !recallView || recallView->isHidden()) return nullptr;
    return recallGridView.data();
}

void WindowFrame::recallShowTab(int tab) {
    selectedTab = tab;
    tabChanged();
}

void WindowFrame::settingsShowTab(int tab) {
    selectedTab = tab;
    tabChanged();
}

void WindowFrame::settingsEndEditing() {
    // A field giving up its focus ends its edit, which stores what it holds.
    if (!window) return;
    if (QWidget* focused = window->focusWidget()) focused->clearFocus();
}
