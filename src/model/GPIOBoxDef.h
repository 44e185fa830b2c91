#pragma once
// A GPIO box on Modbus TCP: digital inputs that trigger cues and relays that
// cues switch, toggle or pulse. The Modbus client, the orchestration, the
// GPIO window and the Monitor strip read the effective values below; the
// stored fields stay as the operator left them.
//
// Channel lists: entry k (from 0) describes input or relay k + 1. A list may
// be shorter than the box (the missing channels are blank) or longer (the
// extra entries are kept and written back but describe no channel).
//
// JSON: the eleven keys below; name and host always written, every other
// field only when set; read leniently. The box-level "onMonitor" is an old
// form of the Monitor flag: reading a box that has it true puts every
// channel on the Monitor strip instead, and the box-level flag is never
// kept, so a saved box never carries it.
#include "model/GPIOChannel.h"
#include "model/JsonFields.h"
#include "model/Suspendable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GPIOBoxDef {
    // Channel counts are kept within what one Modbus read can return, the
    // same bound the box's client uses: a larger stored count would differ
    // from the client's own and so reconnect the box on every settings
    // change, and would pad channel lists without bound.
    static constexpr std::int64_t maxChannels = 2000;
    static constexpr std::int64_t defaultChannels = 8;
    static constexpr std::int64_t defaultUnit = 1;
    static constexpr std::int64_t defaultPollMs = 25;
    static constexpr std::int64_t minPollMs = 10;

    std::string name;
    std::string host;                        // address, optionally ":port"
    std::optional<std::int64_t> unit;        // Modbus unit identifier
    std::optional<std::string> profile;      // "standard"; anything else is the Waveshare profile
    std::optional<std::int64_t> inputs;
    std::optional<std::int64_t> relays;
    std::optional<std::int64_t> pollMs;      // input poll interval
    std::optional<std::vector<GPIOChannel>> inputChannels;
    std::optional<std::vector<GPIOChannel>> relayChannels;
    std::optional<bool> suspended;           // not set: running
    std::optional<bool> onMonitor;           // old box-level Monitor flag; never set after a read

    std::int64_t effUnit() const;      // 1 when not set, else within 0–255
    std::int64_t effInputs() const;    // 8 when not set, else within 1–2000
    std::int64_t effRelays() const;    // 8 when not set, else within 1–2000
    std::int64_t effPollMs() const;    // 25 when not set, else at least 10
    std::int64_t channelCount() const { return effInputs() + effRelays(); }
    bool isStandard() const { return profile == "standard"; }

    // Channel numbers count from 1. A number below 1 or past the list, or an
    // unset list, finds no entry.
    std::optional<std::string> inputName(std::int64_t input) const;
    std::optional<std::string> relayName(std::int64_t relay) const;
    bool relayIsNC(std::int64_t relay) const;
    // The entry's debounce, at least 0; 20 when there is no entry or it sets none.
    std::int64_t inputDebounceMs(std::int64_t input) const;
    // inputDebounceMs of inputs 1 … effInputs, in order.
    std::vector<std::int64_t> inputDebounces() const;
    bool inputOnMonitor(std::int64_t input) const;
    bool relayOnMonitor(std::int64_t relay) const;

    // Inputs 1 … effInputs and relays 1 … effRelays on the Monitor strip;
    // entries past the counts are not counted.
    std::int64_t monitoredCount() const;
    bool showsOnMonitor() const { return monitoredCount() > 0; }

    // Puts every input and relay on the Monitor strip, or takes them all
    // off. Lists are padded to the box's counts first; off leaves the flag
    // unset (never false) and drops trailing blank channels, and a list
    // left empty becomes unset.
    void setAllOnMonitor(bool on);

    // "3 · Door" with a name, "3" without.
    static std::string label(std::int64_t channel, const std::optional<std::string>& name);

    // The stored keys, in reading order.
    static constexpr auto storedFields() {
        return std::make_tuple(
            jsonio::field("name", &GPIOBoxDef::name), jsonio::field("host", &GPIOBoxDef::host),
            jsonio::field("unit", &GPIOBoxDef::unit), jsonio::field("profile", &GPIOBoxDef::profile),
            jsonio::field("inputs", &GPIOBoxDef::inputs), jsonio::field("relays", &GPIOBoxDef::relays),
            jsonio::field("pollMs", &GPIOBoxDef::pollMs), jsonio::field("inputChannels", &GPIOBoxDef::inputChannels),
            jsonio::field("relayChannels", &GPIOBoxDef::relayChannels),
            jsonio::field("suspended", &GPIOBoxDef::suspended), jsonio::field("onMonitor", &GPIOBoxDef::onMonitor));
    }
    static GPIOBoxDef fromJson(const jsonio::Reader& r);
    nlohmann::json toJson() const;

    bool operator==(const GPIOBoxDef&) const = default;
};
