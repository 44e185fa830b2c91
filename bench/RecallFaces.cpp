// The recall faces' one-second refresh over a full grid: 192 buttons whose
// cues drive four devices each (two routes, a deck, a relay), every face
// read back from the clients' snapshots, beside the same grid of buttons
// whose cues drive nothing (the walk over the grid and the tiles alone).
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/mainwindow/RecallPage.h"

#include "devices/show/ModbusClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/VideohubClient.h"
#include "platform/UserDefaults.h"
#include "ui/mainwindow/MonitorRows.h"
#include "ui/mainwindow/RecallGridView.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace RecallFacesBench {

namespace {

// The smallest app that can hold a recall page: the hooks the page and monitor rows need from the
// rest of the program are overridden to do nothing or to return an empty answer, so their work
// stays out of the timing.
class FacesApp : public virtual MonitorRows, public virtual RecallPage {
public:
    // No alias pages in this app for the status pass to tint.
    void refreshAliasCategoryMarks() override {}
    void refreshGPIOViews() override {}
    void showDeviceSummary(const std::string&, const std::string&) override {}
    void refreshDeviceStateCells() override {}
    void reloadLinkSheet() override {}
    void presentLinkSheet() override {}
    void toggleCameraLink(int, bool) override {}
    void toggleCameraGroup(int, bool) override {}
    // AppServices is a virtual base, so this most derived class has to construct it itself.
    explicit FacesApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    ~FacesApp() override { endLifetime(); }
    void log(const std::string&) override {}
    void persist() override {}
    void refreshHeader() override {}
    void refreshBanner() override {}
    std::optional<std::string> writeLink(const CameraLink&, int) override { return std::nullopt; }
    void applyCurrentDMXState(const std::string&, const std::optional<std::string>&) override {}
    void applyCurrentGPIOState(const std::string&, const std::optional<std::string>&) override {}
    bool cuesTabShowing() const override { return false; }
    void houseSheet(const std::string&, const std::string&, const std::optional<std::string>&,
                    const std::optional<std::string>&, std::function<void()>) override {}
    void showCuesTab() override {}
    void presentEditor(const CueEntry&, bool) override {}
    void applySettings() override {}
    void refreshSettingsUI() override {}
    std::set<std::string> knownAliasNames() const override { return {}; }
    // The timed loop calls the grid view directly and does not go through this hook.
    RecallGridView* recallGridShown() override { return nullptr; }
    void showUniverseWindow() override {}
    void recallShowTab(int) override {}
    void recallDialogEnded() override {}
};

// Publishes one connected snapshot at construction and keeps it. Its routing keys run from 0 to 39
// with inputs 0 to 6, so key 8 holds input 1; the cues below number their outputs from 1 to 40.
struct Hub : VideohubClient {
    Hub() : VideohubClient("Main Videohub", Inert{}) {
        Snapshot s;
        s.state = State::connected;
        for (std::int64_t o = 0; o < 40; ++o) s.routing[o] = o % 7;
        publish(s);
    }
};
// Unlike Hub, this builds a new snapshot on each call, so a read during the timed loop also pays
// for making the string. The transport word is the same as the cues' command.
struct Deck : HyperDeckClient {
    Deck() : HyperDeckClient("Deck 1", "127.0.0.1", Inert{}) {}
    Snapshot snapshot() const override {
        Snapshot s;
        s.state = Snapshot::State::connected;
        s.transport = "record";
        return s;
    }
};
// Eight relays, all on, cover the relay numbers 1 to 8 that the cues use. The vector is built anew
// on each call.
struct Box : ModbusClient {
    Box() : ModbusClient("Box", "127.0.0.1") {}
    Snapshot snapshot() const override {
        Snapshot s;
        s.state = Snapshot::State::connected;
        s.relays = std::vector<bool>(8, true);
        return s;
    }
};

void refreshFaces(benchmark::State& state, bool withTargets) {
    // Declared first so that the folder outlives defaults and app, which are destroyed before it.
    QTemporaryDir home;
    platform::UserDefaults defaults(home.filePath("app.json").toStdString());
    FacesApp app(defaults);
    app.doc.settings.videohubs = std::vector<VideohubDef>{VideohubDef{.name = "Main Videohub", .host = "127.0.0.1"}};
    app.doc.settings.gpioBoxes = std::vector<GPIOBoxDef>{GPIOBoxDef{.name = "Box", .host = "127.0.0.1"}};
    // The map keys, the definitions' names and the device names in the cues have to agree, or the
    // cues would point at devices that are not there.
    app.videohubs["Main Videohub"] = std::make_shared<Hub>();
    app.hyperdecks["Deck 1"] = std::make_shared<Deck>();
    app.gpioBoxes["Box"] = std::make_shared<Box>();
    RecallGrid grid;
    grid.rows = RecallGrid::maxRows;
    grid.cols = RecallGrid::maxCols;
    for (std::int64_t i = 0; i < grid.rows * grid.cols; ++i) {
        CueEntry cue;
        cue.name = "Cue " + std::to_string(i + 1);
        // The numbers wrap to stay within the devices: for i = 39 the routes take outputs 40 and
        // 1, and the relay is 39 % 8 + 1 = 8.
        if (withTargets)
            cue.actions = {action::VideohubRoute{.output = i % 40 + 1, .input = 1},
                           action::VideohubRoute{.output = (i + 1) % 40 + 1, .input = 2},
                           action::HyperDeck{.device = "Deck 1", .cmd = "record"},
                           action::GpioRelay{.device = "Box", .relay = i % 8 + 1, .cmd = "on"}};
        else cue.actions = {action::LogMessage{"x"}};
        // The table gets a copy, so cue.id is still valid for the grid, and the button and its
        // entry share one id.
        app.doc.entries.push_back(cue);
        grid.add(cue.id);
    }
    // The document is complete before the view is built from it; building and resizing stay
    // outside the timed loop.
    app.doc.recall = grid;
    app.buildRecallView();
    app.recallView->resize(1440, 900);
    for (auto _ : state) app.recallGridView->refreshFaces();
    // The view goes while app, which built it, is still alive.
    delete app.recallView.data();
}

// Subtracting the NoTargets time from this one leaves roughly the cost of reading the four targets
// of each cue.
void BM_RefreshFaces192x4Targets(benchmark::State& state) { refreshFaces(state, true); }
void BM_RefreshFaces192NoTargets(benchmark::State& state) { refreshFaces(state, false); }

}  // namespace

BENCHMARK(BM_RefreshFaces192x4Targets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshFaces192NoTargets)->Unit(benchmark::kMillisecond);

}  // namespace RecallFacesBench
