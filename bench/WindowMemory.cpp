// The program's resident memory once its window is built on a show of many
// DMX aliases (512 unless given as the first argument), on the Monitor tab
// as at launch, and again once the aliases page with every alias's row has
// been shown; beside it, the floor: the same process with the bare window.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Under heaptrack:
//   heaptrack build/bench/bench/bench_window_memory 512
#include "WindowBenchApp.h"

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

namespace WindowMemoryBench {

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

using windowbench::drain;

}  // namespace

}  // namespace WindowMemoryBench

int main(int argc, char** argv) {
    using namespace WindowMemoryBench;
    const int aliases = argc > 1 ? std::atoi(argv[1]) : 512;
    const auto home = windowbench::home("window-memory");
    windowbench::useHome(home, windowbench::Platform::offscreenUnlessSet);
    QApplication qt(argc, argv);

    windowbench::WindowApp made(home / "prefs.json", {}, QSize(1040, 760));
    auto& app = made.app;
    drain();
    const double floor = residentMiB();

    for (int i = 0; i < aliases; ++i) {
        DMXAlias a;
        a.name = "universe " + std::to_string(i + 1);
        a.universe = i + 1;
        app->doc.settings.dmxAliases.push_back(a);
    }
    app->rebuildUI();
    windowbench::settle(*app);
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
