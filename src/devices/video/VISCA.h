#pragma once
// The VISCA camera protocol, pure: what a PTZ camera accepts, checked before
// anything is sent.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VISCA {

using Bytes = std::vector<std::uint8_t>;

// The TCP port of a PTZ camera whose host names none.
inline constexpr std::uint16_t defaultPort = 5678;

// Pan-tilt home, and the power inquiry sent once per connection.
inline constexpr std::array<std::uint8_t, 5> home{0x81, 0x01, 0x06, 0x04, 0xFF};
inline constexpr std::array<std::uint8_t, 5> powerInquiry{0x81, 0x09, 0x04, 0x00, 0xFF};

// Why a preset number cannot go to the camera.
struct PresetFault {
    enum class Kind { outOfRange, reserved };
    Kind kind = Kind::outOfRange;
    std::int64_t number = 0;

    // The sentence the operator reads: outside 0–127, the menu preset 95,
    // or one of the camera's own presets 90–99.
    std::string said() const;

    bool operator==(const PresetFault&) const = default;
};

// Nothing for a preset the operator may recall or store; otherwise why not.
// The camera has presets 0–127 and keeps 90–99 for itself (95 opens its
// on-screen menu), so those never leave the program.
std::optional<PresetFault> checkPreset(std::int64_t n);

// The memory recall and memory set frames for camera 1; nothing for a
// number checkPreset refuses, so a refused preset can never be sent.
std::optional<Bytes> recallPreset(std::int64_t n);
std::optional<Bytes> setPreset(std::int64_t n);

// Cuts every complete frame (up to and including an FF) off the front of
// the receive buffer. A partial frame stays for the next read; a lone FF is
// a frame of its own. Nothing else is checked: the caller bounds the buffer.
std::vector<Bytes> frames(Bytes& buffer);

// One reply frame from camera 1.
struct Reply {
    enum class Kind {
        ack,           // accepted into `socket`
        completion,    // the command in `socket` has finished
        answer,        // inquiry answer: `bytes` are its data bytes
        canceled,      // `socket`
        noSocket,      // `socket`
        notExecutable, // `socket`
        unknown,       // any other well-formed frame: `bytes` is the whole frame
        syntaxError,
        bufferFull,
    };
    Kind kind = Kind::unknown;
    int socket = 0;
    Bytes bytes;

    // The sentence for a refusal by the camera; nothing for other replies.
    std::optional<std::string> fault() const;

    bool operator==(const Reply&) const = default;
};

// The reply a frame holds; nothing when it is not a reply from camera 1.
std::optional<Reply> parse(const Bytes& frame);

// Of an answer's data bytes: on (true) or standby (false).
std::optional<bool> power(const Bytes& data);

// Of an answer's data bytes: the pan and tilt position, each a signed 16-bit
// value spread over the low nibbles of four bytes.
struct Position {
    int pan = 0;
    int tilt = 0;
    bool operator==(const Position&) const = default;
};
std::optional<Position> position(const Bytes& data);

}  // namespace VISCA
