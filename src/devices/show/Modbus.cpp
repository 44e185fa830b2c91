/*
 * Turns relay and input requests into Modbus TCP bytes and received bytes back into replies. A
 * builder returns a PDU, which frame() wraps with a transaction number and unit; what comes back
 * goes through Deframer::feed(), and bits() or confirms() then holds the reply against what was
 * asked. Neither of those two looks at the transaction or unit, so the caller matches them first.
 * Only the deframer keeps state between calls: the bytes not yet made into a reply.
 */
#include "devices/show/Modbus.h"

#include <algorithm>
#include <cstddef>

namespace Modbus {

namespace {

constexpr std::size_t headerSize = 7;
constexpr int minLength = 2;   // unit and function code
constexpr int maxLength = 254; // unit and a PDU of 253 bytes

std::uint16_t readBE(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

void append(Bytes& out, std::uint16_t v) {
    const auto b = be(v);
    out.insert(out.end(), b.begin(), b.end());
}

// A span from `start` over `count` addresses stays within the 65536 there are.
bool spanFits(std::uint16_t start, int count) { return static_cast<long>(start) + count <= 65536; }

std::optional<Bytes> read(Function f, std::uint16_t start, int count) {
    // The count is checked before it is narrowed to 16 bits below. From start 65535 a count of 1
    // reaches 65536 and fits; a count of 2 does not.
    if (count < 1 || count > maxReadBits || !spanFits(start, count)) return std::nullopt;
    Bytes pdu{rawValue(f)};
    append(pdu, start);
    append(pdu, static_cast<std::uint16_t>(count));
    return pdu;
}

Bytes writeSingle(std::uint16_t address, std::uint16_t value) {
    Bytes pdu{rawValue(Function::writeSingleCoil)};
    append(pdu, address);
    append(pdu, value);
    return pdu;
}

std::string hex2(std::uint8_t code) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[code >> 4], digits[code & 0x0F]};
}

} // namespace

std::optional<Function> function(std::uint8_t raw) {
    switch (raw) {
        case 0x01:
            return Function::readCoils;
        case 0x02:
            return Function::readDiscreteInputs;
        case 0x05:
            return Function::writeSingleCoil;
        case 0x0F:
            return Function::writeMultipleCoils;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint8_t> Reply::exception() const {
    if (!isException() || data.empty()) return std::nullopt;
    return data.front();
}

Deframer::Fed Deframer::feed(std::span<const std::uint8_t> bytes) {
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    Fed fed;
    // Frames are taken off the front once, at the end, so a chunk of many
    // frames costs one move of what stays.
    std::size_t at = 0;
    // Seven bytes are enough to judge the header, so a bad one is reported without waiting for its
    // body.
    while (pending.size() - at >= headerSize) {
        const std::uint8_t* h = pending.data() + at;
        const std::uint16_t protocol = readBE(h + 2);
        if (protocol != 0) {
            fed.fault = StreamFault::protocolID(protocol);
            break;
        }
        const int length = readBE(h + 4);
        // The lower bound guarantees that the function code at h[7] lies inside the frame.
        if (length < minLength || length > maxLength) {
            fed.fault = StreamFault::length(length);
            break;
        }
        // The length field counts from the unit byte, which has six bytes before it. A length of 4
        // makes a frame of 10 bytes, whose last two are the reply's data.
        const std::size_t size = static_cast<std::size_t>(length) + 6;
        // The rest of this frame has yet to arrive; what is here stays in pending for the next
        // feed.
        if (pending.size() - at < size) break;
        Reply reply;
        reply.transaction = readBE(h);
        reply.unit = h[6];
        reply.function = h[7];
        reply.data.assign(h + 8, h + size);
        fed.replies.push_back(std::move(reply));
        at += size;
    }
    // Runs after a fault too: good frames ahead of the bad header are removed and still returned
    // with the fault.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    return fed;
}

std::optional<Bytes> readDiscreteInputs(std::uint16_t start, int count) {
    return read(Function::readDiscreteInputs, start, count);
}

std::optional<Bytes> readCoils(std::uint16_t start, int count) { return read(Function::readCoils, start, count); }

Bytes writeCoil(std::uint16_t address, bool on) { return writeSingle(address, on ? 0xFF00 : 0x0000); }

Bytes toggleCoil(std::uint16_t address) { return writeSingle(address, 0x5500); }

std::optional<Bytes> writeCoils(std::uint16_t start, const std::vector<bool>& values) {
    const auto count = values.size();
    // The size is compared as size_t first, so the cast to int sees at most maxWriteBits.
    if (count < 1 || count > static_cast<std::size_t>(maxWriteBits) || !spanFits(start, static_cast<int>(count)))
        return std::nullopt;
    const Bytes packed = pack(values);
    Bytes pdu{rawValue(Function::writeMultipleCoils)};
    append(pdu, start);
    append(pdu, static_cast<std::uint16_t>(count));
    // 1968 values pack into 246 bytes, so the count fits its single byte and the PDU comes to 252.
    pdu.push_back(static_cast<std::uint8_t>(packed.size()));
    pdu.insert(pdu.end(), packed.begin(), packed.end());
    return pdu;
}

Bytes pack(const std::vector<bool>& values) {
    // Rounds up to whole bytes: 10 values take (10 + 7) / 8 = 2 bytes, value 9 lands in bit 1 of
    // the second, and the bits left over stay 0.
    Bytes out((values.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i]) out[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    return out;
}

Bytes frame(std::span<const std::uint8_t> pdu, std::uint16_t transaction, std::uint8_t unit) {
    Bytes out;
    out.reserve(headerSize + pdu.size());
    append(out, transaction);
    append(out, 0);
    // The extra one is the unit byte: a 5-byte PDU gives a length of 6 and a frame of 12 bytes.
    append(out, static_cast<std::uint16_t>(pdu.size() + 1));
    out.push_back(unit);
    out.insert(out.end(), pdu.begin(), pdu.end());
    return out;
}

std::optional<std::vector<bool>> bits(const Reply& reply, int count) {
    if (reply.isException() || count < 1 || reply.data.empty()) return std::nullopt;
    const std::size_t byteCount = reply.data[0];
    // Both the stated byte count and the bytes present must match. For 10 bits that means a first
    // byte of 2 and 3 bytes of data; padding bits in the last byte are not looked at.
    if (byteCount != (static_cast<std::size_t>(count) + 7) / 8 || reply.data.size() != byteCount + 1)
        return std::nullopt;
    std::vector<bool> out(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = ((reply.data[1 + i / 8] >> (i % 8)) & 1) != 0;
    return out;
}

bool confirms(const Reply& reply, std::span<const std::uint8_t> request) {
    // `request` is the bare PDU, not the frame. Five bytes are needed because four are compared
    // from its second byte on.
    if (reply.isException() || request.size() < 5 || request[0] != reply.function) return false;
    return reply.data.size() == 4 && std::equal(reply.data.begin(), reply.data.end(), request.begin() + 1);
}

std::string exceptionSaid(std::uint8_t code) {
    const std::string hex = hex2(code);
    switch (code) {
        case 0x01:
            return "the box does not support that command (exception 01)";
        case 0x02:
            return "the box has no such relay or input (exception 02)";
        case 0x03:
            return "the box refused the value (exception 03)";
        case 0x04:
            return "the box failed while doing it (exception 04)";
        case 0x06:
            return "the box is busy (exception 06)";
        case 0x0A:
        case 0x0B:
            return "the gateway could not reach the device behind it (exception " + hex + ")";
        default:
            return "the box answered exception " + hex;
    }
}

} // namespace Modbus
