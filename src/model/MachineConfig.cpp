#include "model/MachineConfig.h"

#include "model/JsonCodec.h"
#include "model/VirtualNet.h"
#include "platform/UserDefaults.h"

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

bool MachineConfig::save() const {
    auto encoded = jsonio::encodeText(*this, jsonio::Style::compact);
    if (!encoded.ok()) return false;
    auto& defaults = store();
    if (loadFailed) {
        // Keep the record that could not be read before it is replaced; the
        // operator's wiring may still be recovered from it.
        auto old = defaults.bytes(key());
        if (old && !jsonio::decodeText<MachineConfig>(*old).ok()) {
            if (!defaults.setBytes(std::string(badCopyKey), *old)) return false;
        }
    }
    if (!defaults.setBytes(key(), encoded.text)) return false;
    loadFailed = false;
    return true;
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
