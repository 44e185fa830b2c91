// The Recall tab's hooks into the main window: the tab a cue pick opens,
// and the end of the button dialog, after which work held back while it
// ran may go.
#include "shell/AppDelegate.h"

void AppDelegate::recallShowTab(int tab) {
    selectedTab = tab;
    tabChanged();
}

void AppDelegate::recallDialogEnded() { runWaitingForSheet(); }
