// How long the main thread is held when the window is built again, for each
// of the operator's four commands that do it: adding a DMX alias on the
// aliases page, File → New on a loaded show (after "New Show" is clicked),
// Day/Night (on Settings, Cues and the Monitor) and A+ / A−. The show has
// 1,000 cues and 100 DMX aliases and the Monitor is full. A hold runs from the command to the window drawn and the
// old one gone: everything the main thread does before it can take the next
// message. A rebuild may spread its work over turns of the event loop: each
// turn is a stretch the main thread is held, and the longest is the one
// that counts (the whole, from the command to the old window gone, is
// printed beside it). Beside them, the floor: the bare window (an empty
// show, an empty Monitor) built whole. Aim: every stretch under 50 ms.
//
// PARLANE_BENCH_TURNS=1 prints, under each command, the turns of its round
// with the longest stretch and where each turn's time went (the queued
// step's own work, widgets shown, dressed, laid out, drawn, deleted).
// Runs offscreen unless QT_QPA_PLATFORM says otherwise: under Xvfb,
//   QT_QPA_PLATFORM=xcb xvfb-run -a build/bench/bench/bench_rebuild
// The show and the preferences live in a temporary home; every address is
// on 127.0.0.1.
#include "TurnTimes.h"
#include "WindowBenchApp.h"

#include "shell/AppDelegate.h"
#include "shell/HouseSheet.h"
#include "ui/settings/AliasPagesUI.h"

#include <QApplication>
#include <QMainWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace WindowRebuildBench {

namespace {

constexpr int kCues = 1000;
constexpr int kAliases = 100;
constexpr int kMonitorRows = 2000;
constexpr int kRounds = 15;
constexpr double kAimMs = 50;

using Clock = std::chrono::steady_clock;

std::filesystem::path benchHome() {
    static const auto home = windowbench::home("rebuild");
    return home;
}

using windowbench::drain;

struct RebuildBenchApp : windowbench::WindowApp {
    RebuildBenchApp(const std::string& name, bool large)
        : WindowApp(
              benchHome() / (name + ".json"),
              [large](AppDelegate& app) {
                  if (!large) return;
                  app.doc = windowbench::largeShow(kCues, kAliases);
                  app.docURL = benchHome() / "Large.parlane";
                  for (int i = 0; i < kMonitorRows; ++i)
                      app.addRow("desk", "OSC", "/cue/" + std::to_string(i) + "/go", i % 3 ? "" : "Cue 1");
              },
              QSize(1040, 760)) {
        app->reloadCues();
        app->refreshSettingsUI();
        drain();
    }
};

struct Holds {
    double median, most;  // of the longest stretch of each round
    double whole;         // median of the whole, command to the old window gone
    std::vector<turntimes::Turn> worstRound;  // the turns of the round with the longest stretch
};

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

turntimes::Application& qtApp() { return *static_cast<turntimes::Application*>(QCoreApplication::instance()); }

// What the rebuild is at before a turn: a step of the window made behind
// the one on screen, the Settings tab made after the window is back, or
// the replaced window going.
std::string stageOf(const AppDelegate& app) {
    if (app.rebuildStaged) return "staged step " + std::to_string(app.stagedStep);
    if (app.settingsLater) return "Settings made later";
    if (!app.replacedWindows.empty()) return "old window going";
    return "after";
}

// The command, then turn after turn of the event loop until the rebuild has
// nothing left to do: each a stretch of its own.
Holds measure(AppDelegate& app, const std::function<void()>& before, const std::function<void()>& command) {
    std::vector<double> longest, whole;
    std::vector<turntimes::Turn> worst;
    for (int i = 0; i < kRounds; ++i) {
        if (before) before();
        drain();
        std::vector<turntimes::Turn> turns(1);
        turns[0].label = "command";
        qtApp().record(&turns[0]);
        const auto t0 = Clock::now();
        command();
        turns[0].ms = msSince(t0);
        double most = turns[0].ms;
        // Three turns more once nothing is owed: the drawing and the old
        // window's deletion come after the last step.
        for (int quiet = 0, n = 0; quiet < 3 && n < 400; ++n) {
            const bool owed = windowbench::rebuildOwed(app);
            turntimes::Turn& turn = turns.emplace_back();
            turn.label = stageOf(app);
            qtApp().record(&turn);
            const auto t = Clock::now();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            turn.ms = msSince(t);
            most = std::max(most, turn.ms);
            quiet = owed ? 0 : quiet + 1;
        }
        qtApp().record(nullptr);
        whole.push_back(msSince(t0));
        if (longest.empty() || most > *std::max_element(longest.begin(), longest.end())) worst = turns;
        longest.push_back(most);
    }
    std::sort(longest.begin(), longest.end());
    std::sort(whole.begin(), whole.end());
    return {longest[longest.size() / 2], longest.back(), whole[whole.size() / 2], worst};
}

void print(const char* what, const Holds& h, double floor) {
    std::printf("%-30s longest stretch: median %7.2f ms, longest %7.2f ms   whole %7.2f ms   floor %7.2f ms   %s\n",
                what, h.median, h.most, h.whole, floor, h.most < kAimMs ? "under the aim" : "OVER THE AIM");
    // The round with the longest stretch, turn by turn (those over a
    // millisecond), with where each turn's time went.
    if (!std::getenv("PARLANE_BENCH_TURNS")) return;
    for (const auto& turn : h.worstRound)
        if (turn.ms >= 1) turntimes::print(turn);
}

}  // namespace

}  // namespace WindowRebuildBench

