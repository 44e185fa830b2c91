/*
 * Walks a run of packet words, skips the packets that are not 7-bit SysEx and joins the data bytes
 * of the rest into messages. The open message lives in buffer_ and active_ between calls, so
 * packets must be fed in the order they arrived and sources must not share an assembler.
 */
#include "engine/SysEx7Assembler.h"

#include <array>

int umpWordCount(std::uint32_t messageType) {
    static constexpr std::array<int, 16> words = {1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    return words[messageType & 0xF];
}

namespace {

enum Status : std::uint32_t { complete = 0, start = 1, continuing = 2, end = 3 };

} // namespace

std::vector<SysEx7Assembler::Payload> SysEx7Assembler::feed(std::span<const std::uint32_t> words) {
    std::vector<Payload> out;
    std::size_t i = 0;
    while (i < words.size()) {
        const std::uint32_t w = words[i];
        const std::uint32_t type = w >> 28;
        if (type != 3) {
            // Stepping by the packet's full length keeps its later words from being read as the
            // start of a packet.
            i += static_cast<std::size_t>(umpWordCount(type));
            continue;
        }
        const std::uint32_t status = (w >> 20) & 0xF;
        const std::uint32_t n = (w >> 16) & 0xF;
        if (n > 6) {
            // Malformed: whatever was being assembled can no longer be trusted.
            reset();
            i += 2;
            continue;
        }
        std::array<std::uint8_t, 6> data{};
        std::size_t count = 0;
        if (n >= 1) data[count++] = (w >> 8) & 0x7F;
        if (n >= 2) data[count++] = w & 0x7F;
        if (i + 1 < words.size()) {
            const std::uint32_t w2 = words[i + 1];
            // The second word holds bytes 3 to 6 from the top down: byte 3 is shifted by 24, byte
            // 6 by 0. With n at 4, only its upper two bytes are taken.
            for (std::uint32_t k = 3; k <= n; ++k)
                data[count++] = (w2 >> (8 * (6 - k))) & 0x7F;
        }
        const std::span<const std::uint8_t> bytes(data.data(), count);

        switch (status) {
        case complete:
            out.emplace_back(bytes.begin(), bytes.end());
            reset();  // a whole message in one packet ends any open one
            break;
        case start:
            // A start while a message is open discards the open one.
            buffer_.assign(bytes.begin(), bytes.end());
            active_ = true;
            break;
        case continuing:
            if (active_) {
                buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
                if (buffer_.size() > maxMessage) reset();  // oversized: dropped, rest ignored
            }
            break;
        case end:
            if (active_) {
                buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
                out.push_back(std::move(buffer_));
            }
            // Also needed after the move above, which leaves the buffer's content unspecified.
            reset();
            break;
        default:
            break;  // statuses 4-15 carry nothing we know; state stays as it was
        }
        i += 2;
    }
    return out;
}
