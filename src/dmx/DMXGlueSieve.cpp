// The plan the DMX change sieve goes by, made from the show as it stands.
// It names more channels than the router will match (every alias of a
// trigger's name, any interface, enabled or not): a channel named needlessly
// only sends more changes to the main thread, a channel missed would lose a
// cue's edge.
#include "dmx/DMXGlue.h"
#include "model/DMXNet.h"

#include <limits>
#include <string_view>
#include <unordered_map>

namespace {

std::optional<DMXChangeSieve::Channel> sieveChannel(const std::string& net, std::int64_t universe,
                                                    std::int64_t channel) {
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    if (universe < low || universe > high || channel < low || channel > high) return std::nullopt;
    return DMXChangeSieve::Channel{DMXNet::isSACN(net), static_cast<int>(universe), static_cast<int>(channel)};
}

}  // namespace

DMXChangeSieve::Plan DMXGlue::dmxSievePlan() const {
    DMXChangeSieve::Plan plan;
    // Made on every edit and every supervision tick: the aliases are filed
    // by name once, not read again for every trigger of a large show.
    std::unordered_multimap<std::string_view, const DMXAlias*> aliases;
    for (const auto& alias : doc.settings.dmxAliases) aliases.emplace(alias.name, &alias);
    for (const auto& entry : doc.entries) {
        const auto* t = std::get_if<trigger::DmxLevel>(&entry.trigger);
        if (!t) continue;
        for (auto [it, end] = aliases.equal_range(t->slot); it != end; ++it) {
            if (auto at = sieveChannel(it->second->net, it->second->universe, t->channel))
                plan.windows[*at].emplace_back(t->lo, t->hi.value_or(t->lo));
        }
    }
    for (const auto& link : doc.settings.cameraLinks.value_or(std::vector<CameraLink>{})) {
        for (auto [it, end] = aliases.equal_range(link.slot); it != end; ++it) {
            if (auto at = sieveChannel(it->second->net, it->second->universe, link.channel)) plan.always.insert(*at);
        }
    }
    if (const auto& gate = doc.settings.remoteDMX) plan.gate = sieveChannel(gate->net, gate->universe, gate->channel);
    return plan;
}