int main(int argc, char** argv) {
    using namespace WindowRebuildBench;
    const auto home = benchHome();
    windowbench::useHome(home, windowbench::Platform::offscreenUnlessSet);
    turntimes::Application qt(argc, argv);
    std::printf("platform %s; %d cues, %d DMX aliases, %d Monitor rows; %d rounds each (aim: under %.0f ms)\n\n",
                qPrintable(QGuiApplication::platformName()), kCues, kAliases, kMonitorRows, kRounds, kAimMs);

    double floor = 0;
    {
        // The bare window built whole, as at start-up, the window before
        // deleted within the same stretch.
        RebuildBenchApp bare("bare", false);
        std::vector<double> ms;
        for (int i = 0; i < kRounds; ++i) {
            drain();
            QMainWindow* old = bare.app->window;
            const auto t0 = Clock::now();
            bare.app->setupWindow();
            delete old;
            drain();
            ms.push_back(msSince(t0));
        }
        std::sort(ms.begin(), ms.end());
        floor = ms[ms.size() / 2];
        std::printf("%-30s median %7.2f ms, longest %7.2f ms\n", "floor: the bare window built", floor, ms.back());
        print("the bare window rebuilt", measure(*bare.app, {}, [&] { bare.app->rebuildUI(); }), floor);
    }

    RebuildBenchApp large("large", true);
    AppDelegate& app = *large.app;
    // Adding an alias from the aliases page, its rows on screen; the one
    // added goes again outside the timing, so every round adds the 101st.
    // The other commands then find the window left on that page.
    app.selectedTab = 2;
    app.tabChanged();
    app.showSettings("aliases");
    for (int i = 0; i < int(AliasPagesUI::pages().size()); ++i)
        if (AliasPagesUI::pages()[std::size_t(i)].name == "Lighting") app.showAliasCategory(i);
    if (app.dmxNameFields.size() != std::size_t(kAliases)) std::printf("(the DMX alias rows are not on screen)\n");
    print(
        "add a DMX alias (Settings)",
        measure(
            app,
            [&] {
                if (app.doc.settings.dmxAliases.size() > std::size_t(kAliases)) app.doc.settings.dmxAliases.pop_back();
            },
            [&] { app.addDMXAlias(); }),
        floor);
    app.doc.settings.dmxAliases.resize(kAliases);
    // The look, with the alias rows on screen.
    print("Day/Night (Settings)", measure(app, {}, [&] { app.toggleMode(); }), floor);

    // The look, on the Cues tab.
    app.selectedTab = 1;
    app.tabChanged();
    print("Day/Night (Cues)", measure(app, {}, [&] { app.toggleMode(); }), floor);
    int step = +1;
    print("A+ / A- (Cues)", measure(app, {}, [&] {
              app.stepScale(step);
              step = -step;
          }),
          floor);
    app.selectedTab = 0;
    app.tabChanged();
    print("Day/Night (Monitor)", measure(app, {}, [&] { app.toggleMode(); }), floor);

    // File → New on the loaded show, timed from the click on "New Show";
    // the show is put back outside the timing.
    print("File > New (New Show clicked)", measure(
                                              app,
                                              [&] {
                                                  app.doc = windowbench::largeShow(kCues, kAliases);
                                                  app.docURL = benchHome() / "Large.parlane";
                                                  app.reloadCues();
                                                  app.rebuildUI();
                                                  windowbench::settle(app);
                                                  app.newDoc();
                                                  drain();
                                              },
                                              [&] {
                                                  if (app.confirmSheet) app.confirmOKTapped();
                                                  else std::printf("(no sheet asked for New Show)\n");
                                              }),
          floor);

    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
