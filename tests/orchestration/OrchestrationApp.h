#pragma once
// The device orchestration part on its own, with a small stand-in for the
// rest of the application: rows kept in a list, the views above counted.
// Its clients come from fake factories that start nothing and remember
// what they were asked and the callbacks each client was given, so a test
// can call them as a client would; a test that talks to real peers puts
// live makers back for the kinds it needs.
#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "model/CueEntry.h"
#include "model/Trigger.h"
#include "orchestration/DeviceOrchestration.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "support/StandInServices.h"
#include "support/TestSupport.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orch {

// One monitor row as the tests compare it: source, protocol, message.
using Row = std::tuple<std::string, std::string, std::string>;

// Clients that start nothing: no queue, no socket.
struct FakeHub : VideohubClient {
    explicit FakeHub(std::string name) : VideohubClient(std::move(name), Inert{}) {}
};
struct FakeDeck : HyperDeckClient {
    FakeDeck(std::string name, std::string host) : HyperDeckClient(std::move(name), std::move(host), Inert{}) {}
};
struct FakeGalaxy : GalaxyClient {
    explicit FakeGalaxy(GalaxyDevice def) : GalaxyClient(std::move(def), Inert{}) {}
};
struct FakePTZ : PTZClient {
    FakePTZ(std::string name, std::string host) : PTZClient(std::move(name), std::move(host), Inert{}) {}
};
struct FakeEos : EosClient {
    FakeEos(std::string name, std::string host) : EosClient(std::move(name), std::move(host), Inert{}) {}
};
// A box whose read the test sets.
struct FakeBox : ModbusClient {
    FakeBox(std::string name, std::string host) : ModbusClient(std::move(name), std::move(host)) {}
    Snapshot snapshot() const override {
        std::lock_guard l(m);
        return snap;
    }
    void read(std::vector<bool> inputs) {
        std::lock_guard l(m);
        snap.state = Snapshot::State::connected;
        snap.inputs = std::move(inputs);
    }
    mutable std::mutex m;
    Snapshot snap;
};

class OrchestrationApp : public virtual DeviceOrchestration, public virtual StandInServices {
public:
    explicit OrchestrationApp(platform::UserDefaults& defaults) : AppServices(defaults) {
        // No DMX leaves this machine from these tests.
        dmxTx.configure({}, 100, {""}, {""}, false, false, false, std::nullopt);
        router.debounceDefaultMs = 0;
        useFakes();
    }
    ~OrchestrationApp() override { endLifetime(); }

    std::vector<Row> rows;
    // The calls of the views above, in order: "status", "cues", "gpio views".
    std::vector<std::string> viewCalls;

    void addRow(const std::string& source, const std::string& proto, const std::string& message,
                const std::string& = {}, const std::optional<Trigger>& = std::nullopt) override {
        rows.emplace_back(source, proto, message);
    }
    void refreshRecall() override {}
    void markFired(const Uuid& id, std::int64_t) override { ++fired[id]; }
    void showLastMessage(const std::string&, const std::string&, const std::string&) override {}
    void refreshRecallFaces() override {}
    void refreshAliasCategoryMarks() override {}
    void reloadCues() override { viewCalls.push_back("cues"); }
    void refreshGPIOViews() override { viewCalls.push_back("gpio views"); }
    void showDeviceSummary(const std::string&, const std::string&) override {}
    void refreshDeviceStateCells() override {}
    void reloadLinkSheet() override {}
    void refreshDeviceStatus() override {
        viewCalls.push_back("status");
        DeviceOrchestration::refreshDeviceStatus();
    }

    std::map<Uuid, int> fired;
    int timesFired(const CueEntry& e) const {
        const auto it = fired.find(e.id);
        return it == fired.end() ? 0 : it->second;
    }

    // What the fake factories were asked, in order: "make <kind> <name>
    // <host>", "configure <name> <host> on|off", "debounce <name> 20,30",
    // "declare <name> a,b".
    std::vector<std::string> asked;
    // The callbacks each client was made with, by name (the latest).
    std::map<std::string, DeviceFactories::HubCallbacks> hubCallbacks;
    std::map<std::string, DeviceFactories::Callbacks> deckCallbacks, ptzCallbacks, cameraCallbacks;
    std::map<std::string, DeviceFactories::GalaxyCallbacks> galaxyCallbacks;
    std::map<std::string, HeloClient::Callbacks> heloCallbacks;
    std::map<std::string, HeloClient::Password> heloPasswords;
    std::map<std::string, EosClient::Callbacks> eosCallbacks;
    std::map<std::string, ModbusClient::Callbacks> gpioCallbacks;
    std::map<std::string, ModbusClient::Options> gpioOptions;
    // Hosts the fake gate refuses with virtual networks off.
    std::set<std::string> virtualHosts;

