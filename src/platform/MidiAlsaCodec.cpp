/*
 * Translates between ALSA sequencer events and MIDI 1.0 bytes, going on to universal MIDI packets
 * for input. bytesOf() spells an event out as messages, and umpOf() feeds those to a writer that
 * the caller keeps for the stream; eventsFor() goes the other way, with one event for each
 * message. Incoming values out of range give an empty result instead of being clamped, while
 * outgoing bytes that cannot be split are refused with a reason. Source and destination of
 * outgoing events are left for the sender to fill in.
 */
#include "platform/MidiAlsaCodec.h"

#include "platform/MidiBytes.h"

#include <cstring>

namespace platform::MidiAlsaCodec {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes an int so that a negative event value fails the test; narrowed to a byte first, it could
// pass as valid data.
bool data7(int v) { return v >= 0 && v <= 0x7F; }
bool data14(int v) { return v >= 0 && v <= 0x3FFF; }

std::uint8_t u8(int v) { return static_cast<std::uint8_t>(v); }

// Channel 2, note 60, velocity 100 with kind 0x90 gives 92 3C 64.
Bytes noteMessage(std::uint8_t kind, const snd_seq_ev_note_t& n) {
    if (n.channel > 15 || !data7(n.note) || !data7(n.velocity)) return {};
    return {u8(kind | n.channel), n.note, n.velocity};
}

Bytes controlMessage(std::uint8_t kind, const snd_seq_ev_ctrl_t& c, int value) {
    if (c.channel > 15 || !data7(value)) return {};
    // Program change and channel pressure have a single data byte, so param is neither sent nor
    // checked for them.
    if (kind == 0xC0 || kind == 0xD0) return {u8(kind | c.channel), u8(value)};
    if (c.param > 0x7F) return {};
    return {u8(kind | c.channel), u8(c.param), u8(value)};
}

// A parameter number and a 14-bit value as four controller messages, in the
// order a device sends them: parameter MSB, parameter LSB, data entry MSB,
// data entry LSB.
Bytes parameterMessages(const snd_seq_ev_ctrl_t& c, std::uint8_t msbController, std::uint8_t lsbController) {
    // Numbers are split into 7-bit halves: parameter 130 becomes 01 and 02, since 130 = 1 * 128 +
    // 2.
    if (c.channel > 15 || c.param > 0x3FFF || !data14(c.value)) return {};
    const std::uint8_t s = u8(0xB0 | c.channel);
    return {s, msbController, u8(c.param >> 7), s, lsbController, u8(c.param & 0x7F),
            s, 0x06, u8(c.value >> 7),          s, 0x26, u8(c.value & 0x7F)};
}

} // namespace

std::vector<std::uint8_t> bytesOf(const snd_seq_event_t& ev) {
    const auto& c = ev.data.control;
    switch (ev.type) {
    case SND_SEQ_EVENT_NOTEOFF: return noteMessage(0x80, ev.data.note);
    case SND_SEQ_EVENT_NOTEON: return noteMessage(0x90, ev.data.note);
    case SND_SEQ_EVENT_KEYPRESS: return noteMessage(0xA0, ev.data.note);
    case SND_SEQ_EVENT_CONTROLLER: return controlMessage(0xB0, c, c.value);
    case SND_SEQ_EVENT_PGMCHANGE: return controlMessage(0xC0, c, c.value);
    case SND_SEQ_EVENT_CHANPRESS: return controlMessage(0xD0, c, c.value);
    case SND_SEQ_EVENT_PITCHBEND: {
        if (c.channel > 15 || c.value < -8192 || c.value > 8191) return {};
        // ALSA centres the bend on 0 and MIDI on 8192, low half first: 0 becomes 00 40, -8192
        // becomes 00 00 and 8191 becomes 7F 7F.
        const int v = c.value + 8192;
        return {u8(0xE0 | c.channel), u8(v & 0x7F), u8(v >> 7)};
    }
    case SND_SEQ_EVENT_CONTROL14: {
        if (c.channel > 15 || c.param > 0x7F) return {};
        const std::uint8_t s = u8(0xB0 | c.channel);
        // Controllers below 0x20 have a partner 0x20 higher for the low half. Controller 7 with
        // value 1000 on channel 0 gives B0 07 07 B0 27 68. The others have no partner and take a
        // 7-bit value.
        if (c.param < 0x20) {
            if (!data14(c.value)) return {};
            return {s, u8(c.param), u8(c.value >> 7), s, u8(c.param + 0x20), u8(c.value & 0x7F)};
        }
        if (!data7(c.value)) return {};
        return {s, u8(c.param), u8(c.value)};
    }
    case SND_SEQ_EVENT_NONREGPARAM: return parameterMessages(c, 0x63, 0x62);
    case SND_SEQ_EVENT_REGPARAM: return parameterMessages(c, 0x65, 0x64);
    case SND_SEQ_EVENT_QFRAME:
        if (!data7(c.value)) return {};
        return {0xF1, u8(c.value)};
    case SND_SEQ_EVENT_SONGPOS:
        if (!data14(c.value)) return {};
        return {0xF2, u8(c.value & 0x7F), u8(c.value >> 7)};
    case SND_SEQ_EVENT_SONGSEL:
        if (!data7(c.value)) return {};
        return {0xF3, u8(c.value)};
    case SND_SEQ_EVENT_TUNE_REQUEST: return {0xF6};
    case SND_SEQ_EVENT_CLOCK: return {0xF8};
    case SND_SEQ_EVENT_START: return {0xFA};
    case SND_SEQ_EVENT_CONTINUE: return {0xFB};
    case SND_SEQ_EVENT_STOP: return {0xFC};
    case SND_SEQ_EVENT_SENSING: return {0xFE};
    case SND_SEQ_EVENT_RESET: return {0xFF};
    case SND_SEQ_EVENT_SYSEX: {
        // The data lies outside the event, and the pointer and length mean something only when the
        // flags say variable length. The bytes are copied as they are, so a piece of a longer
        // SysEx may lack F0 or F7.
        if ((ev.flags & SND_SEQ_EVENT_LENGTH_MASK) != SND_SEQ_EVENT_LENGTH_VARIABLE) return {};
        if (ev.data.ext.ptr == nullptr || ev.data.ext.len == 0) return {};
        const auto* p = static_cast<const std::uint8_t*>(ev.data.ext.ptr);
        return Bytes(p, p + ev.data.ext.len);
    }
    default: return {};
    }
}

