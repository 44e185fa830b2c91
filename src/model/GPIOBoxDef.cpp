/*
 * Turns a GPIO box's stored, mostly optional settings into the values to work with, and moves the
 * box between JSON and memory. Channel numbers start at 1 and a channel list may be shorter than
 * the box's channel count, so lookups go through entry, and a channel without an entry gets
 * defaults. Reading also converts a flag for the whole box into flags on its channels.
 */
#include "model/GPIOBoxDef.h"

#include "model/JsonCodec.h"
#include "model/NumberText.h"

#include <algorithm>

namespace {

// The box as the field machinery sees it: the same data with the stored keys
// as its field list, so the box itself can add the Monitor-flag migration.
struct StoredBox : GPIOBoxDef {
    static constexpr auto jsonFields() { return GPIOBoxDef::storedFields(); }
};

// An unset count gives the default, while a set one is forced into range: a stored 0 becomes 1.
std::int64_t channelCountOf(const std::optional<std::int64_t>& stored) {
    return stored ? std::clamp(*stored, std::int64_t{1}, GPIOBoxDef::maxChannels) : GPIOBoxDef::defaultChannels;
}

// Channel 3 is element 2. Returns null for an absent list or a number outside it; without the test
// for numbers below 1, channel 0 would index before the start. The pointer is good only until the
// list changes.
const GPIOChannel* entry(const std::optional<std::vector<GPIOChannel>>& list, std::int64_t number) {
    if (!list || number < 1 || static_cast<std::uint64_t>(number) > list->size()) return nullptr;
    return &(*list)[static_cast<std::size_t>(number - 1)];
}

std::int64_t monitoredIn(const std::optional<std::vector<GPIOChannel>>& list, std::int64_t count) {
    if (!list) return 0;
    // Entries past the channel count are ignored: with ten entries and a count of 8, only the
    // first eight are examined.
    std::size_t n = std::min(list->size(), static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
    return std::count_if(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(n),
                         [](const GPIOChannel& c) { return c.isOnMonitor(); });
}

void setMonitorFlags(std::optional<std::vector<GPIOChannel>>& list, std::int64_t count, bool on) {
    std::vector<GPIOChannel> channels = list.value_or(std::vector<GPIOChannel>{});
    if (channels.empty() && count <= 0) {
        list.reset();
        return;
    }
    // Grows a short list so that every channel up to the count has an entry to carry the flag;
    // longer lists keep their extra entries.
    if (count > 0 && channels.size() < static_cast<std::uint64_t>(count)) channels.resize(static_cast<std::size_t>(count));
    // Off is stored as unset, not false. Blank entries are then dropped from the end only, because
    // an entry's position is its channel number.
    for (auto& c : channels) c.onMonitor = on ? std::optional<bool>(true) : std::nullopt;
    while (!channels.empty() && channels.back().isBlank()) channels.pop_back();
    if (channels.empty()) list.reset();
    else list = std::move(channels);
}

} // namespace

std::int64_t GPIOBoxDef::effUnit() const {
    return unit ? std::clamp(*unit, std::int64_t{0}, std::int64_t{255}) : defaultUnit;
}

std::int64_t GPIOBoxDef::effInputs() const { return channelCountOf(inputs); }
std::int64_t GPIOBoxDef::effRelays() const { return channelCountOf(relays); }

std::int64_t GPIOBoxDef::effPollMs() const {
    // Only a lower limit applies; a long interval is kept as stored.
    return pollMs ? std::max(*pollMs, minPollMs) : defaultPollMs;
}

std::optional<std::string> GPIOBoxDef::inputName(std::int64_t input) const {
    const GPIOChannel* c = entry(inputChannels, input);
    return c ? c->label() : std::nullopt;
}

std::optional<std::string> GPIOBoxDef::relayName(std::int64_t relay) const {
    const GPIOChannel* c = entry(relayChannels, relay);
    return c ? c->label() : std::nullopt;
}

bool GPIOBoxDef::relayIsNC(std::int64_t relay) const {
    const GPIOChannel* c = entry(relayChannels, relay);
    return c && c->isNC();
}

std::int64_t GPIOBoxDef::inputDebounceMs(std::int64_t input) const {
    const GPIOChannel* c = entry(inputChannels, input);
    if (!c || !c->debounceMs) return GPIOChannel::defaultDebounceMs;
    // A negative stored time counts as 0.
    return std::max<std::int64_t>(*c->debounceMs, 0);
}

std::vector<std::int64_t> GPIOBoxDef::inputDebounces() const {
    std::vector<std::int64_t> out;
    std::int64_t n = effInputs();
    out.reserve(static_cast<std::size_t>(n));
    // Element 0 of the result belongs to input 1.
    for (std::int64_t i = 1; i <= n; ++i) out.push_back(inputDebounceMs(i));
    return out;
}

bool GPIOBoxDef::inputOnMonitor(std::int64_t input) const {
    const GPIOChannel* c = entry(inputChannels, input);
    return c && c->isOnMonitor();
}

bool GPIOBoxDef::relayOnMonitor(std::int64_t relay) const {
    const GPIOChannel* c = entry(relayChannels, relay);
    return c && c->isOnMonitor();
}

std::int64_t GPIOBoxDef::monitoredCount() const {
    return monitoredIn(inputChannels, effInputs()) + monitoredIn(relayChannels, effRelays());
}

void GPIOBoxDef::setAllOnMonitor(bool on) {
    setMonitorFlags(inputChannels, effInputs(), on);
    setMonitorFlags(relayChannels, effRelays(), on);
}

std::string GPIOBoxDef::label(std::int64_t channel, const std::optional<std::string>& name) {
    std::string out = NumberText::integer(channel);
    if (name) out += " · " + *name;
    return out;
}

GPIOBoxDef GPIOBoxDef::fromJson(const jsonio::Reader& r) {
    StoredBox box{};
    jsonio::readFieldsInto(r, box, jsonio::Reading::lenient);
    // Must follow the reading of all fields, since the flags are spread over the channel counts
    // just read: 4 inputs give at least 4 flagged input entries. The box's own flag is then
    // cleared, so the next reading of a saved box does not switch every channel on again.
    if (box.onMonitor == true) box.setAllOnMonitor(true);
    box.onMonitor.reset();
    return box;
}

nlohmann::json GPIOBoxDef::toJson() const {
    return jsonio::writeFields(StoredBox{*this});
}
