#pragma once
// Whole MIDI 1.0 messages in a byte string, checked before anything is sent:
// every message starts with a defined status byte, carries exactly its data
// bytes (0-127), and a SysEx message runs from F0 to its F7. Nothing is
// wrapped or guessed (no running status).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::MidiBytes {

struct Split {
    std::vector<std::span<const std::uint8_t>> messages;
    std::string reason;  // empty when every byte belongs to a whole message
    bool ok() const { return reason.empty(); }
};

Split split(std::span<const std::uint8_t> bytes);

// The number of bytes of a message with this status byte, the status
// included; 0 for SysEx (variable) and for undefined status bytes.
int messageLength(std::uint8_t status);

} // namespace platform::MidiBytes
