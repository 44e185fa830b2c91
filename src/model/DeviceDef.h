#pragma once
// The network devices a show names and the settings list, for the five kinds
// whose definition is only where the device is: Videohub routers, HyperDeck
// recorders, HELO recorders and streamers, Eos consoles and cameras with a
// REST interface. PTZ cameras (PTZDef.h) and GALAXY processors
// (GalaxyDevice.h) carry a little more.
//
// Cues and camera links refer to a device by `name`. Each kind is its own
// type, so a list of one kind never takes a definition of another.
//
// JSON: {"name": ..., "host": ..., "mac": ..., "followMAC": ..., "suspended": ...};
// name and host always written, the others only when set. Every kind reads
// leniently (absent name or host: empty) except CameraDef, which requires
// name and host: a camera without them fails the whole document.
#include "model/JsonFields.h"
#include "model/MACFollowing.h"
#include "model/Suspendable.h"

#include <optional>
#include <string>

enum class DeviceDefKind { videohub, hyperDeck, helo, eos, camera };

template <DeviceDefKind Kind>
struct DeviceDef {
    std::string name;
    std::string host;                    // address or host name, optionally ":port"
    std::optional<std::string> mac;      // learned or entered; used to follow the device
    std::optional<bool> followMAC;       // not set: followed
    std::optional<bool> suspended;       // not set: running

    static constexpr jsonio::Reading jsonReading =
        Kind == DeviceDefKind::camera ? jsonio::Reading::strict : jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        return std::make_tuple(jsonio::field("name", &DeviceDef::name), jsonio::field("host", &DeviceDef::host),
                               jsonio::field("mac", &DeviceDef::mac),
                               jsonio::field("followMAC", &DeviceDef::followMAC),
                               jsonio::field("suspended", &DeviceDef::suspended));
    }
    bool operator==(const DeviceDef&) const = default;
};

using VideohubDef = DeviceDef<DeviceDefKind::videohub>;
using HyperDeckDef = DeviceDef<DeviceDefKind::hyperDeck>;
using HeloDef = DeviceDef<DeviceDefKind::helo>;
using EosDef = DeviceDef<DeviceDefKind::eos>;
using CameraDef = DeviceDef<DeviceDefKind::camera>;
