#include "model/MachineConfig.h"

#include "model/JsonCodec.h"
#include "model/VirtualNet.h"
#include "platform/UserDefaults.h"

#include <memory>

namespace {

platform::UserDefaults* storeOverride = nullptr;

const std::string& key() {
    static const std::string k(MachineConfig::defaultsKey);
    return k;
}

} // namespace

platform::UserDefaults& MachineConfig::store() {
    return storeOverride ? *storeOverride : platform::UserDefaults::standard();
}

void MachineConfig::setStore(platform::UserDefaults* s) { storeOverride = s; }

MachineConfig MachineConfig::load() {
    auto& defaults = store();
    auto data = defaults.bytes(key());
    if (!data) {
        // The whole defaults file was damaged and moved aside: the record it
        // may have held is gone from the store, and the operator must hear
        // that the permissions were reset rather than find them silently
        // empty.
        if (defaults.movedAside()) loadFailed = true;
        return MachineConfig{};
    }
    auto decoded = jsonio::decodeText<MachineConfig>(*data);
    if (!decoded.ok()) {
        loadFailed = true;
        return MachineConfig{};
    }
    return std::move(*decoded.value);
}

bool MachineConfig::saveInBackground(std::function<void(bool written)> written) const {
    auto encoded = jsonio::encodeText(*this, jsonio::Style::compact);
    if (!encoded.ok()) return false;
    auto& defaults = store();
    std::vector<std::pair<std::string, std::string>> entries;
    if (loadFailed) {
        // Keep the record that could not be read before it is replaced; the
        // operator's wiring may still be recovered from it.
        auto old = defaults.bytes(key());
        if (old && !jsonio::decodeText<MachineConfig>(*old).ok()) entries.emplace_back(std::string(badCopyKey), *old);
    }
    entries.emplace_back(key(), encoded.text);
    defaults.setBytes(entries, [written = std::move(written)](const std::string& failure) {
        if (failure.empty()) loadFailed = false;
        if (written) written(failure.empty());
    });
    return true;
}

bool MachineConfig::save() const {
    auto reached = std::make_shared<bool>(false);
    if (!saveInBackground([reached](bool written) { *reached = written; })) return false;
    // On the main thread the flush tells the outcome before it returns.
    store().flush();
    return *reached;
}

bool MachineConfig::virtualNetworksOn() const {
    if (virtualNetworks) return *virtualNetworks;
    for (const auto& r : ifaceRules) {
        if (!VirtualNet::isVirtual(r.name) || !r.effEnabled()) continue;
        if (r.osc || r.artnet || r.sacn || r.effTxOsc() || r.effTxArtnet() || r.effTxSacn()) return true;
    }
    return false;
}

bool MachineConfig::decideVirtualNetworks(bool failedLoad) {
    if (virtualNetworks) return false;
    virtualNetworks = virtualNetworksOn();
    return !failedLoad;
}

std::vector<IfaceRule> MachineConfig::effectiveRules() const {
    if (virtualNetworksOn()) return ifaceRules;
    std::vector<IfaceRule> out = ifaceRules;
    for (auto& r : out) {
        if (VirtualNet::isVirtual(r.name)) r.enabled = false;
    }
    return out;
}

bool MachineConfig::permits(std::string_view interfaceName) const {
    return virtualNetworksOn() || !VirtualNet::isVirtual(interfaceName);
}

bool MachineConfig::interfaceIsOn(std::string_view interfaceName) const {
    return !IfaceRule::switchedOff(ifaceRules, interfaceName);
}
