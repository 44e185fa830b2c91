#pragma once
// A show-level name for one piece of MIDI gear (Desk, Sound...). Cues name
// the alias, never a port; which port of this machine it stands for is the
// machine record's MIDIBinding under the alias's name, so a show moves
// between machines without changing its file.
//
// The alias also says how the gear counts program numbers and how MSC is
// addressed to and from it: which device IDs and command formats it hears
// (absent: any), and which device ID and format cues send through it
// (absent: the show's own).
//
// JSON (lenient): "name" and "pcBase1" always written, the optional fields
// only when set. {"name": "Desk"} counts programs from 0, hears any MSC and
// sends with the show's MSC address.
#include "model/JsonFields.h"
#include "model/MSCAddress.h"

#include <cstdint>
#include <optional>
#include <string>

struct MIDIAlias {
    std::string name;
    bool pcBase1 = false;  // the gear's manual counts programs 1–128
    std::optional<std::int64_t> defaultChannel;
    std::optional<MSCAddress::IDList> mscRxDeviceIDs;
    std::optional<MSCAddress::IDList> mscRxFormats;
    std::optional<std::int64_t> mscTxDeviceID;
    std::optional<std::int64_t> mscTxFormat;

    // What is added to a wire program number (0–127) to get the number the
    // operator sees and matches on: 1 for gear that counts from 1.
    int effProgramOffset() const { return pcBase1 ? 1 : 0; }

    // The device ID of MSC sent through this alias: its own, held to 0–127,
    // else the show's (already held to 0–127 by the caller; absent when the
    // show sets none, and then nothing may be sent).
    std::optional<int> effMSCTxDeviceID(std::optional<int> showDeviceID) const;
    // The command format of MSC sent through this alias: its own, held to
    // 1–127 (0 is no format), else the show's.
    int effMSCTxFormat(int showFormat) const;

    // Whether an arriving MSC message is for this alias.
    bool hearsMSC(std::int64_t deviceID, std::int64_t format) const;

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("name", &MIDIAlias::name), field("pcBase1", &MIDIAlias::pcBase1),
                               field("defaultChannel", &MIDIAlias::defaultChannel),
                               field("mscRxDeviceIDs", &MIDIAlias::mscRxDeviceIDs),
                               field("mscRxFormats", &MIDIAlias::mscRxFormats),
                               field("mscTxDeviceID", &MIDIAlias::mscTxDeviceID),
                               field("mscTxFormat", &MIDIAlias::mscTxFormat));
    }
    bool operator==(const MIDIAlias&) const = default;
};
