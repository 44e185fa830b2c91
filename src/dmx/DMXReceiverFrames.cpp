/*
 * Stores what the receivers take in as one frame per net, universe and interface, and tells the
 * callbacks about watched channels. Writers update a frame under frameLock_ and call back only
 * after releasing it; frame and observedUniverses take the same lock and hand out copies. A
 * writer's caller may keep a Frame pointer between calls to spare the map lookup, while baseline,
 * diff, noteSeqGaps and noteSource look the frame up anew by its key.
 */
#include "dmx/DMXReceiver.h"

#include "dmx/DMXReceiverTables.h"

#include <algorithm>
#include <charconv>
#include <cstring>

// The caller holds frameLock_ and calls this before overwriting f.levels, since oldLevels may be
// f.levels itself. The size of Levels must be a multiple of eight, or the last block would run
// past the end.
void DMXReceiver::stampChanges(Frame& f, const Levels& oldLevels, const Levels& newLevels, double t) {
    // Eight slots at a time: in a frame most of them are as they were.
    for (std::size_t i = 0; i < newLevels.size(); i += 8) {
        std::uint64_t was = 0;
        std::uint64_t is = 0;
        // Copying into integers avoids misaligned reads, and byte order is irrelevant because the
        // values are only tested for equality.
        std::memcpy(&was, oldLevels.data() + i, sizeof was);
        std::memcpy(&is, newLevels.data() + i, sizeof is);
        if (was == is) continue;
        // If only index 10 changed, the block from 8 to 15 is searched and changedAt[10] alone
        // gets the new time.
        for (std::size_t j = i; j < i + 8; ++j)
            if (oldLevels[j] != newLevels[j]) f.changedAt[j] = t;
    }
}

// Needs frameLock_ held. A filled cache is returned without looking at the key, so each cache must
// serve one key only, and frames_ must keep its entries in place while the pointer is held.
DMXReceiver::Frame& DMXReceiver::frameAt(Frame*& cache, const std::string& net, int universe,
                                         const std::string& iface) {
    if (!cache) cache = &frames_.try_emplace(FrameKey{net, universe, iface}).first->second;
    return *cache;
}

// With no earlier levels to compare, changedAt is left alone and each watched channel is reported,
// whatever its level. Channels count from 1, so channel 1 reads levels[0].
void DMXReceiver::takeBaseline(Frame*& cache, const std::string& net, int universe, const Levels& levels,
                               const std::string& iface, std::span<const std::uint16_t> watched, Stamp now) {
    {
        std::lock_guard l(frameLock_);
        Frame& f = frameAt(cache, net, universe, iface);
        f.levels = levels;
        f.lastFrame = now.mono;
        ++f.frames;
    }
    // The lock is released by now, so a callback can itself ask for frame() without blocking on
    // it.
    if (!onBaseline) return;
    for (std::uint16_t c : watched) onBaseline(net, universe, c, levels[c - 1], iface);
}

void DMXReceiver::takeDiff(Frame*& cache, const std::string& net, int universe, const Levels& oldLevels,
                           const Levels& newLevels, const std::string& iface, std::span<const std::uint16_t> watched,
                           Stamp now) {
    const double t = referenceSeconds(now.wall);
    {
        std::lock_guard l(frameLock_);
        Frame& f = frameAt(cache, net, universe, iface);
        // Compares against the caller's old levels, not the frame's own, so change times and
        // onChange calls rest on the same pair.
        stampChanges(f, oldLevels, newLevels, t);
        f.levels = newLevels;
        f.lastFrame = now.mono;
        ++f.frames;
    }
    if (!onChange) return;
    for (std::uint16_t c : watched)
        if (oldLevels[c - 1] != newLevels[c - 1]) onChange(net, universe, c, newLevels[c - 1], iface);
}

// Adds to a running total and makes the frame if there is none yet, without counting a received
// frame.
void DMXReceiver::addSeqGaps(Frame*& cache, const std::string& net, int universe, const std::string& iface,
                             std::int64_t missed) {
    std::lock_guard l(frameLock_);
    frameAt(cache, net, universe, iface).seqGaps += missed;
}

