#pragma once
// A show-level name for one universe of one DMX network. Cues and camera
// links name the alias, never a universe, so a show moves between rigs; the
// interface an alias is pinned to belongs to the machine
// (MachineConfig::slotInterfaces under the alias's name).
//
// JSON (lenient): "name", "net" and "universe" always written, "priority"
// only when set. {"name": "FOH"} is universe 1 on sACN. `net` may hold any
// word and is carried as it is; `priority` is carried unchanged (the sender
// uses the show's single sACN priority).
#include "model/DMXNet.h"
#include "model/JsonFields.h"

#include <cstdint>
#include <optional>
#include <string>

struct DMXAlias {
    std::string name;
    std::string net = "sacn";  // "sacn" or "artnet"
    std::int64_t universe = 1;  // as the operator numbers it
    std::optional<std::int64_t> priority;

    // "sacn" or "artnet", whatever the file holds (DMXNet::word).
    std::string wire() const { return DMXNet::word(net); }

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("name", &DMXAlias::name), field("net", &DMXAlias::net),
                               field("universe", &DMXAlias::universe), field("priority", &DMXAlias::priority));
    }
    bool operator==(const DMXAlias&) const = default;
};
