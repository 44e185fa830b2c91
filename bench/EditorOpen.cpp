// Opening the cue editor: the sheet built, the cue loaded into it (its
// trigger, its actions, the router port titles every row is handed) and
// its first paint, on a show of 5,000 cues in 200 groups with four Videohubs
// of 288 labelled ports each. Beside it, the floor: the same opening on an
// empty show, which is the sheet's own cost. Aim: under 200 ms on the large
// show. The sheet is closed again outside the timing.
#include "CueTableApp.h"
#include "devices/video/VideohubClient.h"
#include "ui/editor/CueEditor.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace EditorOpenBench {

namespace {

platform::UserDefaults* gDefaults = nullptr;

struct EditorBenchApp : CueTableApp, CueEditor {
    EditorBenchApp() : AppServices(*gDefaults), CueTableApp(*gDefaults) {}
    void presentEditor(const CueEntry& entry, bool isNew) override { CueEditor::presentEditor(entry, isNew); }
    void editorSheetEnded() override {}
};

// A router whose labels the benchmark sets.
struct LabelledHub : VideohubClient {
    explicit LabelledHub(const std::string& name, int ports) : VideohubClient(name) {
        Snapshot s;
        s.state = State::connected;
        s.outputs = ports;
        s.inputs = ports;
        for (int i = 0; i < ports; ++i) {
            s.outputLabels[i] = "Output " + std::to_string(i + 1) + (i % 3 ? " Stage" : "");
            s.inputLabels[i] = "Camera " + std::to_string(i + 1);
        }
        publish(std::move(s));
    }
};

// The large show: cues in 200 groups, each with a route step, and four
// routers with live clients.
void fillShow(EditorBenchApp& app, bool large) {
    if (!large) return;
    std::vector<VideohubDef> hubs;
    for (int h = 0; h < 4; ++h) {
        const std::string name = "Hub " + std::to_string(h + 1);
        VideohubDef hub;
        hub.name = name;
        hub.host = "127.0.0.1";
        hubs.push_back(hub);
        app.videohubs[name] = std::make_shared<LabelledHub>(name, 288);
    }
    app.doc.settings.videohubs = hubs;
    for (int i = 0; i < 5000; ++i) {
        CueEntry e;
        e.name = "cue " + std::to_string(i);
        e.group = "group " + std::to_string(i % 200);
        e.trigger = trigger::OscAddress{.address = "/cue/" + std::to_string(i) + "/go"};
        e.actions = {action::VideohubRoute{.output = 1 + i % 288, .input = 1 + i % 200, .device = "Hub 1"},
                     action::LogMessage{.text = "fired " + std::to_string(i)}};
        app.doc.entries.push_back(std::move(e));
    }
}

void BM_OpenEditor(benchmark::State& state) {
    EditorBenchApp app;
    fillShow(app, state.range(0) != 0);
    QMainWindow window;
    app.buildCuesView();
    window.setCentralWidget(app.cuesView);
    window.resize(1200, 760);
    window.show();
    app.reloadCues();
    QApplication::processEvents();
    CueEntry cue;
    cue.name = "x";
    if (!app.doc.entries.empty()) cue = app.doc.entries[2500];
    for (auto _ : state) {
        app.presentEditor(cue, false);
        if (!app.editorSheet) {
            state.SkipWithError("no sheet opened");
            break;
        }
        QApplication::processEvents();
        app.editorSheet->repaint();
        state.PauseTiming();
        app.editorCancel();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["cues"] = double(app.doc.entries.size());
}

}  // namespace

// 0: the floor, an empty show; 1: 5,000 cues and four 288-port routers.
BENCHMARK(BM_OpenEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace EditorOpenBench

int main(int argc, char** argv) { return runCueTableBenchmarks(argc, argv, EditorOpenBench::gDefaults); }
