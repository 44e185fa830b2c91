// The device status pass, as the one-second tick runs it, over a large show:
// 50 device clients of five kinds whose snapshots are copied under their own
// locks as the live ones publish them, and 100 aliases (DMX, MIDI, OSC).
// Beside it, the floor: the snapshot copies alone that any pass must take,
// and the alias names read once. The aim is 1 ms a pass.
#include "orchestration/DeviceOrchestration.h"

#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <mutex>

namespace DeviceStatusBench {

namespace {

// Supplies the overrides that make the real DeviceOrchestration usable without a window. They do
// nothing or return empty values, so a timed pass pays for its own work and not for drawing.
class StatusBenchApp : public virtual DeviceOrchestration {
public:
    // AppServices is a virtual base, so this most derived class has to construct it itself. The
    // benchmarks declare the defaults before the app, so they outlive it.
    explicit StatusBenchApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    // Runs in this destructor, while the overrides above still apply; once it is over, a virtual
    // call would reach the base's version.
    ~StatusBenchApp() override { endLifetime(); }
    // The views are not what is measured.
    void refreshRecallFaces() override {}
    void refreshAliasCategoryMarks() override {}
    // Keeps the length of the two strings in place of showing them, which gives the benchmark a
    // value that depends on the finished text. Each call overwrites the last.
    void showDeviceSummary(const std::string& text, const std::string& tip) override {
        shown = text.size() + tip.size();
    }
    void refreshDeviceStateCells() override {}
    void reloadLinkSheet() override {}
    void reloadCues() override {}
    void refreshGPIOViews() override {}
    void refreshHeader() override {}
    void refreshBanner() override {}
    void log(const std::string&) override {}
    void persist() override {}
    std::optional<std::string> writeLink(const CameraLink&, int) override { return std::nullopt; }
    void applySettings() override {}
    void refreshSettingsUI() override {}
    std::set<std::string> knownAliasNames() const override { return {}; }
    void addRow(const std::string&, const std::string&, const std::string&, const std::string& = {},
                const std::optional<Trigger>& = std::nullopt) override {}
    void refreshRecall() override {}
    void markFired(const Uuid&, std::int64_t) override {}
    void showLastMessage(const std::string&, const std::string&, const std::string&) override {}
    std::size_t shown = 0;
};

// Clients that publish a snapshot under a lock of their own, as live ones.
template <class Client>
struct StatusBenchClient : Client {
    using Snapshot = typename Client::Snapshot;
    // The snapshot comes first and everything after it goes to the client's own constructor, so
    // one template fits clients with different constructor arguments.
    template <class... Args>
    explicit StatusBenchClient(Snapshot s, Args&&... args) : Client(std::forward<Args>(args)...), snap(std::move(s)) {}
    // The returned copy is made before the guard is released, so its cost falls inside the lock.
    Snapshot snapshot() const override {
        std::lock_guard l(m);
        return snap;
    }
    // Mutable because snapshot() is const and still has to lock it.
    mutable std::mutex m;
    Snapshot snap;
};
// Gives its snapshot to the client's publish() and leaves snapshot() as VideohubClient has it,
// unlike the clients built on StatusBenchClient.
struct StatusBenchHub : VideohubClient {
    StatusBenchHub(std::string name, int i) : VideohubClient(std::move(name), Inert{}) {
        Snapshot s;
        // With i from 0 to 9, hubs 0 and 5 are failed and the other eight connected, so a pass
        // meets both states.
        s.state = i % 5 == 0 ? State::failed : State::connected;
        s.deviceName = "Smart Videohub 12G 40x40";
        s.inputs = s.outputs = 40;
        // Output 0 takes input 0, and so on up to 39: forty routes that each copy of the snapshot
        // carries.
        for (std::int64_t o = 0; o < 40; ++o) s.routing[o] = o;
        publish(s);
    }
};
struct StatusBenchDeck : StatusBenchClient<HyperDeckClient> {
    StatusBenchDeck(std::string name, Snapshot s)
        : StatusBenchClient(std::move(s), std::move(name), "127.0.0.1", Inert{}) {}
};
// Sets no snapshot, so a reader gets whatever PTZClient starts with and must allow for unset
// values.
struct StatusBenchPTZ : PTZClient {
    explicit StatusBenchPTZ(std::string name) : PTZClient(std::move(name), "127.0.0.1", Inert{}) {}
};

// Fills an empty app; both benchmarks call it, so the pass and its floor are measured over the
// same show.
void statusBenchShow(StatusBenchApp& app) {
    std::vector<VideohubDef> hubs;
    // Ten rounds, each adding one client of each kind: 10 × 5 = 50. The number in the name is also
    // the map key's, so keys stay unique.
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        hubs.push_back(VideohubDef{.name = "Hub " + n, .host = "127.0.0.1"});
        app.videohubs["Hub " + n] = std::make_shared<StatusBenchHub>("Hub " + n, i);

        HyperDeckClient::Snapshot deck;
        deck.state = HyperDeckClient::State::connected;
        deck.transport = "record";
        deck.timecode = "01:02:03:04";
        deck.recordingTime = 5400;
        app.hyperdecks["Deck " + n] = std::make_shared<StatusBenchDeck>("Deck " + n, deck);
        app.ptzCameras["PTZ " + n] = std::make_shared<StatusBenchPTZ>("PTZ " + n);

        HeloClient::Snapshot helo;
        helo.state = HeloClient::Snapshot::State::connected;
        app.helos["HELO " + n] = std::make_shared<StatusBenchClient<HeloClient>>(helo, "HELO " + n, "127.0.0.1");

        ModbusClient::Snapshot box;
        box.state = ModbusClient::Snapshot::State::connected;
        // All eight inputs are on for even boxes and off for odd ones. The value must be set, as
        // the floor dereferences it without a check.
        box.inputs = std::vector<bool>(8, i % 2 == 0);
        box.relays = std::vector<bool>(8, false);
        app.gpioBoxes["Box " + n] = std::make_shared<StatusBenchClient<ModbusClient>>(box, "Box " + n, "127.0.0.1");
    }
    // Only the hubs get definitions in the document; the other four kinds exist just as clients in
    // the app's maps.
    app.doc.settings.videohubs = hubs;
    // Names count down while universes count up: the first is "universe 39" on universe 1, the
    // last "universe 0" on universe 40. The list is therefore not in name order.
    for (int i = 0; i < 40; ++i)
        app.doc.settings.dmxAliases.push_back(
            DMXAlias{.name = "universe " + std::to_string(39 - i), .universe = i + 1});
    // Thirty of each kind, which with the forty above makes 100. MIDI names run down from 29, OSC
    // names up from 0.
    for (int i = 0; i < 30; ++i) {
        app.doc.settings.midiAliases.push_back(MIDIAlias{.name = "midi " + std::to_string(29 - i)});
        app.doc.settings.oscDestinations.push_back(
            OSCDestination{.name = "osc " + std::to_string(i), .host = "127.0.0.1", .port = 53000});
    }
    // One MIDI alias of the thirty has a binding on this machine; the other 29 have none.
    app.machine.midiBindings["midi 3"] = MIDIBinding{.outPort = "IAC Bus 1"};
}

// The show is built once, outside the timed loop, and the same app serves every iteration, so
// anything a pass leaves in it is there for the next.
void BM_StatusPassFiftyClientsHundredAliases(benchmark::State& state) {
    // Declared first and so destroyed last: the directory is removed after the app and the
    // defaults that use it are gone.
    QTemporaryDir home;
    platform::UserDefaults defaults(home.filePath("app.json").toStdString());
    StatusBenchApp app(defaults);
    statusBenchShow(app);
    for (auto _ : state) {
        app.refreshDeviceStatus();
        benchmark::DoNotOptimize(app.shown);
    }
}

// The floor: each client's snapshot copied once and each alias's name read.
void BM_FloorSnapshotCopiesAndNames(benchmark::State& state) {
    QTemporaryDir home;
    platform::UserDefaults defaults(home.filePath("app.json").toStdString());
    StatusBenchApp app(defaults);
    statusBenchShow(app);
    for (auto _ : state) {
        // Each copy adds something to this sum, which DoNotOptimize then uses, so the compiler
        // cannot drop the reads.
        std::size_t bytes = 0;
        for (const auto& [n, c] : app.videohubs) bytes += c->snapshot().deviceName.size();
        for (const auto& [n, c] : app.hyperdecks) bytes += c->snapshot().transport.size();
        // The pan may be unset, and then counts as 0; the whole snapshot is copied either way.
        for (const auto& [n, c] : app.ptzCameras) bytes += c->snapshot().pan.value_or(0);
        for (const auto& [n, c] : app.helos) bytes += c->snapshot().faults.size();
        for (const auto& [n, c] : app.gpioBoxes) bytes += c->snapshot().inputs->size();
        for (const auto& a : app.doc.settings.dmxAliases) bytes += a.name.size();
        for (const auto& a : app.doc.settings.midiAliases) bytes += a.name.size();
        for (const auto& a : app.doc.settings.oscDestinations) bytes += a.name.size();
        benchmark::DoNotOptimize(bytes);
    }
}

}  // namespace

// Registered first, so the floor is printed above the pass. In microseconds, the 1 ms aim reads as
// 1000.
BENCHMARK(BM_FloorSnapshotCopiesAndNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatusPassFiftyClientsHundredAliases)->Unit(benchmark::kMicrosecond);

}  // namespace DeviceStatusBench

// The part's queues hop to the main thread: a Qt application must exist.
int main(int argc, char** argv) {
    // Constructed before any benchmark runs and alive until main returns.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
