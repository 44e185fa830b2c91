// What the device clients report, brought to the main thread: each callback
// hops to the main queue once per call and does nothing when the
// application is gone by then. Route changes and Eos cues take their time
// on the client's thread before the hop, and GPIO inputs bring the
// client's own time of the reading, so a busy main thread does not move
// the time the matcher judges them at.
#include "orchestration/DeviceOrchestration.h"

#include "net/SettlingHold.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <utility>

namespace {

// One hop to the main queue, made on the main thread when the callbacks are
// made: the client's thread only copies it, never asks the application for
// its lifetime.
struct MainHop {
    std::weak_ptr<void> alive;
    void operator()(std::function<void()> body) const {
        platform::DispatchQueue::main()->async([alive = alive, body = std::move(body)] {
            if (alive.expired()) return;
            body();
        });
    }
};

}  // namespace

DeviceOrchestration::EventLine DeviceOrchestration::deviceEvent(const std::string& source, const std::string& proto,
                                                                const std::map<std::string, std::string>& kindMap) {
    auto hold = std::make_shared<SettlingHold>();
    std::erase_if(settlingHolds, [](const std::weak_ptr<SettlingHold>& h) { return h.expired(); });
    settlingHolds.push_back(hold);
    const std::weak_ptr<void> alive = lifetime();
    hold->say = [this, alive, source, proto, kindMap](const std::string& kind, const std::string& text) {
        if (alive.expired()) return;
        std::string word = proto;
        if (kind.rfind("fault", 0) == 0) {
            word = "FAULT";
        } else if (const auto it = kindMap.find(kind); it != kindMap.end()) {
            word = it->second;
        }
        addRow(source, word, text);
    };
    const MainHop hop{alive};
    return [this, hop, hold](const std::string& kind, const std::string& text) {
        hop([this, hold, kind, text] {
            // A later failure of an outage already on the Monitor: the
            // session log keeps it, the Monitor keeps its one row.
            if (kind == "fault-log") return log(text);
            const bool settling = SettlingHold::settling(launchedAt, platform::monoNow());
            for (const auto& line : hold->pass(kind, text, settling))
                if (hold->say) hold->say(line.kind, line.message);
        });
    };
}

void DeviceOrchestration::closeSettlingWindow() {
    if (SettlingHold::settling(launchedAt, platform::monoNow())) return;
    std::erase_if(settlingHolds, [](const std::weak_ptr<SettlingHold>& h) { return h.expired(); });
    // A copy: a row written here may reach code that makes another hold.
    const auto holds = settlingHolds;
    for (const auto& weak : holds) {
        const auto hold = weak.lock();
        if (!hold) continue;
        if (const auto text = hold->close(); text && hold->say) hold->say("fault-timing", *text);
    }
}

void DeviceOrchestration::gpioBaseline(const std::string& box, const std::vector<bool>& inputs) {
    for (std::size_t i = 0; i < inputs.size(); ++i)
        router.prime(InEvent(inevent::Gpio{std::int64_t(i) + 1, bool(inputs[i]), box}));
    // Applied once per run: the apply records the box only when it acted
    // (ENABLED, and the show applies its state), so a box first read while
    // DISABLED is tried again at its next first read.
    if (!appliedStateBoxes.contains(box)) applyCurrentGPIOState("first read of " + box, box);
}

DeviceFactories::HubCallbacks DeviceOrchestration::hubCallbacks(const std::string& name) {
    const MainHop hop{lifetime()};
    DeviceFactories::HubCallbacks cb;
    cb.onLog = [this, hop](const std::string& line) { hop([this, line] { log(line); }); };
    cb.onEvent = [this, hop, name](const std::string& kind, const std::string& text) {
        hop([this, name, kind, text] {
            addRow(name, kind == "fault" ? "FAULT" : kind == "vh" ? "VH" : "system", text);
        });
    };
    cb.onRouteChange = [this, hop, name](std::int64_t output, std::int64_t input, bool external) {
        const auto at = platform::monoNow();
        hop([this, name, output, input, external, at] {
            handling(at, [&] { handleVideohubRoute(name, output, input, external); });
        });
    };
    cb.onState = [this, hop] { hop([this] { refreshDeviceStatus(); }); };
    return cb;
}

