#pragma once
// What one running action list resolves names against, copied on the main
// thread when the list is started: OSC destinations, interface pins and
// rules, the show's MSC address, MIDI and DMX aliases with this machine's
// MIDI wiring, the names of suspended devices and the device clients. A list
// that waits keeps using its copy, so edits made meanwhile take effect for
// the next list only.
//
// The device clients are the live ones, held shared: a reconcile that drops
// a client while a list waits cannot free one the list is about to use.
#include "model/DMXAlias.h"
#include "model/IfaceRule.h"
#include "model/MIDIAlias.h"
#include "model/MIDIBinding.h"
#include "model/OSCDestination.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct Settings;
struct MachineConfig;
class VideohubClient;
class HyperDeckClient;
class PTZClient;
class HeloClient;
class GalaxyClient;
class ModbusClient;

// Where a MIDI step goes and how MSC is addressed through it.
struct MIDIResolution {
    std::optional<std::string> out;  // destination display name; absent: our own virtual source
    int pcOff = 0;                   // subtracted from program numbers
    std::optional<std::string> fault;  // why nothing may be sent
    std::optional<int> mscDev;         // absent: no device ID is set anywhere
    int mscFmt = 127;
    // Why no MSC may be sent this way: the device ID the file holds is not
    // one a receiver can be addressed by.
    std::optional<std::string> mscFault;
};

struct RunSnapshot {
    std::vector<OSCDestination> oscDestinations;
    std::map<std::string, std::string> pins;  // alias or destination name → interface name
    std::vector<IfaceRule> rules;             // effective rules
    // The interfaces present and the one holding the default route, when
    // the list was started: a pin to an interface that is not here leaves
    // by the default route, under its switches. Both only for a list with a
    // DMX step, the one kind that reads them.
    std::set<std::string> present;
    std::optional<std::string> defaultRoute;
    std::optional<int> mscDeviceID;           // the show's, held to 0–127
    std::optional<std::int64_t> mscDeviceIDAsStored;  // the show's, as the file holds it
    int mscFormat = 127;                      // the show's, held to 0–127
    std::vector<MIDIAlias> midiAliases;
    std::map<std::string, MIDIBinding> midiBindings;
    std::vector<DMXAlias> dmxAliases;
    std::set<std::string> suspended;  // names of suspended devices of every kind

    // Under the empty name: the primary hub, for steps that name none.
    std::map<std::string, std::shared_ptr<VideohubClient>> videohubs;
    std::map<std::string, std::shared_ptr<HyperDeckClient>> hyperdecks;
    std::map<std::string, std::shared_ptr<PTZClient>> ptzCameras;
    std::map<std::string, std::shared_ptr<HeloClient>> helos;
    std::map<std::string, std::shared_ptr<GalaxyClient>> galaxies;
    std::map<std::string, std::shared_ptr<ModbusClient>> gpioBoxes;

    // Everything but the clients; the DMX aliases only for a list that sets
    // DMX levels (a show on hundreds of universes has as many aliases, and a
    // desk's fade starts lists by the hundred a second).
    static RunSnapshot of(const Settings& settings, const MachineConfig& machine, bool setsDMX);

    MIDIResolution midiResolve(const std::optional<std::string>& alias) const;

    // Whether a rule of that name exists (the first one), is not switched
    // off and passes the test.
    bool txPermitted(const std::string& iface, bool (IfaceRule::*test)() const) const;

    // The interface a name is pinned to; an empty pin counts as none.
    std::optional<std::string> pin(const std::string& name) const;
    const OSCDestination* destination(const std::string& name) const;
    const DMXAlias* dmxAlias(const std::string& name) const;
};
