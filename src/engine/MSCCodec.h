#pragma once
// MIDI Show Control messages as the program receives and sends them. An MSC
// message is a universal real-time SysEx message; throughout the program it
// is handled as its payload, the SysEx bytes without F0 and F7:
//
//   7F  device-ID  02  command-format  command  data...
//
// GO (01) carries the cue number, 00, the cue list, 00, the cue path, each
// later field optional; TIMED_GO (04) puts five time bytes before the same
// fields. Cue fields are ASCII digits and dots.
//
// Builders never change what they were asked to send: a cue or list with
// any other character, a value that does not fit a 7-bit data byte, or a
// message longer than MSC allows is refused with a reason for the operator
// rather than sent altered (an "A" dropped from a cue would leave an empty
// cue, which desks take as "GO the next cue").
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One received GO or TIMED_GO.
struct MSCGo {
    std::uint8_t deviceID = 0;
    std::uint8_t commandFormat = 0;
    std::string cueNumber;                 // may be empty
    std::optional<std::string> cueList;    // absent when missing or empty
    std::uint8_t command = 0;              // MSCCodec::go or MSCCodec::timedGo

    bool operator==(const MSCGo&) const = default;
};

namespace MSCCodec {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t universalRealTime = 0x7F;
inline constexpr std::uint8_t mscSubID = 0x02;
inline constexpr std::uint8_t sysExStart = 0xF0;
inline constexpr std::uint8_t sysExEnd = 0xF7;

inline constexpr std::uint8_t go = 0x01;
inline constexpr std::uint8_t timedGo = 0x04;
inline constexpr std::uint8_t fire = 0x07;

// MSC allows 128 bytes from F0 to F7, so 126 bytes of payload.
inline constexpr std::size_t maxPayload = 126;

// The program's name of an MSC command, "GO" (01) to "GO_OFF" (0B); nothing
// for any other code.
std::optional<std::string_view> commandName(int code);

// The commands an action may send by name: "STOP", "RESUME", "ALL_OFF",
// "RESTORE", "RESET" and "GO_OFF", exactly as written (upper case).
std::optional<std::uint8_t> namedCommandCode(std::string_view name);

// A received GO or TIMED_GO with a cue number of digits and dots (or none);
// nothing for anything else. The cue list may hold any bytes; bad UTF-8 in
// it is shown as U+FFFD. The time of a TIMED_GO and the cue path are not read.
std::optional<MSCGo> parseMSCGo(std::span<const std::uint8_t> payload);

// True when the text is only the ASCII digits 0-9 and "." (the empty text
// included).
bool isCueField(std::string_view text);

// The bytes of a cue field: the text itself when it is digits and dots,
// nothing otherwise.
std::optional<Bytes> mscASCIIField(std::string_view text);

// What a builder made: the bytes, or why nothing may be sent.
struct Built {
    Bytes bytes;
    std::string reason;  // empty when the bytes may be sent
    bool ok() const { return reason.empty(); }
};

// The payload of a GO for the cue (and the list, when given), without F0 and
// F7: 7F, device ID, 02, format, 01, the cue field, 00, and when a list is
// given the list field and 00. No cue path is ever written.
Built mscGoPayload(int deviceID, int commandFormat, std::string_view cue,
                   const std::optional<std::string>& list);

// Complete SysEx messages, F0 to F7.
Built goMessage(int deviceID, int commandFormat, std::string_view cue,
                const std::optional<std::string>& list);
// STOP, RESUME, ALL_OFF, RESTORE, RESET or GO_OFF by name: F0 7F device 02
// format command F7; any other name is refused with "unknown MSC command".
Built commandMessage(std::string_view name, int deviceID, int commandFormat);
// FIRE of a macro: F0 7F device 02 format 07 macro F7.
Built fireMessage(int macro, int deviceID, int commandFormat);

// F0, the payload, F7.
Bytes sysEx(std::span<const std::uint8_t> payload);

} // namespace MSCCodec
