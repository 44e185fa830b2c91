// The reconcile of the show kinds: GALAXY processors, HELO recorders, Eos
// consoles and GPIO boxes. See DeviceReconcile.cpp for the shared rule.
#include "orchestration/DeviceOrchestration.h"

#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloPasswords.h"
#include "orchestration/EosAddressKey.h"
#include "orchestration/ReconcileSteps.h"

#include <cmath>
#include <map>
#include <vector>

// Only host and port are compared, so an edit to another field, such as the name shown elsewhere,
// is no reason here to drop a running client.
void DeviceOrchestration::reconcileGalaxies() {
    ReconcileSteps::Kind<GalaxyDevice, GalaxyClient> kind;
    kind.replaced = [](const GalaxyClient& galaxy, const GalaxyDevice& def) {
        return galaxy.host != def.host || galaxy.port != def.port;
    };
    kind.tearDown = [](const std::string&, GalaxyClient& galaxy) { galaxy.shutdown(); };
    kind.create = [this](const GalaxyDevice& def) { return deviceFactories.galaxy(def, galaxyCallbacks()); };
    ReconcileSteps::run(galaxies, ReconcileSteps::notSuspended(doc.settings.galaxies), kind);
}

void DeviceOrchestration::reconcileHELO() {
    ReconcileSteps::Kind<HeloDef, HeloClient> kind;
    kind.replaced = [](const HeloClient& helo, const HeloDef& def) { return helo.host != def.host; };
    kind.tearDown = [](const std::string&, HeloClient& helo) { helo.shutdown(); };
    // The password callback keeps its own copy of the name, because it is called at later
    // sign-ins, when the definition passed here may have been changed or removed.
    kind.create = [this](const HeloDef& def) {
        HeloClient::Timing timing;
        timing.pollInterval = 2;
        timing.requestTimeout = 5;
        timing.retryFloor = 3;
        // Read at each sign-in, so a password saved later is used without
        // a new client.
        HeloClient::Password password = [name = def.name] { return HeloPasswords::store()->password(name); };
        return deviceFactories.helo(def, timing, std::move(password), heloCallbacks());
    };
    ReconcileSteps::run(helos, ReconcileSteps::notSuspended(doc.settings.helos), kind);
}

// Walks the list in the show's order, so of several consoles at one address the first is admitted.
// The pointers lead into doc.settings.eosConsoles and hold only until that list changes;
// reconcileEos uses them at once.
std::vector<const EosDef*> DeviceOrchestration::admittedEos() {
    std::vector<const EosDef*> admitted;
    if (!doc.settings.eosConsoles) return admitted;
    std::map<std::string, std::string> holders;  // address key → the console holding it
    for (const EosDef& def : *doc.settings.eosConsoles) {
        // Skipped before the address is claimed: a suspended console does not block a later one at
        // the same address.
        if (def.suspended.value_or(false) || def.host.empty()) continue;
        // When the key is already held, emplace changes nothing and gives back the earlier entry.
        // With A and then B on one address, B finds fresh false and held->second "A", which the
        // row below names.
        const auto [held, fresh] = holders.emplace(EosAddressKey::of(def.host), def.name);
        if (fresh) {
            admitted.push_back(&def);
            continue;
        }
        // The insert succeeds once for each name, so later reconciles stay quiet about a console
        // already told.
        if (eosDuplicateAddressNoted.insert(def.name).second)
            addRow(def.name, "FAULT",
                   "Eos console '" + def.name + "' has the same address as '" + held->second +
                       "' \u2014 Parlane connects once, or every cue would fire twice");
    }
    return admitted;
}

void DeviceOrchestration::reconcileEos() {
    ReconcileSteps::Kind<EosDef, EosClient> kind;
    // Compares the host text, not the address key that admittedEos uses, so rewriting the same
    // address another way still replaces the client.
    kind.replaced = [](const EosClient& eos, const EosDef& def) { return eos.host != def.host; };
    kind.tearDown = [](const std::string&, EosClient& eos) { eos.shutdown(); };
    kind.create = [this](const EosDef& def) { return deviceFactories.eos(def, eosCallbacks(def.name)); };
    ReconcileSteps::run(eosConsoles, admittedEos(), kind);
}

namespace {

std::vector<double> gpioDebounceMs(const GPIOBoxDef& def) {
    std::vector<double> ms;
    for (const auto d : def.inputDebounces()) ms.push_back(double(d));
    return ms;
}

}  // namespace

void DeviceOrchestration::reconcileGPIO() {
    ReconcileSteps::Kind<GPIOBoxDef, ModbusClient> kind;
    // Compares the definition with the record of what the client was made with. Debounce times are
    // left out on purpose, since a kept box takes them in place.
    kind.replaced = [this](const ModbusClient& box, const GPIOBoxDef& def) {
        const auto made = gpioBoxesMade.find(box.name);
        // A client this part has no record of cannot be said to match.
        if (made == gpioBoxesMade.end() || made->second.client.lock().get() != &box) return true;
        const GPIOBoxMade& m = made->second;
        // Poll times count as different from half a millisecond up: 100 against 101 ms gives 0.001
        // s, over the 0.0005 limit, while equal times give 0.
        return m.host != def.host || m.unit != def.effUnit() || m.inputs != def.effInputs() ||
               m.relays != def.effRelays() || m.standard != def.isStandard() ||
               std::abs(m.pollMs / 1000.0 - double(def.effPollMs()) / 1000.0) >= 0.0005;
    };
    kind.tearDown = [this](const std::string& name, ModbusClient& box) {
        box.shutdown();
        gpioBoxesMade.erase(name);
    };
    kind.create = [this](const GPIOBoxDef& def) {
        ModbusClient::Options options;
        options.unit = static_cast<std::uint8_t>(def.effUnit());
        options.inputs = int(def.effInputs());
        options.relays = int(def.effRelays());
        options.profile = def.isStandard() ? ModbusClient::Profile::standard : ModbusClient::Profile::waveshare;
        options.pollMs = double(def.effPollMs());
        options.debounceMs = gpioDebounceMs(def);
        auto box = deviceFactories.gpio(def, options, gpioCallbacks(def.name));
        // Recorded only when a client was made, from the same effective values that the comparison
        // above reads, so an unchanged definition matches on the next run. The record holds the
        // client weakly and does not keep it alive.
        if (box)
            gpioBoxesMade[def.name] = GPIOBoxMade{
                box, def.host, def.effUnit(), def.effInputs(), def.effRelays(), def.isStandard(), options.pollMs};
        return box;
    };
    // Debounce edits apply without a reconnect.
    kind.kept = [this](ModbusClient& box, const GPIOBoxDef& def) {
        deviceFactories.setDebounce(box, gpioDebounceMs(def));
    };
    ReconcileSteps::run(gpioBoxes, ReconcileSteps::notSuspended(doc.settings.gpioBoxes), kind);
    // Comes after the run, so the views are drawn from the map as it now stands.
    refreshGPIOViews();
}
