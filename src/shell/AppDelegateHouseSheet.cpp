// The house sheet on the main window, one at a time.
//
// A second sheet asked for while one is up waits its turn (so do the file
// panels' follow-ups and anything else that must not replace the show under
// a sheet): each sheet's buttons close that sheet and run that sheet's own
// action, and the next waiting sheet comes up once the action has run. An
// action that opens a sheet of its own therefore comes first.
#include "shell/AppDelegate.h"

#include "shell/HouseSheet.h"
#include "ui/plate/WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>

void AppDelegate::houseSheet(const std::string& caption, const std::string& message,
                             const std::optional<std::string>& note, const std::optional<std::string>& confirmTitle,
                             std::function<void()> action) {
    if (!window) return;  // nothing to show it on: start-up shows its own after the window exists
    if (confirmSheet || filePanelUp) {
        waitingForSheet.push_back([this, caption, message, note, confirmTitle, action = std::move(action)] {
            houseSheet(caption, message, note, confirmTitle, action);
        });
        return;
    }
    auto alive = lifetime();
    auto* sheet = new HouseSheet(
        window, HouseSheet::Content{caption, message, note, confirmTitle},
        [this, alive] {
            if (!alive.expired()) confirmCancelTapped();
        },
        [this, alive] {
            if (!alive.expired()) confirmOKTapped();
        });
    // The window went away under the sheet (a rebuild): as if cancelled, and
    // whatever waits comes up on the new window on the next turn.
    sheet->onGone = [this, alive, sheet] {
        if (alive.expired() || confirmSheet != sheet) return;
        confirmSheet = nullptr;
        confirmAction = nullptr;
        platform::DispatchQueue::main()->async([this, alive] {
            if (!alive.expired()) runWaitingForSheet();
        });
    };
    confirmSheet = sheet;
    confirmAction = std::move(action);
    sheet->open();
    WindowPlacement::keepInside(sheet);  // its frame is known now
}

void AppDelegate::confirmCancelTapped() {
    if (confirmSheet) confirmSheet->finish();
    confirmSheet = nullptr;
    confirmAction = nullptr;
    runWaitingForSheet();
}

void AppDelegate::confirmOKTapped() {
    auto action = std::move(confirmAction);
    confirmAction = nullptr;
    if (confirmSheet) confirmSheet->finish();
    confirmSheet = nullptr;
    if (action) action();
    runWaitingForSheet();
}

bool AppDelegate::sheetIsUp() const {
    if (confirmSheet || filePanelUp || recallDialog || editorSheet || heloPasswordDialog || linkSheet) return true;
    if (!window) return false;
    // Any other window-modal dialog attached to the main window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || !w->isVisible() || w->windowModality() == Qt::NonModal) continue;
        if (w->parentWidget() && w->parentWidget()->window() == window) return true;
    }
    return false;
}

void AppDelegate::whenNoSheet(std::function<void()> work) {
    if (!work) return;
    if (confirmSheet || filePanelUp || recallDialog || editorSheet || heloPasswordDialog || linkSheet) {
        waitingForSheet.push_back(std::move(work));
        return;
    }
    work();
}

void AppDelegate::runWaitingForSheet() {
    while (!confirmSheet && !filePanelUp && !recallDialog && !editorSheet && !heloPasswordDialog && !linkSheet &&
           !waitingForSheet.empty()) {
        auto work = std::move(waitingForSheet.front());
        waitingForSheet.pop_front();
        work();
    }
}

// The recall button dialog counts as a sheet: what waited for it may go.
void AppDelegate::recallDialogEnded() { runWaitingForSheet(); }

// So does the cue editor: a replaced show waits for it, and would otherwise
// receive the entry the operator was editing.
void AppDelegate::editorSheetEnded() { runWaitingForSheet(); }

// And the HELO password dialog: the ticks run under its loop, and a rebuild
// would take the window it hangs on.
void AppDelegate::heloPasswordDialogEnded() { runWaitingForSheet(); }
void AppDelegate::linkSheetEnded() { runWaitingForSheet(); }
