/*
 * Checks the translation between ALSA sequencer events, raw MIDI bytes and Universal MIDI Packet
 * words. Events become packets through umpOf, which works on a MidiUmpWriter; bytes become events
 * through eventsFor. The writer carries an unfinished SysEx from one event to the next, so the
 * pieces of one message must pass through the same writer in order. eventsFor gives either one
 * event per message or a reason and no events at all. The last test joins both directions and
 * compares the result with bytes fed straight to a writer.
 */
#include "platform/MidiAlsaCodec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace codec = platform::MidiAlsaCodec;
using platform::MidiUmpWriter;
using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

namespace {

// Starts from all zero bytes, so a field the caller does not set is 0 and not stack garbage. The
// length flag is fixed; sysex() switches it to variable.
snd_seq_event_t event(snd_seq_event_type_t type) {
    snd_seq_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = type;
    snd_seq_ev_set_fixed(&ev);
    return ev;
}

// The event fields are whole bytes, so values MIDI does not allow, such as channel 16, note 128 or
// velocity 200, survive the casts and reach the codec unchanged.
snd_seq_event_t note(snd_seq_event_type_t type, int channel, int key, int velocity) {
    auto ev = event(type);
    ev.data.note.channel = std::uint8_t(channel);
    ev.data.note.note = std::uint8_t(key);
    ev.data.note.velocity = std::uint8_t(velocity);
    return ev;
}

// The value stays a signed int: pitch bend runs from -8192 to 8191, and a negative program number
// must arrive as negative to be turned down.
snd_seq_event_t control(snd_seq_event_type_t type, int channel, unsigned param, int value) {
    auto ev = event(type);
    ev.data.control.channel = std::uint8_t(channel);
    ev.data.control.param = param;
    ev.data.control.value = value;
    return ev;
}

// The event only points at the caller's bytes. They must outlive it, hence the reference
// parameter: a by-value copy would be gone on return.
snd_seq_event_t sysex(Bytes& bytes) {
    auto ev = event(SND_SEQ_EVENT_SYSEX);
    snd_seq_ev_set_sysex(&ev, unsigned(bytes.size()), bytes.data());
    return ev;
}

// A new writer for each call, so no SysEx left open by one event can leak into the next. Messages
// cut over several events need a shared writer instead.
Words ump(const snd_seq_event_t& ev) {
    MidiUmpWriter w;
    return codec::umpOf(ev, w);
}

} // namespace

