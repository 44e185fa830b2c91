#pragma once
// Every show-level setting: the aliases cues name, the device definitions,
// how OSC input listens, the show's default MSC address, the remote enable
// and disable triggers, sACN and Art-Net sending, backups, camera links,
// timeouts and the show's debounce. Stored as the "settings" object of the
// show document.
//
// Most fields are optional: a setting the operator never touched stays
// unset through a read and a write, so a save never invents keys, and the
// value it stands for is worked out where it is used, by the eff…
// accessors below. The nine plain fields (the alias and destination lists,
// OSC input switch and port, start state, the legacy single Videohub pair
// and the MIDI output name) are always written.
//
// Settings{} is a new show's settings: everything unset except mscNoDefault,
// which is true, so a new show writes "mscNoDefault": true from its first
// save. Reading is lenient but starts from nothing set: an absent
// mscNoDefault stays unset (the document's migration looks at exactly
// that), and an absent plain field takes its default. A value of the wrong
// type, a number out of its field's range or a failing nested reader fails
// the whole read. Keys that name no field (a "midiAliases" key among them:
// the aliases live under "midiSlots") are dropped by the next save.
#include "model/CameraLink.h"
#include "model/DMXAlias.h"
#include "model/DeviceDef.h"
#include "model/GPIOBoxDef.h"
#include "model/GalaxyDevice.h"
#include "model/JsonFields.h"
#include "model/LegacyCameraPatch.h"
#include "model/MIDIAlias.h"
#include "model/OSCDestination.h"
#include "model/PTZDef.h"
#include "model/RemoteDMX.h"
#include "model/RemoteTrigger.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Settings {
    static constexpr std::uint16_t defaultOscInPort = 57130;
    static constexpr std::uint16_t defaultBeaconPort = 57131;
    static constexpr std::int64_t defaultMSCOutFormat = 127;  // all types
    static constexpr std::int64_t defaultSacnPriority = 100;
    static constexpr std::int64_t defaultBackupKeep = 50;
    static constexpr double defaultDmxLossSeconds = 2.5;
    static constexpr double defaultDmxSilentSeconds = 10.0;
    static constexpr std::int64_t defaultDebounceMs = 100;
    static constexpr std::string_view defaultOscInTCPFraming = "auto";
    static constexpr std::string_view defaultRemoteEnableOSC = "/parlane/enable";
    static constexpr std::string_view defaultRemoteDisableOSC = "/parlane/disable";
    static constexpr std::string_view defaultMidiOutName = "Parlane Out";
    // The name of the one Videohub the legacy pair stands for.
    static constexpr std::string_view legacyVideohubName = "videohub";

    std::optional<bool> beaconEnabled;
    std::optional<std::uint16_t> beaconPort;
    // Interface names the beacon goes out on, separated by commas or blanks;
    // unset: the beacon's own choice. Passed on as stored.
    std::optional<std::string> beaconInterfaces;
    // The show's MSC device ID for aliases that name none; unset: no such
    // MSC is sent.
    std::optional<std::int64_t> mscOutDeviceID;
    // Marks a show that has passed the MSC migration.
    std::optional<bool> mscNoDefault = true;
    std::optional<std::int64_t> mscOutFormat;
    std::optional<std::vector<GalaxyDevice>> galaxies;
    std::optional<bool> midiInEnabled;
    std::vector<MIDIAlias> midiAliases;  // key "midiSlots"
    std::vector<DMXAlias> dmxAliases;    // key "dmxSlots"
    bool oscInEnabled = false;
    std::uint16_t oscInPort = defaultOscInPort;
    std::optional<bool> oscInTCP;  // OSC also over TCP on the same port
    std::optional<std::string> oscInTCPFraming;
    std::optional<bool> applyStateOnEnable;
    std::vector<OSCDestination> oscDestinations;
    bool startEnabled = false;
    std::optional<RemoteTrigger> remoteEnableMIDI;
    std::optional<RemoteTrigger> remoteDisableMIDI;
    std::optional<std::string> remoteEnableOSC;
    std::optional<std::string> remoteDisableOSC;
    std::optional<RemoteDMX> remoteDMX;
    std::optional<bool> artnetLegacyBroadcast;
    std::optional<std::int64_t> sacnPriority;
    std::optional<bool> sacnIPv4;
    std::optional<bool> sacnIPv6;
    std::optional<bool> backupsEnabled;
    std::optional<std::int64_t> backupKeep;
    // The single Videohub of older shows, outside the videohubs list; kept
    // and written back unchanged (see effVideohubs).
    bool videohubEnabled = false;
    std::string videohubHost;
    std::optional<std::vector<VideohubDef>> videohubs;
    std::optional<std::vector<HyperDeckDef>> hyperdecks;
    std::optional<std::vector<CameraDef>> cameras;
    std::optional<std::vector<PTZDef>> ptzCameras;
    std::optional<std::vector<EosDef>> eosConsoles;
    std::optional<std::vector<GPIOBoxDef>> gpioBoxes;
    std::optional<std::vector<HeloDef>> helos;
    std::optional<std::vector<CameraLink>> cameraLinks;
    std::optional<double> dmxLossSeconds;
    std::optional<double> dmxSilentSeconds;
    std::optional<std::int64_t> debounceMs;
    // The older form of camera links; the document reader turns them into
    // cameraLinks and clears them on every load.
    std::optional<std::vector<LegacyCameraPatch>> cameraPatches;
    // The virtual MIDI source the program publishes.
    std::string midiOutName{defaultMidiOutName};

    // ---- effective values: what an unset (or out-of-range) setting means

    bool effBeaconEnabled() const { return beaconEnabled.value_or(true); }
    // Port 0 is no destination: a show that stored it beacons on the default.
    std::uint16_t effBeaconPort() const { return beaconPort.value_or(0) != 0 ? *beaconPort : defaultBeaconPort; }
    // Held to 0–127; unset when the show names no device ID.
    std::optional<int> effMSCOutDeviceID() const;
    // Held to 0–127; 127 (all types) when unset.
    int effMSCOutFormat() const;
    // False: every received MIDI message is ignored.
    bool effMidiInEnabled() const { return midiInEnabled.value_or(true); }
    bool effOscInTCP() const { return oscInTCP.value_or(true); }
    std::string effOscInTCPFraming() const { return oscInTCPFraming.value_or(std::string(defaultOscInTCPFraming)); }
    // Whether the conditions already met by the current DMX levels and GPIO
    // inputs are applied when the show is enabled or a document opened.
    bool effApplyStateOnEnable() const { return applyStateOnEnable.value_or(true); }
    std::string effRemoteEnableOSC() const { return remoteEnableOSC.value_or(std::string(defaultRemoteEnableOSC)); }
    std::string effRemoteDisableOSC() const {
        return remoteDisableOSC.value_or(std::string(defaultRemoteDisableOSC));
    }
    bool effArtnetLegacyBroadcast() const { return artnetLegacyBroadcast.value_or(false); }
    std::int64_t effSacnPriority() const { return sacnPriority.value_or(defaultSacnPriority); }
    bool effSacnIPv4() const { return sacnIPv4.value_or(true); }
    bool effSacnIPv6() const { return sacnIPv6.value_or(false); }
    // Only an explicit false stops backups.
    bool effBackupsEnabled() const { return backupsEnabled.value_or(true); }
    // At least 1.
    std::int64_t effBackupKeep() const;
    // Whether the show lists Videohubs of its own: videohubs set and not
    // empty. While it does, the legacy pair has no effect.
    bool listsVideohubs() const { return videohubs && !videohubs->empty(); }
    // The one hub an older show runs: while the show lists no Videohubs,
    // the legacy pair is on and names a host, a definition "videohub" at
    // videohubHost with every optional field unset; else none.
    std::optional<VideohubDef> legacyVideohub() const;
    // The Videohub definitions the show runs: videohubs, else the legacy
    // hub, else none.
    std::vector<VideohubDef> effVideohubs() const;
    double effDmxLossSeconds() const { return dmxLossSeconds.value_or(defaultDmxLossSeconds); }
    double effDmxSilentSeconds() const { return dmxSilentSeconds.value_or(defaultDmxSilentSeconds); }
    // The show-wide debounce: at least 0; 100 when unset.
    std::int64_t effDebounceMs() const;

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(
            field("beaconEnabled", &Settings::beaconEnabled), field("beaconPort", &Settings::beaconPort),
            field("beaconInterfaces", &Settings::beaconInterfaces),
            field("mscOutDeviceID", &Settings::mscOutDeviceID), field("mscNoDefault", &Settings::mscNoDefault),
            field("mscOutFormat", &Settings::mscOutFormat), field("galaxies", &Settings::galaxies),
            field("midiInEnabled", &Settings::midiInEnabled), field("midiSlots", &Settings::midiAliases),
            field("dmxSlots", &Settings::dmxAliases), field("oscInEnabled", &Settings::oscInEnabled),
            field("oscInPort", &Settings::oscInPort), field("oscInTCP", &Settings::oscInTCP),
            field("oscInTCPFraming", &Settings::oscInTCPFraming),
            field("applyStateOnEnable", &Settings::applyStateOnEnable),
            field("oscDestinations", &Settings::oscDestinations), field("startEnabled", &Settings::startEnabled),
            field("remoteEnableMIDI", &Settings::remoteEnableMIDI),
            field("remoteDisableMIDI", &Settings::remoteDisableMIDI),
            field("remoteEnableOSC", &Settings::remoteEnableOSC),
            field("remoteDisableOSC", &Settings::remoteDisableOSC), field("remoteDMX", &Settings::remoteDMX),
            field("artnetLegacyBroadcast", &Settings::artnetLegacyBroadcast),
            field("sacnPriority", &Settings::sacnPriority), field("sacnIPv4", &Settings::sacnIPv4),
            field("sacnIPv6", &Settings::sacnIPv6), field("backupsEnabled", &Settings::backupsEnabled),
            field("backupKeep", &Settings::backupKeep), field("videohubEnabled", &Settings::videohubEnabled),
            field("videohubHost", &Settings::videohubHost), field("videohubs", &Settings::videohubs),
            field("hyperdecks", &Settings::hyperdecks), field("cameras", &Settings::cameras),
            field("ptzCameras", &Settings::ptzCameras), field("eosConsoles", &Settings::eosConsoles),
            field("gpioBoxes", &Settings::gpioBoxes), field("helos", &Settings::helos),
            field("cameraLinks", &Settings::cameraLinks), field("dmxLossSeconds", &Settings::dmxLossSeconds),
            field("dmxSilentSeconds", &Settings::dmxSilentSeconds), field("debounceMs", &Settings::debounceMs),
            field("cameraPatches", &Settings::cameraPatches), field("midiOutName", &Settings::midiOutName));
    }
    bool operator==(const Settings&) const = default;
};
