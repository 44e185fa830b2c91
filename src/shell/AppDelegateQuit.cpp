// Quitting. Every request ends here: the menu, the refused launch, and
// SIGTERM or SIGINT from the system. While the show is ENABLED the operator
// is asked first (a signal is not a person and is not asked); then the last
// steps run and the event loop ends.
#include "shell/AppDelegate.h"

#include "shell/QuitSignals.h"

#include <QCoreApplication>

namespace {
void endProcess(AppDelegate& app) {
    // Events already read in this turn of the loop are still handled after
    // the quit begins; none of them may fire a cue.
    app.stopForQuit();
    app.terminating = true;
    // No device hears anything asked before the quit, but a GPIO box first
    // has the relays its pulses left on switched off: the process ends once
    // the boxes have answered (a short bounded wait, the loop running), or
    // at once when there is no box.
    app.endClientsForQuit([&app] {
        app.flushLog();  // with the boxes' last rows
        QCoreApplication::exit(0);
    });
    app.applicationWillTerminate();
}
} // namespace

void AppDelegate::terminate() {
    // One question at a time; a second request while it is up is the same request.
    if (terminating || quitQuestionOpen) return;
    if (applicationShouldTerminate() == TerminateReply::cancel) return;
    // A signal may have ended the program while the question was up.
    if (terminating) return;
    endProcess(*this);
}

void AppDelegate::terminateOnSignal(int signo) {
    if (terminating) return;
    // Nothing is matched or sent once the line says the program is quitting.
    stopForQuit();
    log("quitting on " + QuitSignals::name(signo));
    endProcess(*this);
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate() {
    if (!enabled) return TerminateReply::now;
    quitQuestionOpen = true;
    int answer = runAlert("Parlane is ENABLED. Are you sure you want to quit?", "", {"Cancel", "Quit anyway"}, true);
    quitQuestionOpen = false;
    return answer == 1 ? TerminateReply::now : TerminateReply::cancel;
}

void AppDelegate::applicationWillTerminate() {
    // The last edits are on disk, and reported, before anything else ends;
    // so are the preferences and this machine's record (Day/Night, the text
    // scale, a Settings edit), which their store writes off the main thread.
    flushSaves();
    defaults().flush();
    // No timed backup may start during the quit; one still owed is written
    // now, before the process ends.
    backupTimer.reset();
    writeBackup(true);
    // A copy started on the background queue before the quit may still be
    // running; the process must not end under it.
    finishBackups();
    // Receivers learn at once that our sACN streams end, instead of holding
    // the last levels until they time out. Returns once the packets are sent.
    dmxTx.terminate();
    // The session log ends with the quit's own lines.
    flushLog();
}
