/*
 * Sets up a private home, then runs the event loop and the driving code side by side; scratchHome
 * has to come first, since Qt reads its platform when the QApplication is built.
 */
#include "ProgramHarness.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace loopback {

std::filesystem::path scratchHome() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/parlane-bench-XXXXXX";
    // mkdtemp writes the final name into pattern, hence the writable array.
    const std::filesystem::path home = ::mkdtemp(pattern);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    return home;
}

int runBeside(QApplication& qt, const std::function<void()>& drive, std::chrono::seconds limit) {
    int status = 0;
    std::thread harness([&] {
        drive();
        // Queued, so quit runs on the main thread, and waits for exec if drive finishes first.
        QMetaObject::invokeMethod(
            &qt, [] { QApplication::quit(); }, Qt::QueuedConnection);
    });
    // A hard stop, whatever happens.
    QTimer::singleShot(limit, [&] {
        std::fprintf(stderr, "stopped: time limit\n");
        status = 1;
        QApplication::quit();
    });
    qt.exec();
    harness.join();
    return status;
}

}  // namespace loopback
