// The main thread's cost of camera-link tracking: a desk fading 23 linked
// channels of one universe, every channel changing in every frame (about
// 1,000 level changes a second at 44 frames), in a show of 230 links: ten
// cameras of 23 settings each, the other nine on universes of their own.
// Each change goes through the DMX handler as the receive hop hands it over
// (the alias looked up in the burst's index, the row folded or written),
// and the one link on the channel is written to a live camera client, which
// queues it for its own thread.
//
// The floor, in the same run: the same changes through the same handler in
// the same show without links. The aim is 5 µs a change above the floor.
#include "orchestration/DeviceOrchestration.h"

#include "devices/video/CameraClient.h"
#include "model/CameraParams.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace CameraTrackingBench {

namespace {

constexpr int kTrackChannels = 23;
constexpr int kTrackCameras = 10;

class TrackBenchApp : public virtual DeviceOrchestration {
public:
    explicit TrackBenchApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    ~TrackBenchApp() override { endLifetime(); }
    // The views are not what is measured; a row is counted.
    void refreshRecallFaces() override {}
    void refreshAliasCategoryMarks() override {}
    void showDeviceSummary(const std::string&, const std::string&) override {}
    void refreshDeviceStateCells() override {}
    void reloadLinkSheet() override {}
    void reloadCues() override {}
    void refreshGPIOViews() override {}
    void refreshHeader() override {}
    void refreshBanner() override {}
    void log(const std::string&) override {}
    void persist() override {}
    void applySettings() override {}
    void refreshSettingsUI() override {}
    std::set<std::string> knownAliasNames() const override { return {}; }
    void addRow(const std::string&, const std::string&, const std::string& message, const std::string& triggered = {},
                const std::optional<Trigger>& = std::nullopt) override {
        written += message.size() + triggered.size();
    }
    void refreshRecall() override {}
    void markFired(const Uuid&, std::int64_t) override {}
    void showLastMessage(const std::string&, const std::string&, const std::string&) override {}
    std::size_t written = 0;
};

// Ten cameras on ten universes; with links, each camera's 23 settings on
// channels 1–23 of its own universe. Camera 0's universe is the desk's.
void trackBenchShow(TrackBenchApp& app, bool links) {
    app.enabled = true;
    const auto& params = CameraParams::all();
    std::vector<CameraLink> all;
    for (int c = 0; c < kTrackCameras; ++c) {
        const std::string name = "Cam " + std::to_string(c);
        app.doc.settings.dmxAliases.push_back(DMXAlias{.name = "Desk " + std::to_string(c), .universe = c + 1});
        CameraDef def;
        def.name = name;
        def.host = "127.0.0.1:9";
        app.cameras[name] = std::make_shared<CameraClient>(def);
        for (int ch = 1; ch <= kTrackChannels; ++ch) {
            CameraLink link;
            link.camera = name;
            link.param = params[std::size_t(ch - 1) % params.size()].id;
            link.slot = "Desk " + std::to_string(c);
            link.channel = ch;
            all.push_back(link);
        }
    }
    if (links) app.doc.settings.cameraLinks = all;
}

void trackBenchRun(benchmark::State& state, bool links) {
    QTemporaryDir home;
    platform::UserDefaults defaults(home.filePath("app.json").toStdString());
    TrackBenchApp app(defaults);
    trackBenchShow(app, links);
    const DMXSlotIndex index(app.doc.settings.dmxAliases, app.machine.slotInterfaces);
    std::int64_t frame = 0;
    for (auto _ : state) {
        // One frame of the fade: each of the 23 channels one step on.
        ++frame;
        for (int ch = 1; ch <= kTrackChannels; ++ch)
            app.handleDMX("sacn", 1, ch, (frame + ch) % 256, "", index, platform::monoNow(), std::nullopt);
        benchmark::DoNotOptimize(app.written);
        // The cameras' queues take what they were given on their own threads.
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kTrackChannels);
    state.counters["per change"] =
        benchmark::Counter(double(state.iterations() * kTrackChannels),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FloorSameChangesNoLinks(benchmark::State& state) { trackBenchRun(state, false); }

// For reading the result: the camera client's own share of a write, its
// queueing of the value, alone.
void BM_CameraClientSetsAlone(benchmark::State& state) {
    QTemporaryDir home;
    platform::UserDefaults defaults(home.filePath("app.json").toStdString());
    TrackBenchApp app(defaults);
    trackBenchShow(app, true);
    const auto& camera = app.cameras.at("Cam 0");
    const auto& links = *app.doc.settings.cameraLinks;
    std::int64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int ch = 1; ch <= kTrackChannels; ++ch)
            camera->set(*links[std::size_t(ch - 1)].parameter(), double((frame + ch) % 256));
        QCoreApplication::processEvents();
    }
    state.counters["per change"] =
        benchmark::Counter(double(state.iterations() * kTrackChannels),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_TrackTwentyThreeOfTwoHundredThirtyLinks(benchmark::State& state) { trackBenchRun(state, true); }

}  // namespace

BENCHMARK(BM_FloorSameChangesNoLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackTwentyThreeOfTwoHundredThirtyLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraClientSetsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace CameraTrackingBench

// The camera clients' queues hop to the main thread: a Qt application must
// exist.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
