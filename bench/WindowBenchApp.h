#pragma once
// What the benchmarks of the main window share: a home of the run's own (so
// no setting or show of the user's is read or written), the turns of the
// event loop that let a command's work end, the lighting destination of
// their shows, a large show, and the program with a show of the
// benchmark's and its window built. Every address is on 127.0.0.1.
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

namespace windowbench {

// A folder under /tmp named after the benchmark and this process.
inline std::filesystem::path home(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("parlane-bench-" + name + "-" + std::to_string(::getpid()));
}

// Makes the folder and points HOME and the XDG config and data folders at
// it, and Qt at the offscreen platform (always, or unless QT_QPA_PLATFORM
// names another); before the QApplication.
enum class Platform { offscreenUnlessSet, offscreenAlways };
inline void useHome(const std::filesystem::path& home, Platform platform) {
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    if (platform == Platform::offscreenAlways || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Everything a command left for the main thread: windows laid out and
// drawn, those replaced deleted.
inline void drain() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Whether a rebuild of the window still has work on its way: a window
// being made behind the one on screen, a Settings tab still to make, a
// window replaced still to go.
inline bool rebuildOwed(const AppDelegate& app) {
    return app.rebuildStaged || app.settingsLater || !app.replacedWindows.empty();
}

// Turns of the event loop until a rebuild of the window has made all it
// makes after the window is back and the window it replaced is gone.
inline void settle(AppDelegate& app) {
    for (int turns = 0; rebuildOwed(app) && turns < 400; ++turns) drain();
    drain();
}

// The shows' one OSC destination.
inline OSCDestination lights() {
    OSCDestination d;
    d.name = "Lights";
    d.host = "127.0.0.1";
    d.port = 9;
    return d;
}

// A show of `cues` cues over `aliases` DMX aliases: every other cue an OSC
// trigger, the rest DMX levels; each cue sends OSC, sets a channel and logs.
inline ParlaneDocument largeShow(int cues, int aliases) {
    ParlaneDocument d;
    auto& s = d.settings;
    s.oscDestinations = {lights()};
    for (int i = 0; i < aliases; ++i) {
        DMXAlias a;
        a.name = "desk " + std::to_string(i + 1);
        a.universe = i + 1;
        s.dmxAliases.push_back(a);
    }
    for (int i = 0; i < cues; ++i) {
        CueEntry e;
        e.name = "Cue " + std::to_string(i);
        e.group = "Act " + std::to_string(i / 100 + 1);
        if (i % 2)
            e.trigger = trigger::OscAddress{"/cue/" + std::to_string(i) + "/go"};
        else
            e.trigger = trigger::DmxLevel{.slot = "desk " + std::to_string(i % aliases + 1),
                                          .channel = 1 + i % 512,
                                          .lo = 128,
                                          .hi = 255};
        e.actions = {
            action::OscSend{.dest = "Lights", .address = "/eos/cue/" + std::to_string(i) + "/fire", .args = {}},
            action::DmxSet{.slot = "desk " + std::to_string(i % aliases + 1), .channel = 1 + i % 512, .value = 255},
            action::LogMessage{.text = "cue " + std::to_string(i)}};
        d.entries.push_back(std::move(e));
    }
    return d;
}

// The program with its preferences in `defaultsFile`, the loopback
// interface allowed, the show `setUp` gives it, and its window built at
// `size`.
struct WindowApp {
    platform::UserDefaults defaults;
    std::unique_ptr<AppDelegate> app;

    WindowApp(const std::filesystem::path& defaultsFile, const std::function<void(AppDelegate&)>& setUp, QSize size)
        : defaults(defaultsFile.string()), app(std::make_unique<AppDelegate>(defaults)) {
        IfaceRule lo;
        lo.name = "lo";
        app->machine.ifaceRules = {lo};
        if (setUp) setUp(*app);
        app->setupWindow();
        app->window->resize(size);
    }
};

}  // namespace windowbench
