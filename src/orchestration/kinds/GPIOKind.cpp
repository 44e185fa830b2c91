// GPIO boxes: what the device clients' part does for them. A box keeps its
// client through debounce edits (they apply without a reconnect) and gets a
// new one when anything else it was made with changes. An input brings
// the client's own time of the reading, so a busy main thread does not
// move the time the matcher judges it at.
#include "orchestration/DeviceKindClients.h"
#include "orchestration/DeviceFeed.h"
#include "orchestration/ReconcileSteps.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

void KindClients<DeviceKind::gpio>::live(Makers& f) {
    f.gpio = [](const GPIOBoxDef& def, const ModbusClient::Options& options, ModbusClient::Callbacks cb) {
        return ModbusClient::start(def.name, def.host, options, std::move(cb));
    };
    f.setDebounce = [](ModbusClient& box, const std::vector<double>& ms) { box.setDebounce(ms); };
}

void KindClients<DeviceKind::gpio>::reconcile(DeviceOrchestration& part) { part.reconcileGPIO(); }

namespace {

std::vector<double> gpioDebounceMs(const GPIOBoxDef& def) {
    std::vector<double> ms;
    for (const auto d : def.inputDebounces()) ms.push_back(double(d));
    return ms;
}

}  // namespace

void DeviceOrchestration::reconcileGPIO() {
    ReconcileSteps::Kind<GPIOBoxDef, ModbusClient> kind;
    kind.replaced = [this](const ModbusClient& box, const GPIOBoxDef& def) {
        const auto made = gpioBoxesMade.find(box.name);
        // A client this part has no record of cannot be said to match.
        if (made == gpioBoxesMade.end() || made->second.client.lock().get() != &box) return true;
        const GPIOBoxMade& m = made->second;
        return m.host != def.host || m.unit != def.effUnit() || m.inputs != def.effInputs() ||
               m.relays != def.effRelays() || m.standard != def.isStandard() ||
               std::abs(m.pollMs / 1000.0 - double(def.effPollMs()) / 1000.0) >= 0.0005;
    };
    // A client that goes ends once its successors are made: an off it owes
    // and cannot send goes to the client made for the same box, if any.
    std::vector<GPIOBoxGoing> going;
    kind.tearDown = [this, &going](const std::string& name, ModbusClient& box) {
        GPIOBoxGoing gone{box.shared_from_this(), name, {}, {}};
        if (const auto made = gpioBoxesMade.find(name); made != gpioBoxesMade.end()) {
            gone.host = made->second.host;
            gone.unit = made->second.unit;
            gpioBoxesMade.erase(made);
        }
        going.push_back(std::move(gone));
    };
    kind.create = [this](const GPIOBoxDef& def) {
        ModbusClient::Options options;
        options.unit = static_cast<std::uint8_t>(def.effUnit());
        options.inputs = int(def.effInputs());
        options.relays = int(def.effRelays());
        options.profile = def.isStandard() ? ModbusClient::Profile::standard : ModbusClient::Profile::waveshare;
        options.pollMs = double(def.effPollMs());
        options.debounceMs = gpioDebounceMs(def);
        auto box = deviceFactories.gpio(def, options, gpioCallbacks(def));
        if (!box) return box;
        gpioBoxesMade[def.name] = GPIOBoxMade{
            box, def.host, def.effUnit(), def.effInputs(), def.effRelays(), def.isStandard(), options.pollMs};
        std::erase_if(gpioClientsMade, [](const auto& made) { return made.expired(); });
        gpioClientsMade.push_back(box);
        // The offs an earlier client of this box left on are this one's.
        const auto owed = std::find_if(gpioOwedOffs.begin(), gpioOwedOffs.end(), [&](const GPIOOwedOffs& o) {
            return o.host == def.host && o.unit == def.effUnit();
        });
        if (owed != gpioOwedOffs.end()) {
            box->takeOwed(owed->relays);
            gpioOwedOffs.erase(owed);
        }
        return box;
    };
    // Debounce edits apply without a reconnect.
    kind.kept = [this](ModbusClient& box, const GPIOBoxDef& def) {
        deviceFactories.setDebounce(box, gpioDebounceMs(def));
    };
    ReconcileSteps::run(gpioBoxes, ReconcileSteps::notSuspended(doc.settings.gpioBoxes), kind);
    for (auto& gone : going) endGPIOBox(gone);
    refreshGPIOViews();
}

