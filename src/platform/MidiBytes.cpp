/*
 * Cuts a byte string into whole MIDI 1.0 messages in one pass, or refuses it with a text naming
 * where it went wrong. A message's end comes from its status byte's fixed length or, for SysEx,
 * from a search for F7. The result is all or nothing: one bad byte leaves no messages in it.
 */
#include "platform/MidiBytes.h"

#include <cstdio>

namespace platform::MidiBytes {

namespace {

std::string hex(std::uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

// Positions in texts count from 1, as everywhere the operator reads them.
std::string at(std::size_t index) { return std::to_string(index + 1); }

bool undefinedStatus(std::uint8_t b) { return b == 0xF4 || b == 0xF5 || b == 0xF9 || b == 0xFD; }

} // namespace

// A data byte gives 0 as well, so 0 alone does not mean SysEx. Channel messages go by the high
// nibble: 0x93 is kind 9 and takes 3 bytes, 0xC5 is kind 0xC and takes 2.
int messageLength(std::uint8_t status) {
    if (status < 0x80 || undefinedStatus(status)) return 0;
    if (status < 0xF0) {
        const int kind = status >> 4;
        return (kind == 0xC || kind == 0xD) ? 2 : 3;
    }
    switch (status) {
    case 0xF0: return 0;
    case 0xF1: case 0xF3: return 2;
    case 0xF2: return 3;
    case 0xF7: return 0;
    default: return 1;  // F6 and the real-time bytes
    }
}

Split split(std::span<const std::uint8_t> bytes) {
    Split out;
    if (bytes.empty()) {
        out.reason = "no MIDI bytes to send";
        return out;
    }
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t status = bytes[i];
        if (status < 0x80) {
            out.reason = "byte " + at(i) + " (" + hex(status) + ") is a data byte where a MIDI status byte belongs";
            break;
        }
        if (undefinedStatus(status)) {
            out.reason = "byte " + at(i) + " (" + hex(status) + ") is not a defined MIDI status";
            break;
        }
        if (status == 0xF7) {
            out.reason = "byte " + at(i) + " (0xF7) ends a SysEx message that never started";
            break;
        }
        std::size_t end = i + 1;
        if (status == 0xF0) {
            while (end < bytes.size() && bytes[end] < 0x80) ++end;
            if (end == bytes.size()) {
                out.reason = "the SysEx message at byte " + at(i) + " has no F7 at its end";
                break;
            }
            // The scan stops at the first byte of 0x80 or more, so even a real-time byte such as
            // F8 inside a SysEx is refused.
            if (bytes[end] != 0xF7) {
                out.reason = "byte " + at(end) + " (" + hex(bytes[end]) + ") inside a SysEx message is not a data byte (0-127)";
                break;
            }
            ++end;
        } else {
            // Cannot be 0 here: data bytes, undefined statuses, F0 and F7 were handled above, so i
            // moves on.
            const std::size_t length = static_cast<std::size_t>(messageLength(status));
            if (bytes.size() - i < length) {
                out.reason = "the MIDI message at byte " + at(i) + " is cut short";
                break;
            }
            for (end = i + 1; end < i + length; ++end) {
                if (bytes[end] >= 0x80) {
                    out.reason = "byte " + at(end) + " (" + hex(bytes[end]) + ") is not a MIDI data byte (0-127)";
                    break;
                }
            }
            if (!out.reason.empty()) break;
        }
        // The spans view the caller's bytes, which must outlive the result. 90 3C 40 F8 gives two,
        // of 3 bytes and 1.
        out.messages.push_back(bytes.subspan(i, end - i));
        i = end;
    }
    if (!out.ok()) out.messages.clear();
    return out;
}

} // namespace platform::MidiBytes
