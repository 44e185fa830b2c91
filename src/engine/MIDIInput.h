#pragma once
// The MIDI input part of the application object, with MIDI Show Control
// reception: every source of the machine is connected to one input port,
// and what arrives is heard through the show's MIDI aliases that this
// machine wires to the source and switches to receive.
#include "engine/CueEngine.h"
#include "engine/MSCCodec.h"
#include "engine/SysEx7Assembler.h"
#include "model/MIDIAlias.h"
#include "model/MIDIBinding.h"
#include "platform/Midi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class MIDIInput : public virtual CueEngine {
public:
    // An alias that receives on the port a message came from, with the name
    // it is reported and matched under (the port's name when its own is empty).
    struct MIDICandidate {
        MIDIAlias alias;
        std::string name;
    };
    std::shared_ptr<platform::MidiSystem> midiSystem;  // the system setupMIDI() listens to
    platform::MidiClientRef client = 0;
    platform::MidiPortRef inPort = 0;
    std::set<platform::MidiEndpointRef> connected;                // never shrinks
    std::map<platform::MidiEndpointRef, std::string> sourceNames;  // names as first seen
    std::map<platform::MidiEndpointRef, SysEx7Assembler> assemblers;
    std::set<std::string> midiDeafWarned;
    void setupMIDI();
    void connectSources();
    // A MIDI endpoint's name as first seen, "?" when it has none.
    std::string endpointName(platform::MidiEndpointRef endpoint);
    // The first alias of the show wired to this input port, receiving or not.
    std::optional<std::pair<MIDIAlias, MIDIBinding>> midiAlias(const std::string& portName) const;
    // The aliases that receive on this input port, in show order.
    std::vector<MIDICandidate> midiCandidates(const std::string& portName) const;
    // One received packet of universal MIDI packet words, on the main thread.
    void handle(const std::vector<std::uint32_t>& words, platform::MidiEndpointRef source);
    void handleMSCPayload(const std::vector<std::uint8_t>& payload, const std::vector<MIDICandidate>& candidates);
    void handleMSCGo(const MSCGo& go, const std::string& device);
};
