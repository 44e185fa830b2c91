// The program's resident memory once its window is built on a show of many
// DMX aliases (512 unless given as the first argument), on the Monitor tab
// as at launch, and again once the aliases page with every alias's row has
// been shown; beside it, the floor: the same process with the bare window.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Under heaptrack:
//   heaptrack build/bench/bench/bench_window_memory 512
#include "shell/AppDelegate.h"
#include "ui/settings/AliasPagesUI.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// VmRSS of this process, in MiB.
double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
    return -1;
}

void drain() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int aliases = argc > 1 ? std::atoi(argv[1]) : 512;
    const auto home =
        std::filesystem::temp_directory_path() / ("parlane-bench-window-memory-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);

    platform::UserDefaults defaults((home / "prefs.json").string());
    auto app = std::make_unique<AppDelegate>(defaults);
    IfaceRule lo;
    lo.name = "lo";
    app->machine.ifaceRules = {lo};
    app->setupWindow();
    app->window->resize(1040, 760);
    drain();
    const double floor = residentMiB();

    for (int i = 0; i < aliases; ++i) {
        DMXAlias a;
        a.name = "universe " + std::to_string(i + 1);
        a.universe = i + 1;
        app->doc.settings.dmxAliases.push_back(a);
    }
    app->rebuildUI();
    drain();
    const double launch = residentMiB();

    app->showSettings("aliases");
    for (int i = 0; i < int(AliasPagesUI::pages().size()); ++i)
        if (AliasPagesUI::pages()[std::size_t(i)].name == "Lighting") app->showAliasCategory(i);
    drain();
    const double shown = residentMiB();

    std::printf("platform %s; %d DMX aliases; resident memory (VmRSS)\n", qPrintable(QGuiApplication::platformName()),
                aliases);
    std::printf("%-44s %8.1f MiB\n", "floor: the bare window", floor);
    std::printf("%-44s %8.1f MiB\n", "the window built, on the Monitor tab", launch);
    std::printf("%-44s %8.1f MiB   (%zu rows)\n", "after the DMX aliases page has shown", shown,
                app->dmxNameFields.size());
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