TEST(MidiAlsaCodec, IncomingEventsBecomeUniversalPackets) {
    // Reading the words: in 0x209F0164 the 2 marks a MIDI 1.0 channel message, the 0 is the group,
    // then come status 9F, note 01 and velocity 64. System messages start with 1. Pitch bend is
    // moved up by 8192 and split into 7-bit halves, low first: 0 becomes 0x2000, sent as 00 40. A
    // 14-bit value splits the same way, so (0x40 << 7) | 5 gives 0x40 on controller 7 and 5 on
    // controller 39, which is 7 + 32.
    struct Case { const char* what; snd_seq_event_t ev; Words out; };
    const std::vector<Case> cases = {
        {"note on, channel 16", note(SND_SEQ_EVENT_NOTEON, 15, 1, 100), {0x209F0164}},
        {"note on velocity 0", note(SND_SEQ_EVENT_NOTEON, 9, 60, 0), {0x20993C00}},
        {"note off keeps its velocity", note(SND_SEQ_EVENT_NOTEOFF, 0, 60, 64), {0x20803C40}},
        {"poly aftertouch", note(SND_SEQ_EVENT_KEYPRESS, 2, 60, 33), {0x20A23C21}},
        {"controller", control(SND_SEQ_EVENT_CONTROLLER, 1, 7, 127), {0x20B1077F}},
        {"program change 0", control(SND_SEQ_EVENT_PGMCHANGE, 0, 0, 0), {0x20C00000}},
        {"channel pressure", control(SND_SEQ_EVENT_CHANPRESS, 4, 0, 90), {0x20D45A00}},
        {"pitch bend lowest", control(SND_SEQ_EVENT_PITCHBEND, 0, 0, -8192), {0x20E00000}},
        {"pitch bend centre", control(SND_SEQ_EVENT_PITCHBEND, 0, 0, 0), {0x20E00040}},
        {"pitch bend highest", control(SND_SEQ_EVENT_PITCHBEND, 0, 0, 8191), {0x20E07F7F}},
        {"14-bit controller below 32: MSB then LSB",
         control(SND_SEQ_EVENT_CONTROL14, 0, 7, (0x40 << 7) | 5), {0x20B00740, 0x20B02705}},
        {"14-bit controller from 32: one message", control(SND_SEQ_EVENT_CONTROL14, 0, 64, 127), {0x20B0407F}},
        {"NRPN as four controllers",
         control(SND_SEQ_EVENT_NONREGPARAM, 3, (1 << 7) | 2, (3 << 7) | 4),
         {0x20B36301, 0x20B36202, 0x20B30603, 0x20B32604}},
        {"RPN as four controllers",
         control(SND_SEQ_EVENT_REGPARAM, 0, 0, 2 << 7), {0x20B06500, 0x20B06400, 0x20B00602, 0x20B02600}},
        {"song position", control(SND_SEQ_EVENT_SONGPOS, 0, 0, (2 << 7) | 1), {0x10F20102}},
        {"quarter frame", control(SND_SEQ_EVENT_QFRAME, 0, 0, 0x35), {0x10F13500}},
        {"clock", event(SND_SEQ_EVENT_CLOCK), {0x10F80000}},
        {"start", event(SND_SEQ_EVENT_START), {0x10FA0000}},
        {"stop", event(SND_SEQ_EVENT_STOP), {0x10FC0000}},
        {"active sensing", event(SND_SEQ_EVENT_SENSING), {0x10FE0000}},
        // Events no device sends as such, and values that do not fit their
        // message, are not turned into something else.
        {"port announcement", event(SND_SEQ_EVENT_PORT_START), {}},
        {"note with duration", note(SND_SEQ_EVENT_NOTE, 0, 60, 100), {}},
        {"channel 17", note(SND_SEQ_EVENT_NOTEON, 16, 60, 100), {}},
        {"note 128", note(SND_SEQ_EVENT_NOTEON, 0, 128, 100), {}},
        {"velocity 200", note(SND_SEQ_EVENT_NOTEON, 0, 60, 200), {}},
        {"controller 128", control(SND_SEQ_EVENT_CONTROLLER, 0, 128, 1), {}},
        {"controller value 128", control(SND_SEQ_EVENT_CONTROLLER, 0, 1, 128), {}},
        {"negative program", control(SND_SEQ_EVENT_PGMCHANGE, 0, 0, -1), {}},
        {"pitch bend past the top", control(SND_SEQ_EVENT_PITCHBEND, 0, 0, 8192), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ump(c.ev), c.out) << c.what;
}

TEST(MidiAlsaCodec, SysexCutOverEventsOfOneSourceArrivesAsOneMessage) {
    // A long message reaches the sequencer in pieces; the source's writer
    // keeps it open between them.
    Bytes first = {0xF0, 0x7F, 0x01, 0x02, 0x01, 0x01, 0x31, 0x2E, 0x35};
    // The first piece holds eight data bytes after F0. Six fill the start packet (0x3016...), and
    // 2E 35 wait in the writer. This piece adds 00 32 00, and F7 closes the message with a
    // five-byte end packet (0x3035...).
    Bytes second = {0x00, 0x32, 0x00, 0xF7};
    MidiUmpWriter w;
    EXPECT_EQ(codec::umpOf(sysex(first), w), (Words{0x30167F01, 0x02010131}));
    EXPECT_EQ(codec::umpOf(sysex(second), w), (Words{0x30352E35, 0x00320000}));

    // A SysEx event without its variable-length data gives nothing.
    auto broken = event(SND_SEQ_EVENT_SYSEX);
    // event() leaves the length flag fixed and the data pointer null, so there are no bytes here
    // to read.
    EXPECT_TRUE(ump(broken).empty());
}

TEST(MidiAlsaCodec, BytesBecomeOneEventPerMessage) {
    // Nine messages back to back, each with its own status byte. The SysEx starts at offset 17,
    // after five three-byte messages and one of two bytes.
    const Bytes bytes = {0x9F, 0x48, 0x7F, 0x80, 0x48, 0x00, 0xB0, 0x07, 0x65, 0xCF, 0x00, 0xA1, 0x3C, 0x10,
                         0xE0, 0x00, 0x40, 0xF0, 0x7F, 0x01, 0x02, 0x01, 0x02, 0xF7, 0xF8, 0xF2, 0x01, 0x02};
    const auto out = codec::eventsFor(bytes);
    ASSERT_TRUE(out.ok()) << out.reason;
    ASSERT_EQ(out.events.size(), 9u);
    const auto& e = out.events;
    EXPECT_EQ(e[0].type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(e[0].data.note.channel, 15);
    EXPECT_EQ(e[0].data.note.note, 0x48);
    EXPECT_EQ(e[0].data.note.velocity, 0x7F);
    EXPECT_EQ(e[1].type, SND_SEQ_EVENT_NOTEOFF);
    EXPECT_EQ(e[1].data.note.velocity, 0);
    EXPECT_EQ(e[2].type, SND_SEQ_EVENT_CONTROLLER);
    EXPECT_EQ(e[2].data.control.param, 7u);
    EXPECT_EQ(e[2].data.control.value, 0x65);
    EXPECT_EQ(e[3].type, SND_SEQ_EVENT_PGMCHANGE);
    EXPECT_EQ(e[3].data.control.channel, 15);
    EXPECT_EQ(e[3].data.control.value, 0);
    EXPECT_EQ(e[4].type, SND_SEQ_EVENT_KEYPRESS);
    EXPECT_EQ(e[4].data.note.velocity, 0x10);
    EXPECT_EQ(e[5].type, SND_SEQ_EVENT_PITCHBEND);
    // E0 00 40 is 0x40 << 7 = 8192 on the wire; the event's value is centred, so 8192 is taken off
    // and 0 is left.
    EXPECT_EQ(e[5].data.control.value, 0);
    EXPECT_EQ(e[6].type, SND_SEQ_EVENT_SYSEX);
    EXPECT_EQ(e[6].flags & SND_SEQ_EVENT_LENGTH_MASK, SND_SEQ_EVENT_LENGTH_VARIABLE);
    const unsigned length = e[6].data.ext.len;  // a packed struct: read by value
    const void* data = e[6].data.ext.ptr;
    EXPECT_EQ(length, 7u);
    // The event points into the input instead of holding a copy, so the input bytes must stay
    // alive and unmoved until the event has been sent.
    EXPECT_EQ(data, bytes.data() + 17);  // the whole message, F0 to F7, in place
    EXPECT_EQ(e[7].type, SND_SEQ_EVENT_CLOCK);
    EXPECT_EQ(e[8].type, SND_SEQ_EVENT_SONGPOS);
    EXPECT_EQ(e[8].data.control.value, (2 << 7) | 1);
    for (const auto& ev : out.events) EXPECT_EQ(ev.queue, 0) << "sender sets queue and addresses";
}

TEST(MidiAlsaCodec, BytesThatAreNotWholeMessagesAreRefusedWithAReason) {
    // Byte positions in the reasons count from 1. A data byte after a complete message is refused
    // too: running status is not accepted, so every message has to bring its own status byte.
    struct Case { Bytes in; const char* reason; };
    const std::vector<Case> cases = {
        {{}, "no MIDI bytes to send"},
        {{0x48, 0x7F}, "byte 1 (0x48) is a data byte where a MIDI status byte belongs"},
        {{0x90, 0xC8, 0x7F}, "byte 2 (0xC8) is not a MIDI data byte (0-127)"},
        {{0x90, 0x48}, "the MIDI message at byte 1 is cut short"},
        {{0x90, 0x48, 0x7F, 0x48, 0x7F}, "byte 4 (0x48) is a data byte where a MIDI status byte belongs"},
        {{0xF0, 0x7F, 0x01}, "the SysEx message at byte 1 has no F7 at its end"},
        {{0xF0, 0x7F, 0x90, 0xF7}, "byte 3 (0x90) inside a SysEx message is not a data byte (0-127)"},
        {{0xF7}, "byte 1 (0xF7) ends a SysEx message that never started"},
        {{0xF4}, "byte 1 (0xF4) is not a defined MIDI status"},
    };
    for (const auto& c : cases) {
        const auto out = codec::eventsFor(c.in);
        EXPECT_EQ(out.reason, c.reason);
        // All or nothing: in the fifth case the first three bytes are a complete note on, yet no
        // event comes out for them.
        EXPECT_TRUE(out.events.empty());
    }
}

TEST(MidiAlsaCodec, SentBytesComeBackAsTheSamePackets) {
    // What one program sends through the sequencer, another receives: bytes
    // to events and events to packets agree with bytes to packets directly.
    Bytes bytes = {0x93, 0x3C, 0x64, 0xB2, 0x40, 0x7F, 0xC5, 0x11, 0xD0, 0x05, 0xE3, 0x7F, 0x7F,
                   0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7, 0xFC, 0xF1, 0x12, 0xF3, 0x05, 0xF6};
    const auto out = codec::eventsFor(bytes);
    ASSERT_TRUE(out.ok());
    MidiUmpWriter viaEvents;
    Words got;
    // One writer for all events, as a receiver keeps for one source. The packets are gathered in
    // order, since the comparison is of the whole sequence.
    for (const auto& ev : out.events) {
        const auto w = codec::umpOf(ev, viaEvents);
        got.insert(got.end(), w.begin(), w.end());
    }
    MidiUmpWriter direct;
    Words want;
    direct.feed(bytes, want);
    EXPECT_EQ(got, want);
}