std::vector<std::uint32_t> umpOf(const snd_seq_event_t& ev, MidiUmpWriter& writer) {
    std::vector<std::uint32_t> words;
    const Bytes bytes = bytesOf(ev);
    // The writer keeps its state from call to call, so events of one stream must be fed in the
    // order they arrived.
    writer.feed(bytes, words);
    return words;
}

Events eventsFor(std::span<const std::uint8_t> bytes) {
    Events out;
    const MidiBytes::Split split = MidiBytes::split(bytes);
    if (!split.ok()) {
        out.reason = split.reason;
        return out;
    }
    for (const auto m : split.messages) {
        snd_seq_event_t ev;
        // Clears the fields that the cases below do not set, so no stray values are sent.
        std::memset(&ev, 0, sizeof ev);
        snd_seq_ev_set_fixed(&ev);
        const std::uint8_t status = m[0];
        const std::uint8_t channel = status & 0x0F;
        const std::uint8_t d1 = m.size() > 1 ? m[1] : 0;
        const std::uint8_t d2 = m.size() > 2 ? m[2] : 0;
        auto note = [&](snd_seq_event_type_t type) {
            ev.type = type;
            ev.data.note.channel = channel;
            ev.data.note.note = d1;
            ev.data.note.velocity = d2;
        };
        auto control = [&](snd_seq_event_type_t type, unsigned param, int value) {
            ev.type = type;
            ev.data.control.channel = channel;
            ev.data.control.param = param;
            ev.data.control.value = value;
        };
        // Channel messages are matched without their channel, so 0x93 is handled as 0x90; system
        // messages need the whole byte, as their low half tells them apart.
        switch (status < 0xF0 ? (status & 0xF0) : status) {
        case 0x80: note(SND_SEQ_EVENT_NOTEOFF); break;
        case 0x90: note(SND_SEQ_EVENT_NOTEON); break;
        case 0xA0: note(SND_SEQ_EVENT_KEYPRESS); break;
        // Controllers go out one by one: a parameter sequence or a 14-bit pair is not gathered
        // back into a single event.
        case 0xB0: control(SND_SEQ_EVENT_CONTROLLER, d1, d2); break;
        case 0xC0: control(SND_SEQ_EVENT_PGMCHANGE, 0, d1); break;
        case 0xD0: control(SND_SEQ_EVENT_CHANPRESS, 0, d1); break;
        // Undoes the shift in bytesOf(): data bytes 00 40 make 8192, which becomes 0.
        case 0xE0: control(SND_SEQ_EVENT_PITCHBEND, 0, ((d2 << 7) | d1) - 8192); break;
        case 0xF0:
            // The event carries the whole message, F0 and F7 included.
            snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(m.size()), const_cast<std::uint8_t*>(m.data()));
            // The event holds a pointer, not a copy, so the message bytes must stay in place until
            // the event has been sent.
            break;
        case 0xF1: control(SND_SEQ_EVENT_QFRAME, 0, d1); break;
        // The low half comes first on the wire: F2 08 01 is position 1 * 128 + 8 = 136.
        case 0xF2: control(SND_SEQ_EVENT_SONGPOS, 0, (d2 << 7) | d1); break;
        case 0xF3: control(SND_SEQ_EVENT_SONGSEL, 0, d1); break;
        case 0xF6: ev.type = SND_SEQ_EVENT_TUNE_REQUEST; break;
        case 0xF8: ev.type = SND_SEQ_EVENT_CLOCK; break;
        case 0xFA: ev.type = SND_SEQ_EVENT_START; break;
        case 0xFB: ev.type = SND_SEQ_EVENT_CONTINUE; break;
        case 0xFC: ev.type = SND_SEQ_EVENT_STOP; break;
        case 0xFE: ev.type = SND_SEQ_EVENT_SENSING; break;
        case 0xFF: ev.type = SND_SEQ_EVENT_RESET; break;
        default: break;  // MidiBytes::split lets no other status through
        }
        out.events.push_back(ev);
    }
    return out;
}

} // namespace platform::MidiAlsaCodec
