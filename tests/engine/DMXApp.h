#pragma once
// The DMX input part on its own, with a small stand-in for the rest of the
// application: rows and camera-link writes are kept in lists, cue flashes
// and banner refreshes counted. The current-state applies are the part's
// own, so they are not answered here. Also: a camera that records what it
// is set to, a GPIO box whose read is set by the test, and the frames the
// receiver would make from a console's packets.
#include "devices/show/ModbusClient.h"
#include "devices/video/CameraClient.h"
#include "engine/DMXInput.h"
#include "model/CueEntry.h"
#include "model/Trigger.h"
#include "platform/UserDefaults.h"
#include "support/StandInServices.h"
#include "support/TestSupport.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dmxin {

// One monitor row as the tests compare it: source, protocol, message.
using Row = std::tuple<std::string, std::string, std::string>;

class DMXApp : public virtual DMXInput, public virtual StandInServices {
public:
    explicit DMXApp(platform::UserDefaults& defaults) : AppServices(defaults) {
        // No DMX a test sets leaves this machine: no sACN at all, and no
        // ArtPoll on the default route.
        dmxTx.configure({}, 100, {""}, {""}, false, false, false, std::nullopt);
        router.debounceDefaultMs = 0;
    }
    ~DMXApp() override { endLifetime(); }

    std::vector<Row> rows;
    std::vector<std::string> triggeredColumns;
    std::map<Uuid, int> fired;  // entry → times flashed
    // Every camera-link write as "camera param level"; cameras named in
    // `unwritten` answer that nothing was written.
    std::vector<std::string> linkWrites;
    std::set<std::string> unwritten;

    void addRow(const std::string& source, const std::string& proto, const std::string& message,
                const std::string& triggered = {}, const std::optional<Trigger>& = std::nullopt) override {
        rows.emplace_back(source, proto, message);
        triggeredColumns.push_back(triggered);
    }
    void refreshRecall() override {}
    std::optional<std::string> writeLink(const CameraLink& link, int level) override {
        linkWrites.push_back(link.camera + " " + link.param + " " + std::to_string(level));
        if (unwritten.count(link.camera)) return std::nullopt;
        return link.camera + " " + link.param + " \u2192 " + std::to_string(level);
    }
    // The last-message pane's labels and the fires, as they came.
    std::vector<std::string> paneAndFires;
    void markFired(const Uuid& id, std::int64_t) override {
        ++fired[id];
        paneAndFires.push_back("fired");
    }
    void showLastMessage(const std::string&, const std::string&, const std::string& label) override {
        paneAndFires.push_back("pane " + label);
    }
    // No device client here: nothing is ever held.
    void closeSettlingWindow() override {}

    // The rows whose message starts with the prefix.
    std::vector<Row> rowsStarting(const std::string& prefix) const {
        std::vector<Row> out;
        for (const auto& r : rows)
            if (std::get<2>(r).rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }
    int timesFired(const CueEntry& e) const {
        auto it = fired.find(e.id);
        return it == fired.end() ? 0 : it->second;
    }
};

// A camera that only records the settings it is given.
struct RecordingCamera : CameraClient {
    explicit RecordingCamera(std::string name)
        : CameraClient(std::move(name), testsupport::requireLocal("127.0.0.4")) {}
    void set(const CameraParam& param, double value) override {
        std::lock_guard l(m);
        heard.push_back(param.id + "=" + param.text(value));
    }
    std::vector<std::string> all() const {
        std::lock_guard l(m);
        return heard;
    }
    mutable std::mutex m;
    std::vector<std::string> heard;
};

// A GPIO box whose last read the test sets.
struct ReadBox : ModbusClient {
    explicit ReadBox(std::string name) : ModbusClient(std::move(name), testsupport::requireLocal("127.0.0.3")) {}
    Snapshot snapshot() const override {
        std::lock_guard l(m);
        return snap;
    }
    void read(Snapshot::State state, std::optional<std::vector<bool>> inputs) {
        std::lock_guard l(m);
        snap.state = state;
        snap.inputs = std::move(inputs);
    }
    mutable std::mutex m;
    Snapshot snap;
};

inline CueEntry cue(std::string name, Trigger t, bool withExit = false) {
    CueEntry e;
    e.name = std::move(name);
    e.trigger = std::move(t);
    // The lists only have to exist: WHEN UNMET needs exit actions.
    if (withExit) e.exitActions = {Action(action::LogMessage{"left"})};
    return e;
}

inline CameraLink link(std::string camera, std::string param, std::string slot, std::int64_t channel,
                       std::optional<double> onLost = std::nullopt) {
    CameraLink l;
    l.camera = std::move(camera);
    l.param = std::move(param);
    l.slot = std::move(slot);
    l.channel = channel;
    l.onLost = onLost;
    return l;
}

struct Rig {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    std::unique_ptr<DMXApp> app = std::make_unique<DMXApp>(defaults);

    // Lets the main queue run everything queued so far.
    void settle() {
        bool done = false;
        platform::DispatchQueue::main()->async([&] { done = true; });
        testsupport::waitUntil([&] { return done; });
    }

    // A frame of a universe on an interface, as the receiver keeps it after
    // a console's packet `age` ago; channels not given are at 0.
    void frame(const std::string& net, int universe, const std::string& iface, const std::map<int, int>& levels,
               std::chrono::milliseconds age = std::chrono::milliseconds(0)) {
        DMXReceiver::Levels l{};
        for (const auto& [channel, value] : levels)
            l[static_cast<std::size_t>(channel - 1)] = static_cast<std::uint8_t>(value);
        app->dmxRx.baseline(net, universe, l, iface, {platform::monoNow() - age, platform::wallNow()});
    }
};

inline NetInterface iface(const std::string& name) { return NetInterface{name, name, "", ""}; }

}  // namespace dmxin
