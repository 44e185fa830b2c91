#pragma once
// MIDI arrives as universal MIDI packets of the MIDI 1.0 protocol: 32-bit
// words, one to four per packet by message type. SysEx comes cut into
// 7-bit SysEx packets (type 3, two words, at most six data bytes each) that
// one assembler per MIDI source joins back into whole messages, handed on
// without their F0 and F7.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Words in a universal MIDI packet of this message type (the first word
// shifted right by 28; only the low four bits are looked at).
int umpWordCount(std::uint32_t messageType);

class SysEx7Assembler {
public:
    using Payload = std::vector<std::uint8_t>;

    // An open message is dropped once its continue packets take it past this
    // many bytes. The end packet is not measured again, so a delivered
    // message holds at most maxMessage + 6 bytes.
    static constexpr std::size_t maxMessage = 1024;

    // Consumes every word of one received packet and returns the SysEx
    // messages it completed, in order. Words of other message types are
    // stepped over whole; a message may span any number of calls.
    std::vector<Payload> feed(std::span<const std::uint32_t> words);

    const Payload& buffer() const { return buffer_; }
    bool active() const { return active_; }

private:
    void reset() {
        buffer_.clear();
        active_ = false;
    }

    Payload buffer_;
    bool active_ = false;
};
