#pragma once
// A MIDI system held in memory, for tests: the test plays the rest of the
// machine (devices and other programs as sources and destinations), injects
// what they send, reads what the program sent them, and can make any step
// fail. Callbacks run on the thread that caused them: a test injecting from
// its own thread gets the receive callback there, as a program gets it on a
// thread of the MIDI system.
#include "platform/Midi.h"

#include <memory>

namespace platform {

class MemoryMidiSystem final : public MidiSystem {
public:
    enum class Step { client, inputPort, outputPort, source, connect, send };

    MemoryMidiSystem();
    ~MemoryMidiSystem() override;
    MemoryMidiSystem(const MemoryMidiSystem&) = delete;
    MemoryMidiSystem& operator=(const MemoryMidiSystem&) = delete;

    // ---- the test's side
    MidiEndpointRef addSource(const std::string& name);
    MidiEndpointRef addDestination(const std::string& name);
    // Takes any endpoint away (a device unplugged); what was sent to it stays readable.
    void removeEndpoint(MidiEndpointRef endpoint);
    // Packets from a source, to every input port connected to it.
    void inject(MidiEndpointRef source, const MidiEventList& packets);
    // MIDI 1.0 bytes from a source, turned into universal packets as the
    // sequencer backend turns a device's bytes (a SysEx may be cut over
    // several calls). Fails for an unknown source.
    MidiStatus injectBytes(MidiEndpointRef source, std::span<const std::uint8_t> bytes);
    // Each successful send() to the destination, in order.
    std::vector<std::vector<std::uint8_t>> sentTo(MidiEndpointRef destination) const;
    // Each successful sendFromSource() of a virtual source, in order.
    std::vector<std::vector<std::uint8_t>> sentFrom(MidiEndpointRef virtualSource) const;
    std::vector<MidiEndpointRef> connectedSources(MidiPortRef inPort) const;
    // From now on that step fails with the reason.
    void refuse(Step step, std::string reason);
    // From now on this behaves as a computer without MIDI.
    void makeMissing(std::string reason);

    // ---- the program's side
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
    // A new source or destination; every client hears of the change.
    MidiEndpointRef addEndpoint(bool source, const std::string& name);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