namespace {

// Why a box's client went, from the show as it now reads.
ModbusClient::Ending gpioEnding(const Settings& s, const std::string& name, bool showReplaced) {
    if (showReplaced) return ModbusClient::Ending::showReplaced;
    if (s.gpioBoxes)
        for (const auto& def : *s.gpioBoxes)
            if (def.name == name) return def.suspended.value_or(false) ? ModbusClient::Ending::suspended
                                                                       : ModbusClient::Ending::readdressed;
    return ModbusClient::Ending::removed;
}

// The client in the map for the box at host and unit, whatever the box is
// now called; the one of `name` first.
std::shared_ptr<ModbusClient> gpioClientAt(const DeviceOrchestration& part, const std::string& host,
                                           std::int64_t unit, const std::string& name = {}) {
    if (host.empty()) return nullptr;
    const auto sameBox = [&](const std::string& named) {
        const auto made = part.gpioBoxesMade.find(named);
        return made != part.gpioBoxesMade.end() && made->second.host == host && made->second.unit == unit;
    };
    if (const auto it = part.gpioBoxes.find(name); it != part.gpioBoxes.end() && it->second && sameBox(name))
        return it->second;
    for (const auto& [named, client] : part.gpioBoxes)
        if (client && sameBox(named)) return client;
    return nullptr;
}

}  // namespace

void DeviceOrchestration::endGPIOBox(const GPIOBoxGoing& gone) {
    gone.client->end(gpioEnding(doc.settings, gone.name, replacingShow),
                     gpioClientAt(*this, gone.host, gone.unit, gone.name));
}

void DeviceOrchestration::keepGPIOOffs(const std::string& host, std::int64_t unit, const std::set<int>& relays) {
    // Quitting: the rows said them, and no client comes after.
    if (host.empty() || relays.empty() || quitBegun()) return;
    if (const auto client = gpioClientAt(*this, host, unit)) {
        client->takeOwed(relays);
        return;
    }
    const auto kept = std::find_if(gpioOwedOffs.begin(), gpioOwedOffs.end(),
                                   [&](const GPIOOwedOffs& o) { return o.host == host && o.unit == unit; });
    if (kept != gpioOwedOffs.end()) {
        kept->relays.insert(relays.begin(), relays.end());
        return;
    }
    if (gpioOwedOffs.size() >= gpioOwedBoxesKept) gpioOwedOffs.erase(gpioOwedOffs.begin());
    gpioOwedOffs.push_back({host, unit, relays});
}

ModbusClient::Callbacks DeviceOrchestration::gpioCallbacks(const GPIOBoxDef& def) {
    const std::string& name = def.name;
    const std::string family = deviceRowFamily("gpio", name);
    const auto feed = deviceFeed(family, "gpio", name);
    ModbusClient::Callbacks cb;
    cb.onEvent = deviceEvent(feed, family, "gpio", "GPIO", {{"modbus", "GPIO"}});
    cb.onState = [this, feed] { feed->postState([this] { refreshDeviceStatus(); }); };
    cb.onInput = [this, feed, name](int index, bool closed, platform::MonoTime at) {
        feed->post([this, name, index, closed, at] {
            handling(at, [&] { handleGPIOInput(name, std::int64_t(index) + 1, closed); });
        });
    };
    cb.onBaseline = [this, feed, name](const std::vector<bool>& inputs) {
        feed->post([this, name, inputs] { gpioBaseline(name, inputs); });
    };
    // Once a client's end, never a peer's stream: the offs it owes are never
    // left out of a full feed, so they go straight to the main queue.
    cb.onLeftOn = [this, alive = lifetime(), host = def.host, unit = def.effUnit()](const std::set<int>& relays) {
        platform::DispatchQueue::main()->async([this, alive, host, unit, relays] {
            if (!alive.expired()) keepGPIOOffs(host, unit, relays);
        });
    };
    return cb;
}

void DeviceOrchestration::gpioBaseline(const std::string& box, const std::vector<bool>& inputs) {
    for (std::size_t i = 0; i < inputs.size(); ++i)
        router.prime(InEvent(inevent::Gpio{std::int64_t(i) + 1, bool(inputs[i]), box}));
    // Applied once per run: the apply records the box only when it acted
    // (ENABLED, and the show applies its state), so a box first read while
    // DISABLED is tried again at its next first read.
    if (!appliedStateBoxes.contains(box)) applyCurrentGPIOState("first read of " + box, box);
}

DeviceStatus::StateText DeviceStatus::gpioText(const ModbusClient::Snapshot& s) {
    using State = ModbusClient::Snapshot::State;
    const auto count = [](const std::optional<std::vector<bool>>& bits) {
        return bits ? std::count(bits->begin(), bits->end(), true) : 0;
    };
    switch (s.state) {
        case State::connected:
            return {"connected \u00b7 " + std::to_string(count(s.inputs)) + " in closed \u00b7 " +
                        std::to_string(count(s.relays)) + " relay(s) on",
                    true};
        case State::connecting:
            return {s.lastRefusal ? oneLine(*s.lastRefusal) : "connecting", false};
        case State::failed:
            break;
    }
    return {s.lastRefusal ? oneLine(*s.lastRefusal) : "not connected", false};
}

DeviceStatus::StateText DeviceOrchestration::gpioStateText(const ModbusClient& client) {
    return DeviceStatus::gpioText(client.snapshot());
}

DeviceStatus::StateText KindClients<DeviceKind::gpio>::stateText(const DeviceClient& client) {
    return DeviceStatus::gpioText(static_cast<const ModbusClient&>(client).snapshot());
}
