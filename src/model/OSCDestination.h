#pragma once
// A named place to send OSC to; an oscSend action names it. The destination
// travels with the show; the interface its messages leave by is this
// machine's pin under the destination's name (MachineConfig::slotInterfaces)
// and the interface rules, never the `interface` field, which is only carried
// so that a document holding it keeps it.
//
// JSON (lenient): "name", "host" and "port" always written, "interface" only
// when set; a port outside 0–65535 fails the read. Names need not be unique:
// lookups take the first destination of a name.
#include "model/JsonFields.h"

#include <cstdint>
#include <optional>
#include <string>

struct OSCDestination {
    std::string name;
    std::string host;  // IPv4 address or host name
    std::uint16_t port = 0;
    std::optional<std::string> interface;

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("name", &OSCDestination::name), field("host", &OSCDestination::host),
                               field("port", &OSCDestination::port),
                               field("interface", &OSCDestination::interface));
    }
    bool operator==(const OSCDestination&) const = default;
};
