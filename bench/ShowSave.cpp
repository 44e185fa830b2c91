// How long the main thread is held by an edit on a show of 1,000 cues and
// 100 DMX aliases, now that the show's file is written on the save queue,
// beside the same edit waiting for its write (as when the file was written
// on the main thread, and as File → Save still does) and the floor: the
// bare encode and synced atomic write of the document (DocStore::save) on
// the main thread. Also the copy of the document the edit hands to the
// queue, and the encode alone. A hold is the longest stretch of a round:
// the edit itself, then each turn of the event loop until the write is done
// and reported. Aim: every stretch under 50 ms, but for Save, which the
// operator asked to wait for.
//
// And how long an edit stays unwritten: from the edit to its file synced
// and renamed into place, with the save queue idle, and for an edit made
// just after another, whose write is then under way (the worst case: the
// rest of that write, then its own).
//
// The show and the preferences live in a temporary home; every address is
// on 127.0.0.1. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "WindowBenchApp.h"

#include "model/DocStore.h"
#include "shell/AppDelegate.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ShowSaveBench {

namespace {

constexpr int kCues = 1000;
constexpr int kAliases = 100;
constexpr int kRounds = 40;
constexpr double kAimMs = 50;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Spread {
    double median, most;
};

Spread spread(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

Spread timed(const std::function<void()>& work) {
    for (int i = 0; i < 3; ++i) work();  // warm: caches, the allocator, the file's blocks
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i) {
        const auto t0 = Clock::now();
        work();
        ms.push_back(msSince(t0));
    }
    return spread(ms);
}

// The edit, then turn after turn of the event loop until the background
// queue has done the write and its result has been handed over: the
// longest single stretch of each round.
Spread holds(AppDelegate& app, const std::function<void()>& edit) {
    std::vector<double> longest;
    for (int i = -3; i < kRounds; ++i) {  // the first three warm up, untimed
        windowbench::drain();
        const auto t0 = Clock::now();
        edit();
        double most = msSince(t0);
        // Queued behind the write: once it has run, the result is posted.
        auto written = std::make_shared<std::atomic<bool>>(false);
        app.saveQueue().async([written] { *written = true; });
        for (int quiet = 0, turns = 0; quiet < 3 && turns < 100'000; ++turns) {
            const bool done = *written;
            const auto t = Clock::now();
            QApplication::processEvents();
            most = std::max(most, msSince(t));
            quiet = done ? quiet + 1 : 0;
        }
        if (i >= 0) longest.push_back(most);
    }
    return spread(longest);
}

// From the return of the last edit to its file on disk: the main thread
// waits here for the save queue, behind the write.
Spread unwritten(AppDelegate& app, const std::function<void()>& edits) {
    std::vector<double> ms;
    for (int i = -3; i < kRounds; ++i) {
        windowbench::drain();
        edits();
        const auto lastEdit = Clock::now();
        app.saveQueue().sync([] {});
        if (i >= 0) ms.push_back(msSince(lastEdit));
        app.deliverSaveResults();
    }
    return spread(ms);
}

void print(const char* what, const Spread& s, double floor) {
    std::printf("%-44s median %7.2f ms, longest %7.2f ms   floor %7.2f ms   %s\n", what, s.median, s.most, floor,
                s.most < kAimMs ? "under the aim" : "OVER THE AIM");
}

}  // namespace

}  // namespace ShowSaveBench

int main(int argc, char** argv) {
    using namespace ShowSaveBench;
    const auto home = windowbench::home("save");
    windowbench::useHome(home, windowbench::Platform::offscreenUnlessSet);
    QApplication qt(argc, argv);
    std::printf("platform %s; %d cues, %d DMX aliases; %d rounds each (aim: under %.0f ms)\n\n",
                qPrintable(QGuiApplication::platformName()), kCues, kAliases, kRounds, kAimMs);

    const std::filesystem::path file = home / "Large.parlane";
    windowbench::WindowApp bench(
        home / "defaults.json",
        [&](AppDelegate& app) {
            app.doc = windowbench::largeShow(kCues, kAliases);
            app.doc.settings.backupsEnabled = false;  // only the save is measured
            app.docURL = file;
        },
        QSize(1040, 760));
    AppDelegate& app = *bench.app;
    app.reloadCues();
    windowbench::settle(app);
    std::printf("the show's file: %zu bytes\n\n", DocStore::encode(app.doc).text.size());

    // The floor: what the main thread did per edit when it wrote the file.
    const Spread floor = timed([&] { DocStore::save(app.doc, file); });
    std::printf("%-44s median %7.2f ms, longest %7.2f ms\n", "floor: encode + synced write (DocStore::save)",
                floor.median, floor.most);
    const Spread encode = timed([&] { (void)DocStore::encode(app.doc); });
    std::printf("%-44s median %7.2f ms, longest %7.2f ms\n", "  of it the encode alone", encode.median, encode.most);
    // The same work where the saves now do it.
    const Spread queued = timed([&] { app.saveQueue().sync([&] { DocStore::save(app.doc, file); }); });
    std::printf("%-44s median %7.2f ms, longest %7.2f ms\n", "  the same run on the save queue", queued.median,
                queued.most);
    ParlaneDocument copied;
    const Spread copy = timed([&] { copied = app.doc; });
    if (copied.entries.size() != app.doc.entries.size()) std::printf("(the copy is short)\n");
    std::printf("%-44s median %7.2f ms, longest %7.2f ms\n\n", "the copy handed to the queue (made and freed)",
                copy.median, copy.most);

    int round = 0;
    auto edit = [&] {
        ++round;
        app.doc.entries[std::size_t(round % kCues)].name = "Cue edited " + std::to_string(round);
        app.persist();
    };
    print("before: an edit waiting for its write", holds(app, [&] {
              edit();
              app.flushSaves();
          }),
          floor.median);
    print("after: an edit, the write on the queue", holds(app, edit), floor.median);
    print("Save (Ctrl+S): waits for its write", holds(app, [&] {
              edit();
              app.saveDoc();
          }),
          floor.median);

    // How long an edit is not yet on disk; the floor is the write itself.
    auto printUnwritten = [&](const char* what, const Spread& s) {
        std::printf("%-44s median %7.2f ms, longest %7.2f ms   floor %7.2f ms\n", what, s.median, s.most,
                    floor.median);
    };
    std::printf("\nan edit unwritten, from its return to its file on disk:\n");
    printUnwritten("  the save queue idle", unwritten(app, edit));
    printUnwritten("  made while the last edit's write is under way", unwritten(app, [&] {
                       edit();
                       // A moment for the save queue to take the first copy
                       // (it wakes in well under a millisecond): the second
                       // edit comes with the whole first write still ahead.
                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       edit();
                   }));

    app.flushSaves();
    if (app.saveFailure) std::printf("(a save failed: %s)\n", app.saveFailure->c_str());
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
