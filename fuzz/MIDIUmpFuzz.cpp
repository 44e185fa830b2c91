// MIDI bytes from a device, cut anywhere, turned into universal packets; and
// the same bytes, when they are whole messages, sent as sequencer events and
// received again.
#include "platform/MidiAlsaCodec.h"
#include "platform/MidiBytes.h"
#include "platform/MidiUmpWriter.h"

#include <cstdlib>

using namespace platform;

// Checks a MIDI-to-packet writer in two ways. The first byte picks a cut, the rest goes to one
// writer in two feeds, and the resulting words are walked packet by packet. If the bytes also
// split into whole messages, they travel through sequencer events and must give the same words as
// a direct feed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cut = data[0] % size;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);

    MidiUmpWriter writer;
    std::vector<std::uint32_t> words;
    writer.feed(bytes.subspan(0, std::min(cut, bytes.size())), words);
    writer.feed(bytes.subspan(std::min(cut, bytes.size())), words);
    for (std::size_t i = 0; i < words.size();) {
        const std::uint32_t type = words[i] >> 28;
        if (type != 1 && type != 2 && type != 3) std::abort();
        // In a type 3 packet this nibble is the count of SysEx bytes carried, and two words have
        // room for six.
        if (type == 3 && ((words[i] >> 16) & 0xF) > 6) std::abort();
        i += MidiUmpWriter::packetWords(words[i]);
        if (i > words.size()) std::abort();
    }
    for (const auto& p : MidiUmpWriter::packets(words, MonoTime{})) {
        if (p.words.empty() || p.words.size() > maxPacketWords) std::abort();
    }

    if (MidiBytes::split(bytes).ok()) {
        const auto encoded = MidiAlsaCodec::eventsFor(bytes);
        if (!encoded.ok()) std::abort();
        // Separate writers, so that no parser state left by one path reaches the other.
        MidiUmpWriter viaEvents, direct;
        std::vector<std::uint32_t> a, b;
        for (const auto& ev : encoded.events) {
            const auto w = MidiAlsaCodec::umpOf(ev, viaEvents);
            a.insert(a.end(), w.begin(), w.end());
        }
        direct.feed(bytes, b);
        if (a != b) std::abort();
    }
    return 0;
}
