#pragma once
// The settings of one input or relay of a GPIO box, as the GPIO window
// stores them: a name, an input's debounce, a relay's contact and whether
// the channel shows on the Monitor tab's GPIO strip. Every field may be
// unset; a channel with none set is blank.
//
// JSON: {"name", "debounceMs", "contact", "onMonitor"}, each written only
// when set (a blank channel is {}), read leniently.
#include "model/JsonFields.h"

#include <cstdint>
#include <optional>
#include <string>

struct GPIOChannel {
    // An input's debounce when its channel does not set one.
    static constexpr std::int64_t defaultDebounceMs = 20;

    std::optional<std::string> name;
    std::optional<std::int64_t> debounceMs;  // inputs only; below 0 counts as 0
    std::optional<std::string> contact;      // relays only; "nc" in any case: normally closed
    std::optional<bool> onMonitor;           // true: on the Monitor strip

    // The name without leading and trailing blanks and tabs; nothing when
    // that leaves no text.
    std::optional<std::string> label() const;
    bool isNC() const;
    bool isOnMonitor() const { return onMonitor == true; }
    bool isBlank() const { return !name && !debounceMs && !contact && !onMonitor; }

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        return std::make_tuple(jsonio::field("name", &GPIOChannel::name),
                               jsonio::field("debounceMs", &GPIOChannel::debounceMs),
                               jsonio::field("contact", &GPIOChannel::contact),
                               jsonio::field("onMonitor", &GPIOChannel::onMonitor));
    }
    bool operator==(const GPIOChannel&) const = default;
};
