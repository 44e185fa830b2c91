#pragma once
// The MIDI system over the ALSA sequencer. The program is one sequencer
// client named "Parlane"; the MIDI clients of the layer are its own
// bookkeeping inside it. Input ports, output ports and the port that hears
// the sequencer's announcements are private to the program (nobody else can
// route to or from them); a virtual source is a port other programs can
// subscribe to, named as the show says.
//
// The sequencer's port announcements stand in for the setup-changed notice.
// ALSA hands the address of a port that went away to the next port that
// comes, so an address is forgotten the moment its port goes: a new port at
// the same address is a new endpoint with a new reference.
//
// Incoming events are turned into universal MIDI packets here, on the
// layer's own thread ("parlane.midi"), stamped with the time that thread
// woke for them. Without a sequencer device (/dev/snd/seq) every call fails
// with one reason, and the program runs without MIDI.
#include "platform/Midi.h"

#include <memory>

namespace platform {

class AlsaMidiSystem final : public MidiSystem {
public:
    AlsaMidiSystem();
    ~AlsaMidiSystem() override;
    AlsaMidiSystem(const AlsaMidiSystem&) = delete;
    AlsaMidiSystem& operator=(const AlsaMidiSystem&) = delete;

    std::optional<std::string> missingReason() override;
    MidiResult<MidiClientRef> createClient(const std::string& name, NotifyFn notify) override;
    MidiResult<MidiPortRef> createInputPort(MidiClientRef client, const std::string& name,
                                            ReceiveFn receive) override;
    MidiResult<MidiPortRef> createOutputPort(MidiClientRef client, const std::string& name) override;
    MidiResult<MidiEndpointRef> createSource(MidiClientRef client, const std::string& name) override;
    void disposeClient(MidiClientRef client) override;
    std::vector<MidiEndpointRef> sources() override;
    std::vector<MidiEndpointRef> destinations() override;
    std::optional<std::string> displayName(MidiEndpointRef endpoint) override;
    MidiStatus connectSource(MidiPortRef inPort, MidiEndpointRef source, std::uint64_t connectionRef) override;
    MidiStatus disconnectSource(MidiPortRef inPort, MidiEndpointRef source) override;
    MidiStatus send(MidiPortRef outPort, MidiEndpointRef destination,
                    std::span<const std::uint8_t> bytes) override;
    MidiStatus sendFromSource(MidiEndpointRef virtualSource, std::span<const std::uint8_t> bytes) override;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace platform
