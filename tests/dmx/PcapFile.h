#pragma once
// A capture file (classic pcap, Ethernet frames) holding UDP datagrams, so a
// packet analyser can decode the payloads we build. Nothing is sent: the
// addresses only label the frames.
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace pcapfile {

struct Datagram {
    std::array<std::uint8_t, 4> source{};
    std::array<std::uint8_t, 4> destination{};
    std::uint16_t sourcePort = 0;
    std::uint16_t destinationPort = 0;
    std::vector<std::uint8_t> payload;
};

// True when the whole file was written.
bool write(const std::filesystem::path& file, const std::vector<Datagram>& datagrams);

} // namespace pcapfile
