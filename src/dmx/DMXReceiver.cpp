#include "dmx/DMXReceiver.h"

#include "dmx/DMXReceiverTables.h"

#include <charconv>


namespace {

// The universe of a watched-channel key "<net>/<universe>" when the net is
// the one asked for and the universe is written as std::to_string writes
// it (so that the key a level report would be looked up by is the same).
std::optional<int> universeOfKey(const std::string& key, std::string_view net) {
    if (key.size() <= net.size() + 1 || key.compare(0, net.size(), net) != 0 || key[net.size()] != '/')
        return std::nullopt;
    const char* b = key.data() + net.size() + 1;
    const char* e = key.data() + key.size();
    int u = 0;
    const auto [ptr, ec] = std::from_chars(b, e, u);
    if (ec != std::errc() || ptr != e || u < 0 || u > 0xFFFF || std::to_string(u) != std::string_view(b, e))
        return std::nullopt;
    return u;
}

} // namespace

void DMXReceiver::setConfig(const Config& config) {
    config_ = config;
    auto index = std::make_unique<Index>();
    for (int u : config.sacnUniverses)
        if (u >= 0 && u <= 0xFFFF) index->sacnDeclared.set(static_cast<std::size_t>(u));
    for (int u : config.artUniverses)
        if (u >= 0 && u <= 0xFFFF) index->artDeclared.set(static_cast<std::size_t>(u));
    for (const auto& [key, channels] : config.channels) {
        for (const auto& [sacn, net] : {std::pair{true, std::string_view(dmxrx::sacnNet)},
                                        std::pair{false, std::string_view(dmxrx::artNet)}}) {
            const auto u = universeOfKey(key, net);
            if (!u) continue;
            auto& list = index->watched[Index::key(sacn, *u)];
            for (int c : channels)
                if (c >= 1 && c <= 512) list.push_back(static_cast<std::uint16_t>(c));
        }
    }
    index_ = std::move(index);
}

void DMXReceiver::emptyTables() {
    // The tables point into the frames: both go together.
    std::lock_guard l(frameLock_);
    tables_ = std::make_unique<Tables>();
    frames_.clear();
}

void DMXReceiver::emptyPresence() {
    std::lock_guard l(presenceLock_);
    presenceMap_.clear();
}

void DMXReceiver::report(const char* kind, const std::string& text, const std::string& fold) const {
    if (onEvent) onEvent(kind, text, fold);
}

std::string DMXReceiver::wireKey(const std::optional<NetInterface>& iface, int universe) {
    return std::string(dmxrx::wireNameOf(iface)) + "/" + std::to_string(universe);
}

double DMXReceiver::referenceSeconds(platform::WallTime t) {
    // 2001-01-01 00:00:00 UTC is 978,307,200 s after the Unix epoch; the
    // difference is taken in whole clock ticks before it becomes seconds.
    constexpr std::chrono::seconds referenceFromUnix{978307200};
    return std::chrono::duration<double>(t.time_since_epoch() - referenceFromUnix).count();
}
