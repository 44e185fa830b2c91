#pragma once
// A Meyer Sound GALAXY processor, spoken to over its ASCII control port.
//
// JSON: as the other device definitions (DeviceDef.h), plus "port", always
// written, 25003 when absent; a port outside 0–65535 fails the document.
// Read leniently.
#include "model/JsonFields.h"
#include "model/MACFollowing.h"
#include "model/Suspendable.h"

#include <cstdint>
#include <optional>
#include <string>

struct GalaxyDevice {
    static constexpr std::uint16_t defaultPort = 25003;

    std::string name;
    std::string host;
    std::uint16_t port = defaultPort;
    std::optional<std::string> mac;
    std::optional<bool> followMAC;
    std::optional<bool> suspended;

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        return std::make_tuple(jsonio::field("name", &GalaxyDevice::name),
                               jsonio::field("host", &GalaxyDevice::host),
                               jsonio::field("port", &GalaxyDevice::port), jsonio::field("mac", &GalaxyDevice::mac),
                               jsonio::field("followMAC", &GalaxyDevice::followMAC),
                               jsonio::field("suspended", &GalaxyDevice::suspended));
    }
    bool operator==(const GalaxyDevice&) const = default;
};
