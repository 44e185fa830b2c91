#pragma once
// The ALSA sequencer's events on one side, MIDI 1.0 bytes and universal MIDI
// packets on the other. Pure conversions, kept apart from the backend so
// they can be checked without a sequencer.
#include "platform/MidiUmpWriter.h"

#include <alsa/asoundlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::MidiAlsaCodec {

// The MIDI 1.0 bytes an incoming event stands for. Events that are no MIDI
// message (announcements, queue control, user events) and events whose
// values do not fit their MIDI message give nothing. The composite events
// (14-bit controller, RPN, NRPN) become the controller messages a device
// sends for them. A SysEx event gives its bytes as they came: a long message
// may arrive cut over several events.
std::vector<std::uint8_t> bytesOf(const snd_seq_event_t& ev);

// The universal packets of one incoming event; the writer is the source's
// own and keeps a SysEx message open between its events.
std::vector<std::uint32_t> umpOf(const snd_seq_event_t& ev, MidiUmpWriter& writer);

struct Events {
    std::vector<snd_seq_event_t> events;
    std::string reason;  // why the bytes cannot be sent; empty when they can
    bool ok() const { return reason.empty(); }
};

// One event per whole MIDI 1.0 message, with type and data set and nothing
// else (source, destination and queue are the sender's). A SysEx event
// points into the bytes, which must outlive the events.
Events eventsFor(std::span<const std::uint8_t> bytes);

} // namespace platform::MidiAlsaCodec
