/*
 * Works out what a found device is, which name to show for it, and which addresses a subnet holds.
 * The kind comes from the maker behind the MAC address first, then from the camera flag, then from
 * a catalogue lookup on the device's names. The subnet part turns dotted text into 32-bit numbers,
 * counts through them and writes them back as text. Nothing here keeps state between calls.
 */
#include "devices/discovery/CameraDiscovery.h"

#include <algorithm>
#include <cstdint>

namespace {

// The one decimal number 0-255 a dotted piece holds, or nothing.
std::optional<std::uint32_t> discoveryOctet(const std::string& piece) {
    // Without this an empty piece would skip the loop and read as 0.
    if (piece.empty()) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, so v is at most 2559 here and cannot wrap, however long the
        // piece is.
        if (v > 255) return std::nullopt;
    }
    return v;
}

// The numbers of a dotted text: empty pieces and pieces that are no number
// 0-255 are left out, so only a text of exactly four good pieces gives four.
std::vector<std::uint32_t> discoveryOctets(const std::string& text) {
    std::vector<std::uint32_t> out;
    std::size_t start = 0;
    // The bound includes the end of the text, where find gives nothing and the piece is empty; the
    // next start lies past the end and ends the loop.
    while (start <= text.size()) {
        const std::size_t dot = std::min(text.find('.', start), text.size());
        if (const auto v = discoveryOctet(text.substr(start, dot - start))) out.push_back(*v);
        start = dot + 1;
    }
    return out;
}

std::string discoveryDotted(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xff) + "." + std::to_string((a >> 8) & 0xff) +
           "." + std::to_string(a & 0xff);
}

}  // namespace

CameraDiscovery::Kind CameraDiscovery::kindOf(const std::string& model, const std::optional<std::string>& advertised,
                                              bool isCamera) {
    // The camera flag settles it before the catalogue is asked, whatever the names say.
    if (isCamera) return Kind::camera;
    const auto product =
        DeviceCatalog::productNamed(model + " " + advertised.value_or(std::string()), std::string("Blackmagic Design"));
    if (!product) return Kind::other;
    switch (product->becomes) {
        case DeviceCatalog::AliasKind::hyperDeck:
            return Kind::hyperDeck;
        case DeviceCatalog::AliasKind::videohub:
            return Kind::videohub;
        default:
            return Kind::other;
    }
}

CameraDiscovery::Kind CameraDiscovery::Found::kind() const {
    // The maker's MAC outranks isCamera: a PTZOptics device is ptzOptics even with that flag set.
    if (mac && isPTZOpticsMAC(*mac)) return Kind::ptzOptics;
    return kindOf(model, advertisedName, isCamera);
}

std::string CameraDiscovery::Found::bestName() const {
    if (advertisedName) {
        const std::string& n = *advertisedName;
        // A name of blanks and tabs alone counts as none and falls through to the model.
        const auto first = n.find_first_not_of(" \t");
        if (first != std::string::npos) {
            const auto last = n.find_last_not_of(" \t");
            return n.substr(first, last - first + 1);
        }
    }
    return model;
}

std::vector<std::string> CameraDiscovery::subnetHosts(const std::string& ip, const std::string& netmask,
                                                      std::size_t cap) {
    const auto a = discoveryOctets(ip);
    const auto m = discoveryOctets(netmask);
    if (a.size() != 4 || m.size() != 4) return {};
    const std::uint32_t address = (a[0] << 24) | (a[1] << 16) | (a[2] << 8) | a[3];
    const std::uint32_t mask = (m[0] << 24) | (m[1] << 16) | (m[2] << 8) | m[3];
    // Held in 64 bits so that adding 1 to the highest 32-bit address does not wrap to 0.
    const std::uint64_t network = address & mask;
    const std::uint64_t broadcast = address | ~mask;
    const std::uint64_t first = network + 1;
    if (first >= broadcast) return {};
    // The cap counts from the network address, and may be any size: compare
    // before adding so nothing wraps.
    const std::uint64_t room = broadcast - 1 - network;
    // A cap of 0 counts as 1; a cap of 100 on a larger subnet gives its first 100 hosts.
    const std::uint64_t count = std::min<std::uint64_t>(room, std::max<std::size_t>(cap, 1));
    const std::uint64_t last = network + count;
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(last - first + 1));
    for (std::uint64_t h = first; h <= last; ++h) out.push_back(discoveryDotted(static_cast<std::uint32_t>(h)));
    return out;
}

bool CameraDiscovery::isPTZOpticsMAC(const std::string& mac) {
    const auto maker = DeviceCatalog::makerOfMAC(mac);
    return maker && maker->name == "PTZOptics";
}
