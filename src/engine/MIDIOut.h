#pragma once
// The program's one MIDI sender: a MIDI client ("Parlane.out") with an
// output port ("Parlane.outport") and a virtual source that other programs
// on this computer can listen to, named by the show's MIDI-out setting when
// the program starts (it keeps that name for the life of the process).
//
// Each send is one whole MIDI 1.0 message (a channel message, or an MSC
// SysEx message from F0 to F7), sent to every destination whose display name
// equals the given name exactly (letter case counts), or out of the virtual
// source when no name is given. Destinations are looked up anew on every
// send, so a device plugged in after start-up is found by the next message
// that names it.
//
// Nothing is ever altered to fit: a channel outside 1–16, a data byte
// outside 0–127 or an MSC field the codec refuses sends nothing and answers
// why. A send that cannot happen (no MIDI on this computer, a port that
// could not be made, the MIDI system refusing) answers why as well.
//
// Made on the main thread at start-up and used from the action queue; it
// holds nothing that changes after construction.
#include "platform/Midi.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class MIDIOut {
public:
    struct Result {
        enum class Status {
            sent,           // handed to the MIDI system for every destination meant
            noDestination,  // no destination has that display name (or there is none at all)
            failed,         // nothing (or not everything) went out; reason says why
        };
        Status status = Status::sent;
        std::string reason;  // empty when sent

        bool ok() const { return status == Status::sent; }
        static Result sent() { return {}; }
        static Result failedBecause(std::string why) { return {Status::failed, std::move(why)}; }
    };

    explicit MIDIOut(const std::string& name,
                     std::shared_ptr<platform::MidiSystem> system = platform::MidiSystem::shared());
    ~MIDIOut();
    MIDIOut(const MIDIOut&) = delete;
    MIDIOut& operator=(const MIDIOut&) = delete;

    // What went wrong while the client, the virtual source or the output
    // port was made, for one monitor row at start-up; nothing when all three
    // were made. "No MIDI on this computer" is answered here only when no
    // other part of the program has said it yet.
    std::optional<std::string> setupFault() const { return setupFault_; }
    const std::string& sourceName() const { return name_; }
    // The virtual source this sender speaks out of (0 when it could not be
    // made), so the MIDI input can leave the program's own output unheard.
    platform::MidiEndpointRef virtualSource() const { return source_; }

    // Whole MIDI 1.0 messages, at most maxMessageBytes.
    Result emit(std::span<const std::uint8_t> bytes, const std::optional<std::string>& toMatching);

    // MIDI Show Control: GO of a cue (in a list, when given); STOP, RESUME,
    // ALL_OFF, RESTORE, RESET or GO_OFF by name (exact, upper case); FIRE of
    // a macro. Device ID, format and macro 0–127.
    Result sendMSCGo(std::string_view cue, const std::optional<std::string>& list, std::int64_t deviceID,
                     std::int64_t format, const std::optional<std::string>& toMatching);
    Result sendMSCCommand(std::string_view command, std::int64_t deviceID, std::int64_t format,
                          const std::optional<std::string>& toMatching);
    Result sendMSCFire(std::int64_t macro, std::int64_t deviceID, std::int64_t format,
                       const std::optional<std::string>& toMatching);

    // Channel messages, channel 1–16, data 0–127. sendNote is the note-on
    // and at once its note-off (velocity 0x00), as two separate messages.
    Result sendNote(std::int64_t note, std::int64_t velocity, std::int64_t channel,
                    const std::optional<std::string>& toMatching);
    Result sendNoteOn(std::int64_t note, std::int64_t velocity, std::int64_t channel,
                      const std::optional<std::string>& toMatching);
    Result sendNoteOff(std::int64_t note, std::int64_t channel, const std::optional<std::string>& toMatching);
    Result sendCC(std::int64_t cc, std::int64_t value, std::int64_t channel,
                  const std::optional<std::string>& toMatching);
    Result sendPC(std::int64_t program, std::int64_t channel, const std::optional<std::string>& toMatching);
    // Polyphonic key pressure.
    Result sendAT(std::int64_t note, std::int64_t value, std::int64_t channel,
                  const std::optional<std::string>& toMatching);

    // One message is one packet of the MIDI system; an MSC message is at
    // most 128 bytes.
    static constexpr std::size_t maxMessageBytes = 256;

private:
    static Result buildChannelMessage(std::uint8_t status, std::int64_t channel,
                                      std::initializer_list<std::pair<std::string_view, std::int64_t>> data,
                                      std::vector<std::uint8_t>& bytes);
    Result channelMessage(std::uint8_t status, std::int64_t channel,
                          std::initializer_list<std::pair<std::string_view, std::int64_t>> data,
                          const std::optional<std::string>& toMatching);

    std::shared_ptr<platform::MidiSystem> system_;
    std::string name_;
    platform::MidiClientRef client_ = 0;
    platform::MidiEndpointRef source_ = 0;
    platform::MidiPortRef outPort_ = 0;
    std::string clientProblem_;  // why there is no client
    std::string sourceProblem_;  // why there is no virtual source
    std::string portProblem_;    // why there is no output port
    std::optional<std::string> setupFault_;
};
