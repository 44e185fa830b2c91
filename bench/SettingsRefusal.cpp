// How long the main thread is held when the Settings tab refuses what the
// operator typed ("0" in the OSC-in port) as the field is left: by Return, by
// a click on the Cues tab and by a click on the network sub-tab, the clicks
// pressed and released through the window as the window system hands them
// over. Each event handed over is a stretch the main thread is held, and so
// is each turn of the event loop after it, until the alert is up and three
// more turns have passed; the longest stretch of a round is the one a cue
// arriving then waits for. Beside them, the floor: the same port typed and
// taken by Return. The show has 1,000 cues and 100 DMX aliases. Aim: every
// stretch under 50 ms, however the field is left.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise: under Xvfb,
//   QT_QPA_PLATFORM=xcb xvfb-run -a build/bench/bench/bench_settings_refusal
// The show and the preferences live in a temporary home; every address is
// on 127.0.0.1.
#include "WindowBenchApp.h"

#include "shell/AppDelegate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/ListenSectionView.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace SettingsRefusalBench {

namespace {

constexpr int kCues = 1000;
constexpr int kAliases = 100;
constexpr int kRounds = 15;
constexpr double kAimMs = 50;

using Clock = std::chrono::steady_clock;
using windowbench::drain;

std::filesystem::path benchHome() {
    static const auto home = windowbench::home("refusal");
    return home;
}

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct RefusalBenchApp : windowbench::WindowApp {
    RefusalBenchApp()
        : WindowApp(
              benchHome() / "defaults.json",
              [](AppDelegate& app) {
                  app.doc = windowbench::largeShow(kCues, kAliases);
                  app.docURL = benchHome() / "Large.parlane";
              },
              QSize(1040, 760)) {
        app->window->show();
        app->reloadCues();
        app->refreshSettingsUI();
        app->settingsChanged();  // the first edit stores the shown defaults
        drain();
    }
};

// How the field is left: a key, or a click on a button of the window.
struct Leave {
    const char* what;
    std::function<PlateButton*(AppDelegate&)> button;  // none: Return
};

struct Holds {
    double median, most;  // of the longest stretch of each round
};

bool alertUp(const AppDelegate& app) { return app.settingsRefusal && app.settingsRefusal->isVisible(); }

Holds measure(AppDelegate& app, const std::string& typed, const Leave& leave) {
    std::vector<double> longest;
    for (int i = 0; i < kRounds; ++i) {
        app.showSettings("listen");
        drain();
        PlateField* field = app.listenSection->oscInPortField();
        app.window->activateWindow();
        field->setFocus(Qt::MouseFocusReason);
        drain();
        field->selectAll();
        QTest::keyClicks(field, QString::fromStdString(typed));
        drain();

        double most = 0;
        const auto stretch = [&](const std::function<void()>& work) {
            const auto t = Clock::now();
            work();
            most = std::max(most, msSince(t));
        };
        if (PlateButton* button = leave.button ? leave.button(app) : nullptr) {
            QWindow* window = app.window->windowHandle();
            const QPoint at = button->mapTo(app.window, button->rect().center());
            stretch([&] { QTest::mousePress(window, Qt::LeftButton, {}, at); });
            stretch([] { QApplication::processEvents(); });
            stretch([&] { QTest::mouseRelease(window, Qt::LeftButton, {}, at); });
        } else {
            stretch([&] { QTest::keyClick(field, Qt::Key_Return); });
        }
        // Turns until the alert is up (none comes for a port taken), then
        // three more: its drawing comes after it opens.
        const bool refused = typed == "0";
        for (int quiet = 0, n = 0; quiet < 3 && n < 400; ++n) {
            const bool waiting = refused && !alertUp(app);
            stretch([] {
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            });
            quiet = waiting ? 0 : quiet + 1;
        }
        if (refused && !alertUp(app)) std::printf("(no alert came)\n");
        longest.push_back(most);
        if (app.settingsRefusal) app.settingsRefusal->button(QMessageBox::Ok)->click();
        drain();
    }
    std::sort(longest.begin(), longest.end());
    return {longest[longest.size() / 2], longest.back()};
}

void print(const char* what, const Holds& h, double floor) {
    std::printf("%-34s longest stretch: median %7.2f ms, longest %7.2f ms   floor %7.2f ms   %s\n", what, h.median,
                h.most, floor, h.most < kAimMs ? "under the aim" : "OVER THE AIM");
}

}  // namespace

}  // namespace SettingsRefusalBench

int main(int argc, char** argv) {
    using namespace SettingsRefusalBench;
    const auto home = benchHome();
    windowbench::useHome(home, windowbench::Platform::offscreenUnlessSet);
    QApplication qt(argc, argv);
    std::printf("platform %s; %d cues, %d DMX aliases; %d rounds each (aim: under %.0f ms)\n\n",
                qPrintable(QGuiApplication::platformName()), kCues, kAliases, kRounds, kAimMs);
    RefusalBenchApp bench;
    AppDelegate& app = *bench.app;
    const Leave byReturn{"by Return", nullptr};
    const Leave byTab{"by a click on the Cues tab", [](AppDelegate& a) {
                          for (PlateButton* b : a.tabButtons)
                              if (b && b->text() == "Cues") return b;
                          return static_cast<PlateButton*>(nullptr);
                      }};
    const Leave bySubTab{"by a click on the network sub-tab",
                         [](AppDelegate& a) { return a.settingsSubTabs.empty() ? nullptr : a.settingsSubTabs[0].data(); }};
    const Holds floor = measure(app, "57130", byReturn);
    std::printf("%-34s longest stretch: median %7.2f ms, longest %7.2f ms\n", "floor: a port taken by Return",
                floor.median, floor.most);
    for (const Leave& leave : {byReturn, byTab, bySubTab}) {
        const std::string what = "\"0\" refused " + std::string(leave.what);
        print(what.c_str(), measure(app, "0", leave), floor.median);
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
