#pragma once
// Modbus TCP as the GPIO box client speaks it: inputs read with function 02,
// relay states with 01, single relays switched with 05. Builders make request
// PDUs and wrap them in MBAP frames; the deframer cuts the received stream
// into replies; small parsers read bits, check a write's echo and word an
// exception for the operator. No I/O; every 16-bit field is big-endian.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Modbus {

using Bytes = std::vector<std::uint8_t>;

// The TCP port used when a box's host names none.
inline constexpr std::uint16_t defaultPort = 502;
// The largest count one read (01 or 02) may ask for.
inline constexpr int maxReadBits = 2000;
// The largest count of one write-multiple-coils request.
inline constexpr int maxWriteBits = 1968;

enum class Function : std::uint8_t {
    readCoils = 0x01,
    readDiscreteInputs = 0x02,
    writeSingleCoil = 0x05,
    writeMultipleCoils = 0x0F,
};
inline constexpr std::uint8_t rawValue(Function f) { return static_cast<std::uint8_t>(f); }
// The function a raw byte names, or nothing for a byte that names none of ours.
std::optional<Function> function(std::uint8_t raw);

// One response frame from the box.
struct Reply {
    std::uint16_t transaction = 0;
    std::uint8_t unit = 0;
    std::uint8_t function = 0; // as received: high bit set for an exception
    Bytes data;                // everything after the function code

    bool isException() const { return (function & 0x80) != 0; }
    // The exception code of an exception response that carries one.
    std::optional<std::uint8_t> exception() const;
    // The function this frame answers.
    std::uint8_t answers() const { return function & 0x7F; }

    bool operator==(const Reply&) const = default;
};

// Why the received stream cannot be read on: a frame header that is not
// Modbus TCP. The connection is dropped and started again.
struct StreamFault {
    enum class Kind { protocolID, length };
    Kind kind = Kind::protocolID;
    int value = 0; // the protocol identifier or the length field received

    static StreamFault protocolID(std::uint16_t id) { return {Kind::protocolID, id}; }
    static StreamFault length(int length) { return {Kind::length, length}; }

    bool operator==(const StreamFault&) const = default;
};

// Cuts the received TCP byte stream into replies. A fresh, empty one for
// every connection.
struct Deframer {
    Bytes pending; // received, not yet made into a reply

    struct Fed {
        std::vector<Reply> replies;       // completed frames, in stream order
        std::optional<StreamFault> fault; // set when a header is not Modbus TCP
    };

    // Takes the bytes just received. After a fault the offending header stays
    // in front of `pending`, so the stream cannot be read on: the caller
    // starts over with a fresh deframer. Without a fault `pending` holds less
    // than one frame (at most 259 bytes), so a stream cannot make it grow.
    Fed feed(std::span<const std::uint8_t> bytes);
};

// Request PDUs. A read of `count` (1 … maxReadBits) bits from `start`; it may
// end exactly at address 65535. Nothing for a count or span out of range.
std::optional<Bytes> readDiscreteInputs(std::uint16_t start, int count);
std::optional<Bytes> readCoils(std::uint16_t start, int count);
// Switches one relay on (0xFF00) or off (0x0000).
Bytes writeCoil(std::uint16_t address, bool on);
// 0x5500: boxes that know it invert the relay.
Bytes toggleCoil(std::uint16_t address);
// Nothing for fewer than 1 or more than maxWriteBits values, or a span past
// address 65535.
std::optional<Bytes> writeCoils(std::uint16_t start, const std::vector<bool>& values);
// ⌈n/8⌉ bytes, value i in bit (i mod 8) of byte (i div 8).
Bytes pack(const std::vector<bool>& values);
// High byte first.
inline constexpr std::array<std::uint8_t, 2> be(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)};
}
// The MBAP header (transaction, protocol 0, length, unit) and the PDU. Our
// builders make PDUs of at most 253 bytes, the most a frame holds.
Bytes frame(std::span<const std::uint8_t> pdu, std::uint16_t transaction, std::uint8_t unit);

// The `count` bits of a read answer, first bit first; nothing for anything
// that is not a read answer of exactly that many bits' bytes.
std::optional<std::vector<bool>> bits(const Reply& reply, int count);
// Whether the reply is the echo a write-single-coil request expects: the same
// function, address and value. A box reporting any other value (the new
// state after a toggle, say) does not confirm.
bool confirms(const Reply& reply, std::span<const std::uint8_t> request);
// The operator's sentence for an exception code.
std::string exceptionSaid(std::uint8_t code);

} // namespace Modbus
