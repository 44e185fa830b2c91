#pragma once
// The DMX channel a desk can switch the show's gate with. The universe is
// numbered as the DMX receiver reports it, as for a DMX alias.
//
// JSON: {"net", "universe", "channel"}, all three always written; read
// leniently, a missing net as "artnet" (the network the switch was first
// made for) and a missing universe or channel as 0.
#include "model/DMXNet.h"
#include "model/JsonFields.h"

#include <cstdint>
#include <string>

struct RemoteDMX {
    std::string net = "artnet";   // "sacn" or "artnet"
    std::int64_t universe = 0;
    std::int64_t channel = 0;     // 1–512

    // "sacn" or "artnet", whatever the file holds (DMXNet::word).
    std::string wire() const { return DMXNet::word(net); }

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        return std::make_tuple(jsonio::field("net", &RemoteDMX::net), jsonio::field("universe", &RemoteDMX::universe),
                               jsonio::field("channel", &RemoteDMX::channel));
    }
    bool operator==(const RemoteDMX&) const = default;
};
