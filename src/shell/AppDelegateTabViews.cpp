// The tab views until their own tabs are built: an empty Settings view.
// Each builder sets its view fields anew. (The Monitor, Cues and Recall tabs
// are their parts' own.)
#include "shell/AppDelegate.h"

#include "ui/mainwindow/RecallGridView.h"

#include <QWidget>

void AppDelegate::showCuesTab() {
    selectedTab = 1;
    tabChanged();
}

void AppDelegate::buildSettingsView() {
    auto* view = new QWidget;
    view->setObjectName("settingsView");
    settingsView = view;
}

bool AppDelegate::cuesTabShowing() const { return selectedTab == 1 && cuesView && !cuesView->isHidden(); }

RecallGridView* AppDelegate::recallGridShown() {
    if (selectedTab != 3 || !recallView || recallView->isHidden()) return nullptr;
    return recallGridView.data();
}
