/*
 * Builds a capture file in memory and writes it in one go. Each datagram is wrapped in made-up
 * Ethernet, IPv4 and UDP headers by frame(), and write() puts a record header before each frame.
 * Byte order changes between the layers, so the le helpers serve the file's own headers and be16
 * the frame.
 */
#include "dmx/PcapFile.h"

#include <fstream>

namespace pcapfile {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The file's own numbers are little-endian; the frames are in network order.
void le32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void le16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void be16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

// Ones' complement sum of 16-bit words, with carries folded back in. The size must be even, and
// the checksum bytes must still be zero when this runs.
std::uint16_t ipChecksum(const std::uint8_t* header, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; i += 2) sum += static_cast<std::uint32_t>((header[i] << 8) | header[i + 1]);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

Bytes frame(const Datagram& d, std::uint16_t ident) {
    Bytes f;
    // Ethernet: a multicast group maps to its 01:00:5e MAC, anything else
    // goes to a locally administered one.
    if ((d.destination[0] & 0xF0) == 0xE0)
        f.insert(f.end(), {0x01, 0x00, 0x5E, static_cast<std::uint8_t>(d.destination[1] & 0x7F), d.destination[2],
                           d.destination[3]});
    else
        f.insert(f.end(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x02});
    f.insert(f.end(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x01});
    be16(f, 0x0800);

    const std::size_t ipAt = f.size();
    // The IP length adds 20 to this in 16 bits, so a payload may have at most 65507 bytes.
    const auto udpLength = static_cast<std::uint16_t>(8 + d.payload.size());
    f.insert(f.end(), {0x45, 0x00});
    be16(f, static_cast<std::uint16_t>(20 + udpLength));
    be16(f, ident);
    // Don't fragment; TTL 4 for multicast (as sACN is sent), 64 otherwise; UDP.
    const std::uint8_t ttl = (d.destination[0] & 0xF0) == 0xE0 ? 4 : 64;
    f.insert(f.end(), {0x40, 0x00, ttl, 17, 0, 0});
    f.insert(f.end(), d.source.begin(), d.source.end());
    f.insert(f.end(), d.destination.begin(), d.destination.end());
    // Taken once both addresses are in place, because the sum covers them; the result then
    // replaces the two zeros at bytes 10 and 11.
    const std::uint16_t sum = ipChecksum(f.data() + ipAt, 20);
    f[ipAt + 10] = static_cast<std::uint8_t>(sum >> 8);
    f[ipAt + 11] = static_cast<std::uint8_t>(sum);

    be16(f, d.sourcePort);
    be16(f, d.destinationPort);
    be16(f, udpLength);
    be16(f, 0);  // no UDP checksum, as IPv4 allows
    f.insert(f.end(), d.payload.begin(), d.payload.end());
    return f;
}

} // namespace

bool write(const std::filesystem::path& file, const std::vector<Datagram>& datagrams) {
    Bytes b;
    le32(b, 0xA1B2C3D4);  // microsecond time stamps
    le16(b, 2);
    le16(b, 4);
    le32(b, 0);       // time zone
    le32(b, 0);       // accuracy
    le32(b, 65535);   // snap length
    le32(b, 1);       // Ethernet
    // Fixed start time, one second per datagram: the same input gives the same file.
    std::uint32_t second = 1700000000;
    std::uint16_t ident = 1;
    for (const auto& d : datagrams) {
        const Bytes f = frame(d, ident++);
        le32(b, second++);
        le32(b, 0);
        // Captured and original length are equal, as no frame is cut.
        le32(b, static_cast<std::uint32_t>(f.size()));
        le32(b, static_cast<std::uint32_t>(f.size()));
        b.insert(b.end(), f.begin(), f.end());
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // Flushing before the check brings out errors in buffered bytes; a failed open also ends as
    // false.
    return static_cast<bool>(out.flush());
}

} // namespace pcapfile
