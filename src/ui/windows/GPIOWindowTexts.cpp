/*
 * Turns a box definition, a live reading or a channel number into the words the GPIO window shows.
 * Nothing here keeps state, so the functions can be called in any order. The debounce text reads
 * its channel through storedChannel and relies on that function's bounds check. The tips print the
 * channel number exactly as given, while the stored lookups count from 0.
 */
#include "ui/windows/GPIOWindowTexts.h"

namespace GPIOWindowTexts {

StateLine stateLine(const GPIOBoxDef* box, const std::optional<GPIOLive>& live) {
    if (!box) return {noBoxes, Ink::faint};
    const std::string& host = box->host;
    // Tested before the live reading, so a suspended box never shows one. An unset flag counts as
    // not suspended.
    if (box->suspended.value_or(false)) return {host + " \u00B7 suspended", Ink::faint};
    if (!live) {
        if (host.empty()) return {"no address", Ink::faint};
        return {host + " \u00B7 starting\u2026", Ink::faint};
    }
    return {host + " \u00B7 " + live->text, live->ok ? Ink::ok : Ink::alarm};
}

GPIOChannel storedChannel(const GPIOBoxDef& box, bool isInput, std::size_t index) {
    const auto& list = isInput ? box.inputChannels : box.relayChannels;
    // An index equal to the size is already outside: with two stored channels, index 2 gives the
    // blank one.
    if (!list || index >= list->size()) return {};
    return (*list)[index];
}

std::string debounceText(const GPIOBoxDef& box, std::size_t index) {
    const auto ms = storedChannel(box, true, index).debounceMs;
    // The test is for presence, not value: a stored 0 reads "0 ms".
    return ms ? std::to_string(*ms) + " ms" : std::string();
}

std::string debouncePlaceholder() { return std::to_string(GPIOChannel::defaultDebounceMs) + " ms"; }

std::string debounceTip(std::int64_t channel) {
    return "how long input " + std::to_string(channel) + " must hold a new state before it counts, in ms. Blank = " +
           std::to_string(GPIOChannel::defaultDebounceMs) + " ms; 0 = the first read that shows it";
}

std::string nameTip(bool isInput, std::int64_t channel) {
    return std::string(isInput ? "a name for input " : "a name for relay ") + std::to_string(channel) +
           " \u2014 shown in cues and the Monitor";
}

std::string monitorTip(bool isInput, std::int64_t channel, bool on) {
    const std::string what = std::string(isInput ? "input" : "relay") + " " + std::to_string(channel);
    if (on) return what + " is on the Monitor page's GPIO strip. Click to take it off";
    return "put " + what + " on the Monitor page's GPIO strip";
}

std::string contactTip(std::int64_t channel, bool nc) {
    const std::string relay = "relay " + std::to_string(channel);
    if (nc)
        return relay +
               " is wired through its NORMALLY CLOSED contact: the circuit opens while the relay is on. Click for NO";
    return relay + " is wired through its NORMALLY OPEN contact: the circuit closes while the relay is on. Click for NC";
}

std::optional<std::string> circuitTip(std::int64_t channel, const std::optional<bool>& closed) {
    // Tests whether a state is known; a held false goes on and reads as open.
    if (!closed) return std::nullopt;
    return "relay " + std::to_string(channel) + "'s circuit is " + (*closed ? "CLOSED \u2014 made" : "open \u2014 broken") +
           " now";
}

}  // namespace GPIOWindowTexts
