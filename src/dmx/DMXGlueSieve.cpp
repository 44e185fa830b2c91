// The plan the DMX change sieve goes by, made from the show as it stands.
// It names more channels than the router will match (every alias of a
// trigger's name, any interface, enabled or not): a channel named needlessly
// only sends more changes to the main thread, a channel missed would lose a
// cue's edge.
#include "dmx/DMXGlue.h"
#include "model/DMXNet.h"

#include <limits>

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
    const auto& aliases = doc.settings.dmxAliases;
    for (const auto& entry : doc.entries) {
        const auto* t = std::get_if<trigger::DmxLevel>(&entry.trigger);
        if (!t) continue;
        for (const auto& alias : aliases) {
            if (alias.name != t->slot) continue;
            if (auto at = sieveChannel(alias.net, alias.universe, t->channel))
                plan.windows[*at].emplace_back(t->lo, t->hi.value_or(t->lo));
        }
    }
    for (const auto& link : doc.settings.cameraLinks.value_or(std::vector<CameraLink>{})) {
        for (const auto& alias : aliases) {
            if (alias.name != link.slot) continue;
            if (auto at = sieveChannel(alias.net, alias.universe, link.channel)) plan.always.insert(*at);
        }
    }
    if (const auto& gate = doc.settings.remoteDMX) plan.gate = sieveChannel(gate->net, gate->universe, gate->channel);
    return plan;
}
