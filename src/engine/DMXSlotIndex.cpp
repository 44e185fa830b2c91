#include "engine/DMXSlotIndex.h"

#include "model/DMXNet.h"

DMXSlotIndex::DMXSlotIndex(const std::vector<DMXAlias>& aliases, const std::map<std::string, std::string>& pins) {
    for (const auto& alias : aliases) {
        Filed filed{&alias, nullptr};
        if (auto pin = pins.find(alias.name); pin != pins.end() && !pin->second.empty()) filed.pin = &pin->second;
        byUniverse_[{DMXNet::isSACN(alias.net), alias.universe}].push_back(filed);
    }
}

const DMXAlias* DMXSlotIndex::find(const std::string& net, std::int64_t universe, const std::string& iface) const {
    // The show's text may be "SACN" or "ArtNet"; the receiver says "sacn" or
    // "artnet". Both sides are compared as their canonical word, which is
    // sACN's or else Art-Net's.
    const auto filed = byUniverse_.find(Key{DMXNet::isSACN(net), universe});
    if (filed == byUniverse_.end()) return nullptr;
    const DMXAlias* unpinned = nullptr;
    for (const auto& f : filed->second) {
        if (f.pin) {
            if (*f.pin == iface) return f.alias;
        } else if (!unpinned) {
            unpinned = f.alias;
        }
    }
    return unpinned;
}
