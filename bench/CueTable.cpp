// The cue table's reload with its layout and first paint, at 1,000, 2,000 and
// 5,000 cues in 200 open groups, and one cue switch flipped by a click on the
// table (the reload it makes, the main loop's turn and the paint), with the
// Cues tab shown offscreen. Beside them, the floor: the same number of rows
// in a bare table (the rows' model reset, its layout and the paint of the
// rows on screen, one plain text per cell). Aims: a reload under 20 ms at
// 5,000 cues, growing with the rows; a flipped switch under 5 ms. Apart, the
// writing of such a show's file, which every edit in the program also does
// on the main thread.
#include "model/DocStore.h"
#include "CueTableApp.h"
#include "platform/UserDefaults.h"
#include "ui/mainwindow/CueRows.h"
#include "ui/mainwindow/MonitorRows.h"
#include "ui/mainwindow/TableRows.h"
#include "ui/plate/Plate.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace CueTableBench {

namespace {

platform::UserDefaults* gDefaults = nullptr;

struct TableApp : CueTableApp {
    TableApp() : AppServices(*gDefaults), CueTableApp(*gDefaults) {}
};

// `count` cues in 200 open groups, with a trigger and an action each.
std::vector<CueEntry> show(int count) {
    std::vector<CueEntry> entries;
    for (int i = 0; i < count; ++i) {
        CueEntry e;
        e.name = "cue " + std::to_string(i);
        e.group = "group " + std::to_string(i % 200);
        e.trigger = trigger::OscAddress{.address = "/cue/" + std::to_string(i) + "/go"};
        e.actions = {action::LogMessage{.text = "fired " + std::to_string(i)}};
        entries.push_back(std::move(e));
    }
    return entries;
}

// The real Cues tab, on screen, with a show.
struct Shown {
    TableApp app;
    explicit Shown(int count) {
        app.doc.entries = show(count);
        app.buildCuesView();
        app.cuesView->resize(1040, 660);
        app.cuesView->show();
        QApplication::processEvents();
    }
    ~Shown() { delete app.cuesView.data(); }
};

void settle(QTableView& table) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    table.viewport()->repaint();
}

void BM_ReloadCues(benchmark::State& state) {
    Shown shown(int(state.range(0)));
    for (auto _ : state) {
        shown.app.reloadCues();
        settle(*shown.app.cuesTable);
    }
    state.counters["rows"] = double(shown.app.cueDisplayRows.size());
}

// The floor: a bare table of as many rows, each cell one plain text.
void BM_ReloadFloor(benchmark::State& state) {
    const auto entries = show(int(state.range(0)));
    const int rows = int(entries.size()) + 399;  // the cue rows, 200 headers, 199 spacers
    QStringList ids{"on", "test", "name", "trigger", "level", "override", "actions"};
    QTableView table;
    auto* model = new TableRows(
        ids, ids, [rows] { return rows; },
        [&entries](int r, const QString& id) {
            const auto& e = entries[std::size_t(r) % entries.size()];
            return id == "name" ? QString::fromStdString(e.name) : id == "trigger" ? QStringLiteral("/go") : QString();
        },
        &table);
    table.setModel(model);
    table.resize(1040, 600);
    table.show();
    QApplication::processEvents();
    for (auto _ : state) {
        model->reload();
        settle(table);
    }
    state.counters["rows"] = double(rows);
}

// A cue's switch clicked on screen: the cue flips, the table reloads, the
// main loop turns and the rows on screen paint again.
void BM_FlipSwitch(benchmark::State& state) {
    Shown shown(int(state.range(0)));
    auto& app = shown.app;
    QTableView& table = *app.cuesTable;
    int row = -1;
    for (std::size_t r = 0; r < app.cueDisplayRows.size() && row < 0; ++r)
        if (std::holds_alternative<cuerow::Entry>(app.cueDisplayRows[r])) row = int(r);
    const QRect cell = table.visualRect(table.model()->index(row, 0));
    const QPoint at(cell.left() + 24, cell.center().y());
    for (auto _ : state) {
        // The switch itself where a control is laid over the cell, else
        // the table, which draws it.
        QWidget* target = table.viewport()->childAt(at);
        if (target) QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table.viewport(), at));
        else QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at);
        settle(table);
    }
    const auto* e = std::get_if<cuerow::Entry>(&app.cueDisplayRows[std::size_t(row)]);
    state.counters["flips"] = double(state.iterations());
    if (e && app.doc.entries[e->index].enabled == (state.iterations() % 2 == 1))
        state.SkipWithError("the clicks did not flip the switch");
}

// The show file written as every edit writes it.
void BM_SaveShow(benchmark::State& state) {
    ParlaneDocument doc;
    doc.entries = show(int(state.range(0)));
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("Show.parlane").toStdString();
    for (auto _ : state)
        if (DocStore::save(doc, path)) state.SkipWithError("the show was not saved");
}

}  // namespace

BENCHMARK(BM_ReloadCues)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadFloor)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipSwitch)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveShow)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace CueTableBench

int main(int argc, char** argv) { return runCueTableBenchmarks(argc, argv, CueTableBench::gDefaults); }