    // The asks that start with the prefix.
    std::vector<std::string> askedStarting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& a : asked)
            if (a.rfind(prefix, 0) == 0) out.push_back(a);
        return out;
    }

    void useFakes() {
        DeviceFactories& f = deviceFactories;
        f.videohub = [this](const std::string& name, DeviceFactories::HubCallbacks cb) {
            asked.push_back("make videohub " + name);
            hubCallbacks[name] = std::move(cb);
            return std::make_shared<FakeHub>(name);
        };
        f.configureHub = [this](VideohubClient& hub, const std::string& host, bool enabled) {
            asked.push_back("configure " + hub.name + " " + host + (enabled ? " on" : " off"));
        };
        f.hyperdeck = [this](const HyperDeckDef& def, DeviceFactories::Callbacks cb) {
            asked.push_back("make hyperdeck " + def.name + " " + def.host);
            deckCallbacks[def.name] = std::move(cb);
            return std::make_shared<FakeDeck>(def.name, def.host);
        };
        f.galaxy = [this](const GalaxyDevice& def, DeviceFactories::GalaxyCallbacks cb) {
            asked.push_back("make galaxy " + def.name + " " + def.host + ":" + std::to_string(def.port));
            galaxyCallbacks[def.name] = std::move(cb);
            return std::make_shared<FakeGalaxy>(def);
        };
        f.ptz = [this](const PTZDef& def, DeviceFactories::Callbacks cb) {
            asked.push_back("make ptz " + def.name + " " + def.host);
            ptzCallbacks[def.name] = std::move(cb);
            return std::make_shared<FakePTZ>(def.name, def.host);
        };
        f.helo = [this](const HeloDef& def, const HeloClient::Timing& timing, HeloClient::Password password,
                        HeloClient::Callbacks cb) {
            asked.push_back("make helo " + def.name + " " + def.host + " poll " + num(timing.pollInterval) +
                            " timeout " + num(timing.requestTimeout) + " retry " + num(timing.retryFloor));
            heloCallbacks[def.name] = std::move(cb);
            heloPasswords[def.name] = std::move(password);
            return std::make_shared<HeloClient>(def.name, def.host);
        };
        f.eos = [this](const EosDef& def, EosClient::Callbacks cb) {
            asked.push_back("make eos " + def.name + " " + def.host);
            eosCallbacks[def.name] = std::move(cb);
            return std::make_shared<FakeEos>(def.name, def.host);
        };
        f.gpio = [this](const GPIOBoxDef& def, const ModbusClient::Options& options, ModbusClient::Callbacks cb) {
            asked.push_back("make gpio " + def.name + " " + def.host);
            gpioCallbacks[def.name] = std::move(cb);
            gpioOptions[def.name] = options;
            return std::make_shared<FakeBox>(def.name, def.host);
        };
        f.setDebounce = [this](ModbusClient& box, const std::vector<double>& ms) {
            std::string text;
            for (const double d : ms) text += (text.empty() ? "" : ",") + num(d);
            asked.push_back("debounce " + box.name + " " + text);
        };
        f.camera = [this](const CameraDef& def, DeviceFactories::Callbacks cb) {
            asked.push_back("make camera " + def.name + " " + def.host);
            cameraCallbacks[def.name] = std::move(cb);
            return std::make_shared<CameraClient>(def.name, def.host);
        };
        f.declare = [this](CameraClient& camera, std::set<std::string> endpoints) {
            std::string text;
            for (const auto& e : endpoints) text += (text.empty() ? "" : ",") + e;
            asked.push_back("declare " + camera.name + " " + text);
        };
        f.virtualRefusal = [this](const std::string& host) -> std::optional<std::string> {
            if (virtualHosts.contains(host)) return "reached through a virtual network";
            return std::nullopt;
        };
    }

    // Every kind, in the order the settings apply them.
    void reconcileAll() {
        reconcileVideohubs();
        reconcileHyperDecks();
        reconcileGalaxies();
        reconcilePTZ();
        reconcileHELO();
        reconcileEos();
        reconcileGPIO();
        reconcileCameras();
    }

    static std::string num(double d) {
        std::string s = std::to_string(d);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
};

struct Rig {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    std::unique_ptr<OrchestrationApp> app = std::make_unique<OrchestrationApp>(defaults);

    // Lets the main queue run everything queued so far.
    void settle() {
        bool done = false;
        platform::DispatchQueue::main()->async([&] { done = true; });
        testsupport::waitUntil([&] { return done; });
    }
};

template <class Def>
Def def(std::string name, std::string host) {
    Def d;
    d.name = std::move(name);
    d.host = std::move(host);
    return d;
}

inline CueEntry cue(std::string name, Trigger t) {
    CueEntry e;
    e.name = std::move(name);
    e.trigger = std::move(t);
    return e;
}

}  // namespace orch
