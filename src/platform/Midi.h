#pragma once
// The MIDI system as the program sees it: clients with a notification
// callback, input ports that receive MIDI 1.0 universal MIDI packets (32-bit
// words), the machine's sources and destinations by display name, per-source
// connections carrying a reference value, output ports that send MIDI 1.0
// bytes to destinations, and virtual sources that other programs can listen
// to. Two backends stand behind it: the ALSA sequencer (MidiAlsa) and an
// in-memory one that tests wire up (MidiMemory).
//
// References are never reused within a run: a port that goes away and a new
// one that takes its place get different references, even where the backend
// reuses addresses.
//
// Every call may be made from any thread. Callbacks run on a thread of the
// layer (never while the layer holds a lock of its own) and must not wait
// for another thread: copy what arrived and hand it on. Once disposeClient()
// returns, none of that client's callbacks runs again.
#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

using MidiRef = std::uint32_t;  // 0 is "none"
using MidiClientRef = MidiRef;
using MidiPortRef = MidiRef;
using MidiEndpointRef = MidiRef;

// One received packet: whole universal MIDI packets of the MIDI 1.0 protocol
// (channel voice messages as 32-bit type-2 packets, SysEx as 64-bit SysEx7
// packets, system messages as type-1 packets), at most maxPacketWords words,
// stamped with the time it reached the computer.
struct MidiPacket {
    MonoTime timestamp;
    std::vector<std::uint32_t> words;
};
using MidiEventList = std::vector<MidiPacket>;
inline constexpr std::size_t maxPacketWords = 64;

enum class MidiNotice {
    setupChanged,  // a source or destination appeared, went away or changed
};

// The outcome of a call: ok when reason is empty. midiMissing marks the one
// reason that covers everything: this computer has no usable MIDI system.
struct MidiStatus {
    std::string reason;
    bool midiMissing = false;
    bool ok() const { return reason.empty(); }
    static MidiStatus failed(std::string why) { return {std::move(why), false}; }
};

template <class T>
struct MidiResult {
    T value{};
    MidiStatus status;
    bool ok() const { return status.ok(); }
};

class MidiSystem {
public:
    using NotifyFn = std::function<void(MidiNotice)>;
    // The packets of one source, with the reference value its connection was
    // made with.
    using ReceiveFn = std::function<void(const MidiEventList& packets, std::uint64_t connectionRef)>;

    // The system the program uses: the ALSA sequencer unless a test installed
    // another with setShared().
    static std::shared_ptr<MidiSystem> shared();
    static void setShared(std::shared_ptr<MidiSystem> system);

    virtual ~MidiSystem() = default;

    // Why this computer has no MIDI, or nothing when it has.
    virtual std::optional<std::string> missingReason() = 0;
    // The same reason, answered to the first caller only, so that "no MIDI
    // here" is said once however many parts of the program find it out.
    std::optional<std::string> missingNoticeOnce();

    virtual MidiResult<MidiClientRef> createClient(const std::string& name, NotifyFn notify) = 0;
    virtual MidiResult<MidiPortRef> createInputPort(MidiClientRef client, const std::string& name,
                                                    ReceiveFn receive) = 0;
    virtual MidiResult<MidiPortRef> createOutputPort(MidiClientRef client, const std::string& name) = 0;
    // A virtual source other programs see under this name and can listen to.
    virtual MidiResult<MidiEndpointRef> createSource(MidiClientRef client, const std::string& name) = 0;
    // Removes the client with its ports and virtual sources.
    virtual void disposeClient(MidiClientRef client) = 0;

    // The machine's endpoints as they are now, the program's own virtual
    // sources included.
    virtual std::vector<MidiEndpointRef> sources() = 0;
    virtual std::vector<MidiEndpointRef> destinations() = 0;
    // The name an operator knows the endpoint by (on ALSA the port's name,
    // else its program's); empty when it has none, nothing once it is gone.
    virtual std::optional<std::string> displayName(MidiEndpointRef endpoint) = 0;

    virtual MidiStatus connectSource(MidiPortRef inPort, MidiEndpointRef source,
                                     std::uint64_t connectionRef) = 0;
    virtual MidiStatus disconnectSource(MidiPortRef inPort, MidiEndpointRef source) = 0;

    // Sends whole MIDI 1.0 messages (full status bytes, no running status;
    // SysEx from F0 to F7) through an output port to one destination.
    virtual MidiStatus send(MidiPortRef outPort, MidiEndpointRef destination,
                            std::span<const std::uint8_t> bytes) = 0;
    // Sends whole MIDI 1.0 messages out of one of the program's virtual
    // sources, to whoever listens to it (nobody listening is no failure).
    virtual MidiStatus sendFromSource(MidiEndpointRef virtualSource,
                                      std::span<const std::uint8_t> bytes) = 0;

private:
    std::atomic<bool> missingSaid_{false};
};

} // namespace platform