DeviceFactories::Callbacks DeviceOrchestration::deckCallbacks(const std::string& name) {
    const MainHop hop{lifetime()};
    DeviceFactories::Callbacks cb;
    cb.onEvent = [this, hop, name](const std::string& kind, const std::string& text) {
        hop([this, name, kind, text] {
            if (kind == "fault-log") return log(text);
            addRow(name, kind == "fault" ? "FAULT" : "HDK", text);
        });
    };
    cb.onState = [this, hop] { hop([this] { refreshDeviceStatus(); }); };
    return cb;
}

DeviceFactories::GalaxyCallbacks DeviceOrchestration::galaxyCallbacks() {
    const MainHop hop{lifetime()};
    DeviceFactories::GalaxyCallbacks cb;
    cb.onLog = [this, hop](const std::string& line) { hop([this, line] { log(line); }); };
    cb.onEvent = deviceEvent("galaxy", "system", {{"gal", "GAL"}});
    cb.onState = [this, hop] { hop([this] { refreshDeviceStatus(); }); };
    return cb;
}

DeviceFactories::Callbacks DeviceOrchestration::ptzCallbacks() {
    const MainHop hop{lifetime()};
    DeviceFactories::Callbacks cb;
    cb.onEvent = deviceEvent("ptz", "PTZ");
    cb.onState = [this, hop] { hop([this] { refreshDeviceStatus(); }); };
    return cb;
}

HeloClient::Callbacks DeviceOrchestration::heloCallbacks() {
    const MainHop hop{lifetime()};
    HeloClient::Callbacks cb;
    cb.onEvent = deviceEvent("helo", "HELO");
    cb.onState = [this, hop] { hop([this] { refreshDeviceStatus(); }); };
    return cb;
}

EosClient::Callbacks DeviceOrchestration::eosCallbacks(const std::string& name) {
    const MainHop hop{lifetime()};
    EosClient::Callbacks cb;
    cb.onEvent = deviceEvent("eos", "EOS");
    cb.onState = [this, hop] { hop([this] { refreshDeviceStatus(); }); };
    cb.onCue = [this, hop, name](const EosCue::Event& event) {
        const auto at = platform::monoNow();
        hop([this, name, event, at] { handling(at, [&] { handleEosCue(event, name, {}); }); });
    };
    return cb;
}

ModbusClient::Callbacks DeviceOrchestration::gpioCallbacks(const std::string& name) {
    const MainHop hop{lifetime()};
    ModbusClient::Callbacks cb;
    cb.onEvent = deviceEvent("gpio", "GPIO", {{"modbus", "GPIO"}});
    cb.onState = [this, hop] { hop([this] { refreshDeviceStatus(); }); };
    cb.onInput = [this, hop, name](int index, bool closed, platform::MonoTime at) {
        hop([this, name, index, closed, at] {
            handling(at, [&] { handleGPIOInput(name, std::int64_t(index) + 1, closed); });
        });
    };
    cb.onBaseline = [this, hop, name](const std::vector<bool>& inputs) {
        hop([this, name, inputs] { gpioBaseline(name, inputs); });
    };
    return cb;
}

DeviceFactories::Callbacks DeviceOrchestration::cameraCallbacks(const std::string& name) {
    const MainHop hop{lifetime()};
    DeviceFactories::Callbacks cb;
    cb.onEvent = deviceEvent("camera", "system");
    cb.onState = [this, hop, name] {
        hop([this, name] {
            reloadCues();
            cameraCameBack(name);
            refreshDeviceStatus();
        });
    };
    return cb;
}
