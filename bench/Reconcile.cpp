// The reconcile of all eight device kinds after a settings change that left
// the show's 100 device definitions as they were (the common case: every
// edit of the settings reconciles every kind), on clients that start
// nothing. Target: 0.5 ms. Its floor: the bare walk of the same 100
// definitions, each looked up in its kind's map, which any reconcile has to
// do. Measured here (8 cores shared with other builds, optimised): 11.5 us
// against a floor of 1.2 us.
#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "orchestration/DeviceOrchestration.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace ReconcileBench {

namespace {

// The orchestration with its outward hooks stubbed, so a reconcile's time holds no logging, saving
// or redrawing. Both benchmarks use it, which gives the floor and the full reconcile the same maps
// and settings.
class ReconcileApp : public virtual DeviceOrchestration {
public:
    // The virtual base AppServices is constructed here because only the most derived class may do
    // so.
    explicit ReconcileApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    // Called in the most derived destructor, while the members of the base parts still exist.
    ~ReconcileApp() override { endLifetime(); }
    void addRow(const std::string&, const std::string&, const std::string&, const std::string&,
                const std::optional<Trigger>&) override {}
    void log(const std::string&) override {}
    void persist() override {}
    void refreshHeader() override {}
    void refreshRecall() override {}
    void refreshBanner() override {}
    std::optional<std::string> writeLink(const CameraLink&, int) override { return std::nullopt; }
    void markFired(const Uuid&, std::int64_t) override {}
    void showLastMessage(const std::string&, const std::string&, const std::string&) override {}
    void applySettings() override {}
    void refreshSettingsUI() override {}
    std::set<std::string> knownAliasNames() const override { return {}; }
    void refreshRecallFaces() override {}
    void refreshAliasCategoryMarks() override {}
    void reloadCues() override {}
    void refreshGPIOViews() override {}
    void showDeviceSummary(const std::string&, const std::string&) override {}
    void refreshDeviceStateCells() override {}
    void reloadLinkSheet() override {}
};

// This and the four types after it only pass the Inert tag on to their client's constructor, so
// that the factories below can build them with make_shared. HELO, GPIO and camera clients are made
// directly from their own classes.
struct BenchHub : VideohubClient {
    explicit BenchHub(std::string name) : VideohubClient(std::move(name), Inert{}) {}
};
struct BenchDeck : HyperDeckClient {
    BenchDeck(std::string name, std::string host) : HyperDeckClient(std::move(name), std::move(host), Inert{}) {}
};
struct BenchGalaxy : GalaxyClient {
    explicit BenchGalaxy(GalaxyDevice def) : GalaxyClient(std::move(def), Inert{}) {}
};
struct BenchPTZ : PTZClient {
    BenchPTZ(std::string name, std::string host) : PTZClient(std::move(name), std::move(host), Inert{}) {}
};
struct BenchEos : EosClient {
    BenchEos(std::string name, std::string host) : EosClient(std::move(name), std::move(host), Inert{}) {}
};

// Clients that start nothing; the steering calls do nothing.
void useBenchClients(DeviceFactories& f) {
    // The callbacks are accepted and dropped, so no client made here can report back into the app.
    // The factories have to be in place before the first reconcile, which is when clients are
    // asked for.
    f.videohub = [](const std::string& name, DeviceFactories::HubCallbacks) {
        return std::make_shared<BenchHub>(name);
    };
    f.configureHub = [](VideohubClient&, const std::string&, bool) {};
    f.hyperdeck = [](const HyperDeckDef& d, DeviceFactories::Callbacks) {
        return std::make_shared<BenchDeck>(d.name, d.host);
    };
    f.galaxy = [](const GalaxyDevice& d, DeviceFactories::GalaxyCallbacks) { return std::make_shared<BenchGalaxy>(d); };
    f.ptz = [](const PTZDef& d, DeviceFactories::Callbacks) { return std::make_shared<BenchPTZ>(d.name, d.host); };
    f.helo = [](const HeloDef& d, const HeloClient::Timing&, HeloClient::Password, HeloClient::Callbacks) {
        return std::make_shared<HeloClient>(d.name, d.host);
    };
    f.eos = [](const EosDef& d, EosClient::Callbacks) { return std::make_shared<BenchEos>(d.name, d.host); };
    f.gpio = [](const GPIOBoxDef& d, const ModbusClient::Options&, ModbusClient::Callbacks) {
        return std::make_shared<ModbusClient>(d.name, d.host);
    };
    f.setDebounce = [](ModbusClient&, const std::vector<double>&) {};
    f.camera = [](const CameraDef& d, DeviceFactories::Callbacks) {
        return std::make_shared<CameraClient>(d.name, d.host);
    };
    f.declare = [](CameraClient&, std::set<std::string>) {};
}

// Works for any definition type with a name and a host that can be assigned from strings. Names
// are unique within a kind, which matters because the maps are looked up by name.
template <class Def>
std::vector<Def> benchDefs(const std::string& prefix, int n) {
    std::vector<Def> out;
    for (int i = 0; i < n; ++i) {
        Def d;
        d.name = prefix + " " + std::to_string(i + 1);
        d.host = "127.0.0." + std::to_string(i + 2);
        out.push_back(d);
    }
    return out;
}

// 100 definitions: 15 hubs, 15 decks, 10 GALAXY, 15 PTZ, 10 HELO, 10 Eos,
// 10 GPIO boxes and 15 cameras, with a camera link on each camera.
void defineHundred(Settings& s) {
    s.videohubs = benchDefs<VideohubDef>("Hub", 15);
    s.hyperdecks = benchDefs<HyperDeckDef>("Deck", 15);
    s.galaxies = benchDefs<GalaxyDevice>("Galaxy", 10);
    s.ptzCameras = benchDefs<PTZDef>("PTZ", 15);
    s.helos = benchDefs<HeloDef>("HELO", 10);
    s.eosConsoles = benchDefs<EosDef>("Eos", 10);
    s.gpioBoxes = benchDefs<GPIOBoxDef>("Box", 10);
    s.cameras = benchDefs<CameraDef>("Camera", 15);
    // The optional needs a value before push_back can go through it; an empty vector gives it one.
    s.cameraLinks = std::vector<CameraLink>{};
    // Dereferencing is valid here because cameras was assigned just above. Each link takes its
    // camera's name, so it refers to a defined camera.
    for (const auto& c : *s.cameras) {
        CameraLink l;
        l.camera = c.name;
        l.param = "gain";
        l.slot = "Desk";
        s.cameraLinks->push_back(l);
    }
}

void BM_ReconcileHundredUnchanged(benchmark::State& state) {
    QTemporaryDir home;
    platform::UserDefaults defaults(home.filePath("app.json").toStdString());
    ReconcileApp app(defaults);
    useBenchClients(app.deviceFactories);
    defineHundred(app.doc.settings);
    // One lambda serves both the warm-up and the timed loop, so the two cannot drift apart. A new
    // device kind has to be added here, in defineHundred and in the floor benchmark to keep the
    // comparison fair.
    const auto reconcileAll = [&] {
        app.reconcileVideohubs();
        app.reconcileHyperDecks();
        app.reconcileGalaxies();
        app.reconcilePTZ();
        app.reconcileHELO();
        app.reconcileEos();
        app.reconcileGPIO();
        app.reconcileCameras();
    };
    // The untimed first pass meets empty maps and does the creating; the passes in the loop then
    // see the same definitions again, which is the unchanged case being measured.
    reconcileAll();
    for (auto _ : state) reconcileAll();
}

// Does one map lookup and one host check for each definition. The optional is dereferenced without
// a check, so defineHundred must have run first.
template <class Def, class Map>
std::size_t walkKind(const std::optional<std::vector<Def>>& defs, const Map& map) {
    std::size_t found = 0;
    for (const auto& d : *defs) {
        const auto it = map.find(d.name);
        // The conditional covers the whole && expression, so a definition adds 1 only if its name
        // is in the map and its host is not empty; 15 hubs that pass both give 15.
        found += it != map.end() && !d.host.empty() ? 1 : 0;
    }
    return found;
}

// Reconciles each kind once, untimed, so the lookups run against the maps the orchestration itself
// filled and not against empty ones. The loop then only reads, leaving settings and clients as
// they are.
void BM_FloorWalkHundredDefinitions(benchmark::State& state) {
    QTemporaryDir home;
    platform::UserDefaults defaults(home.filePath("app.json").toStdString());
    ReconcileApp app(defaults);
    useBenchClients(app.deviceFactories);
    // A reference, so the definitions written next are the ones the reconciles read.
    auto& s = app.doc.settings;
    defineHundred(s);
    app.reconcileVideohubs();
    app.reconcileHyperDecks();
    app.reconcileGalaxies();
    app.reconcilePTZ();
    app.reconcileHELO();
    app.reconcileEos();
    app.reconcileGPIO();
    app.reconcileCameras();
    for (auto _ : state) {
        std::size_t n = walkKind(s.videohubs, app.videohubs) + walkKind(s.hyperdecks, app.hyperdecks) +
                        walkKind(s.galaxies, app.galaxies) + walkKind(s.ptzCameras, app.ptzCameras) +
                        walkKind(s.helos, app.helos) + walkKind(s.eosConsoles, app.eosConsoles) +
                        walkKind(s.gpioBoxes, app.gpioBoxes) + walkKind(s.cameras, app.cameras);
        // Without a use of the sum, the optimiser could drop the walks and the floor would read as
        // nearly zero.
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

// Both report in microseconds, so the floor and the reconcile can be compared line by line.
BENCHMARK(BM_FloorWalkHundredDefinitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReconcileHundredUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace ReconcileBench

// The application's parts need Qt's application object, as in the program.
int main(int argc, char** argv) {
    // Built before any benchmark runs, since each one constructs its own ReconcileApp inside.
    QCoreApplication app(argc, argv);
    // Takes the benchmark library's own flags, such as a filter, out of the arguments; it has to
    // precede the run for them to count.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
