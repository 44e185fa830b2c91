#pragma once
// How a MIDI alias is wired on this machine: the display names of the MIDI
// source it listens to and the destination it sends to, and a switch for
// each direction. Kept in the machine record under the alias's name, never
// in the show. Port names are compared as exact text.
//
// JSON (lenient): "rx" and "tx" always written, the ports only when set.
// MIDIBinding{} has no ports and both switches off.
#include "model/JsonFields.h"

#include <optional>
#include <string>

struct MIDIBinding {
    std::optional<std::string> inPort;
    std::optional<std::string> outPort;
    bool rx = false;  // the MIDI input hears inPort through this alias
    bool tx = false;  // cues may send through this alias

    // The source listened to; an empty name counts as not wired.
    std::optional<std::string> effInPort() const {
        if (inPort && !inPort->empty()) return inPort;
        return std::nullopt;
    }

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("inPort", &MIDIBinding::inPort), field("outPort", &MIDIBinding::outPort),
                               field("rx", &MIDIBinding::rx), field("tx", &MIDIBinding::tx));
    }
    bool operator==(const MIDIBinding&) const = default;
};