void DMXReceiver::setSource(Frame*& cache, const std::string& net, int universe, const std::string& iface,
                            const std::string& name, int priority) {
    std::lock_guard l(frameLock_);
    Frame& f = frameAt(cache, net, universe, iface);
    if (f.sourceName != name) f.sourceName = name;
    f.priority = priority;
}

std::vector<std::uint16_t> DMXReceiver::watchedByText(const std::string& net, int universe) const {
    std::vector<std::uint16_t> out;
    const auto it = config_.channels.find(net + "/" + std::to_string(universe));
    if (it == config_.channels.end()) return out;
    // Channels outside 1 to 512 are dropped here because the callers index levels with c - 1
    // unchecked.
    for (int c : it->second)
        if (c >= 1 && c <= 512) out.push_back(static_cast<std::uint16_t>(c));
    return out;
}

void DMXReceiver::baseline(const std::string& net, int universe, const Levels& levels, const std::string& iface,
                           Stamp now) {
    Frame* cache = nullptr;
    // The temporary vector outlives the call, so the span made from it stays valid throughout.
    takeBaseline(cache, net, universe, levels, iface, watchedByText(net, universe), now);
}

void DMXReceiver::diff(const std::string& net, int universe, const Levels& oldLevels, const Levels& newLevels,
                       const std::string& iface, Stamp now) {
    Frame* cache = nullptr;
    takeDiff(cache, net, universe, oldLevels, newLevels, iface, watchedByText(net, universe), now);
}

void DMXReceiver::noteSeqGaps(const std::string& net, int universe, const std::string& iface, std::int64_t missed) {
    Frame* cache = nullptr;
    addSeqGaps(cache, net, universe, iface, missed);
}

void DMXReceiver::noteSource(const std::string& net, int universe, const std::string& iface,
                             const std::string& name, int priority) {
    Frame* cache = nullptr;
    setSource(cache, net, universe, iface, name, priority);
}

std::optional<DMXReceiver::Frame> DMXReceiver::frame(const std::string& net, int universe,
                                                     const std::string& iface) const {
    std::lock_guard l(frameLock_);
    const auto it = frames_.find(FrameKey{net, universe, iface});
    if (it == frames_.end()) return std::nullopt;
    return it->second;
}

namespace {

// A frame key is listed when it splits at "/" into exactly three non-empty
// parts, the middle one a decimal number: a frame of no interface ("sacn/3/")
// has two and is left out.
std::optional<DMXReceiver::Observed> listed(std::string_view key) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at < key.size() && parts.size() < 3) {
        if (key[at] == '/') {
            // Skipping the slash here means empty parts never count: "sacn//en0" yields two parts.
            ++at;
            continue;
        }
        // The third part takes the whole rest, so an interface name may itself contain slashes.
        std::size_t end = parts.size() == 2 ? key.size() : key.find('/', at);
        if (end == std::string_view::npos) end = key.size();
        parts.push_back(key.substr(at, end - at));
        at = end;
    }
    if (parts.size() != 3) return std::nullopt;
    int universe = 0;
    const char* b = parts[1].data();
    const char* e = b + parts[1].size();
    const auto [ptr, ec] = std::from_chars(b, e, universe);
    // The number must fill its part: "3x" stops early and is refused, as is a value too large for
    // int.
    if (ec != std::errc() || ptr != e) return std::nullopt;
    return DMXReceiver::Observed{std::string(parts[0]), universe, std::string(parts[2])};
}

} // namespace

std::vector<DMXReceiver::Observed> DMXReceiver::observedUniverses() const {
    std::lock_guard l(frameLock_);
    // Listed in the order of the frames' text keys, in which universes
    // compare as text: sacn/10/en0 comes before sacn/2/en0.
    std::vector<std::string> keys;
    keys.reserve(frames_.size());
    for (const auto& [k, f] : frames_) keys.push_back(k.net + "/" + std::to_string(k.universe) + "/" + k.iface);
    std::sort(keys.begin(), keys.end());
    std::vector<Observed> out;
    for (const auto& k : keys)
        if (auto o = listed(k)) out.push_back(std::move(*o));
    return out;
}
