// Parlane: a cue translator for live shows.
#include "shell/AppDelegate.h"
#include "shell/QuitSignals.h"

#include <QApplication>
#include <QTimer>

// The main queue is meant to last as long as the process, but its owner is a
// static that is destroyed on the way out, before the leak check of a
// sanitized build runs; held here, it stays reachable to the end.
platform::QueuePtr* keptMainQueue = nullptr;

int main(int argc, char** argv) {
    // Before anything else, so a SIGTERM during start-up still quits in order.
    QuitSignals::install();

    QApplication app(argc, argv);
    QApplication::setApplicationName("Parlane");
    QApplication::setDesktopFileName("org.parlane.Parlane");

    keptMainQueue = new platform::QueuePtr(platform::DispatchQueue::main());

    AppDelegate delegate;
    delegate.noDisplay = QGuiApplication::platformName() == QLatin1String("offscreen");
    QuitSignals::watch([&delegate](int signo) { delegate.terminateOnSignal(signo); });
    // Start-up runs once the event loop is running, as it needs it for its alerts.
    QTimer::singleShot(0, &app, [&delegate] { delegate.applicationDidFinishLaunching(); });

    return QApplication::exec();
}
