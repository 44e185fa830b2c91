/*
 * Turns preset numbers into command bytes and received bytes into typed replies, keeping no state
 * between calls. Outgoing, a number passes checkPreset before presetFrame builds any bytes.
 * Incoming, frames cuts the caller's buffer, parse classifies one frame, and an answer's data
 * bytes suit either power or position, which tell their own by length: one byte against eight.
 */
#include "devices/video/VISCA.h"

#include "model/NumberText.h"

#include <algorithm>

namespace VISCA {

std::string PresetFault::said() const {
    if (kind == Kind::outOfRange)
        return "preset " + NumberText::integer(number) + " is outside 0–127, which is all this camera has";
    // 95 also lies in 90–99, so it is tested before the general sentence.
    if (number == 95) return "preset 95 is not a preset — it opens the camera's on-screen menu";
    return "presets 90–99 are reserved by the camera and are not yours to use";
}

std::optional<PresetFault> checkPreset(std::int64_t n) {
    if (n < 0 || n > 127) return PresetFault{PresetFault::Kind::outOfRange, n};
    if (n >= 90 && n <= 99) return PresetFault{PresetFault::Kind::reserved, n};
    return std::nullopt;
}

namespace {

std::optional<Bytes> presetFrame(std::uint8_t command, std::int64_t n) {
    if (checkPreset(n)) return std::nullopt;
    // The check leaves 0–127, so the cast loses nothing and the preset byte can never be 0xFF,
    // which would end the frame early.
    return Bytes{0x81, 0x01, 0x04, 0x3F, command, static_cast<std::uint8_t>(n), 0xFF};
}

// A 16-bit two's-complement value from the low nibbles of four bytes, the
// first one most significant.
int nibbleValue(const std::uint8_t* p) {
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 4) | (p[i] & 0x0Fu);
    // Nibbles F, F, F, E build 0xFFFE, 65534; less 65536 that is -2.
    return v >= 0x8000u ? static_cast<int>(v) - 0x10000 : static_cast<int>(v);
}

} // namespace

std::optional<Bytes> recallPreset(std::int64_t n) { return presetFrame(0x02, n); }
std::optional<Bytes> setPreset(std::int64_t n) { return presetFrame(0x01, n); }

std::vector<Bytes> frames(Bytes& buffer) {
    std::vector<Bytes> out;
    auto start = buffer.begin();
    while (start != buffer.end()) {
        const auto end = std::find(start, buffer.end(), std::uint8_t{0xFF});
        if (end == buffer.end()) break;
        out.emplace_back(start, end + 1);
        start = end + 1;
    }
    // Erased once after the loop, since erasing inside it would invalidate start. Without an FF,
    // start is still the beginning and nothing goes.
    buffer.erase(buffer.begin(), start);
    return out;
}

std::optional<Reply> parse(const Bytes& frame) {
    if (frame.size() < 3) return std::nullopt;
    if (frame.front() != 0x90 || frame.back() != 0xFF) return std::nullopt;
    // The high nibble is the kind of reply, the low one the socket: 0x51 is type 5, socket 1.
    const int type = frame[1] >> 4;
    const int socket = frame[1] & 0x0F;
    const Reply unknown{Reply::Kind::unknown, 0, frame};
    using K = Reply::Kind;
    if (type == 6) {
        // Checked before the switch, because in a three-byte frame frame[2] would be the closing
        // FF and not an error code.
        if (frame.size() != 4) return unknown;
        switch (frame[2]) {
        case 0x02: return Reply{K::syntaxError, 0, {}};
        case 0x03: return Reply{K::bufferFull, 0, {}};
        case 0x04: return Reply{K::canceled, socket, {}};
        case 0x05: return Reply{K::noSocket, socket, {}};
        case 0x41: return Reply{K::notExecutable, socket, {}};
        default: return unknown;
        }
    }
    if (type == 5) {
        if (frame.size() == 3) return Reply{K::completion, socket, {}};
        // Drops the two leading bytes and the FF: 90 50 02 FF leaves 02, which power reads as on.
        return Reply{K::answer, 0, Bytes(frame.begin() + 2, frame.end() - 1)};
    }
    if (type == 4 && frame.size() == 3) return Reply{K::ack, socket, {}};
    return unknown;
}

std::optional<std::string> Reply::fault() const {
    switch (kind) {
    case Kind::canceled: return "the camera cancelled the previous command";
    case Kind::noSocket: return "the camera had no socket for that command";
    case Kind::notExecutable: return "the camera could not do that just now — it may still be moving";
    case Kind::syntaxError: return "the camera did not understand that command";
    case Kind::bufferFull: return "the camera is already running two commands — it refused this one";
    case Kind::ack:
    case Kind::completion:
    case Kind::answer:
    case Kind::unknown: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> power(const Bytes& data) {
    if (data.size() != 1) return std::nullopt;
    if (data[0] == 0x02) return true;
    if (data[0] == 0x03) return false;
    // Any other value gives nothing, so it is not mistaken for standby.
    return std::nullopt;
}

std::optional<Position> position(const Bytes& data) {
    if (data.size() != 8) return std::nullopt;
    return Position{nibbleValue(data.data()), nibbleValue(data.data() + 4)};
}

}  // namespace VISCA
