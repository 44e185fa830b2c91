#pragma once
// What the DMX receiver remembers between datagrams, on its receive queue
// only. Included by the receiver's own sources, never by its users.
//
// The per-universe tables are keyed by the interface part of the wire key
// (the interface's name, or "any" without one) and then by the universe
// number, so that a known universe is found without making a text. Two
// things of a wire key are kept per interface *name* instead: the frames
// (keyed "net/universe/iface" with "" for none) and the Art-Net sequence
// record (keyed "universe/iface"); they differ from the wire key only when
// there is no interface, hence the pairs below indexed by `noIface`.
#include "dmx/DMXReceiver.h"
#include "dmx/E131Packets.h"

#include <bitset>
#include <cstddef>
#include <unordered_map>

struct DMXReceiver::Index {
    // Declared universes, by number.
    std::bitset<65536> sacnDeclared;
    std::bitset<65536> artDeclared;
    // Watched channels, 1-512 ascending, per (net, universe).
    std::unordered_map<std::uint32_t, std::vector<std::uint16_t>> watched;

    static std::uint32_t key(bool sacn, int universe) {
        return (sacn ? 0x10000u : 0u) | static_cast<std::uint32_t>(universe & 0xFFFF);
    }
    std::span<const std::uint16_t> watchedOf(bool sacn, int universe) const {
        const auto it = watched.find(key(sacn, universe));
        if (it == watched.end()) return {};
        return it->second;
    }
};

struct DMXReceiver::Tables {
    // A last sequence number, or none yet.
    struct Seq {
        std::uint8_t last = 0;
        bool held = false;
    };

    // A current sACN source of one universe on one interface. Its sequence
    // record lives and dies with it: kept up to date with every packet of
    // the source, winning or not, so that a backup that takes over is judged
    // against its own last number.
    struct Source {
        E131Packets::CID cid{};
        std::uint8_t priority = 0;
        platform::MonoTime last{};
        std::array<std::uint8_t, 64> nameField{};  // as sent: a new name is decoded only when it changes
        std::string name;
        Seq seq;
    };

    struct SACNUniverse {
        std::vector<Source> sources;  // the current ones, at most maxSourcesPerUniverse
        std::optional<E131Packets::CID> active;
        bool hasLevels = false;
        Levels levels{};
        // Sampling: the winner's levels are held here, unreported, until
        // the period ends.
        bool sampling = false;
        platform::MonoTime samplingEnds{};
        bool staged = false;
        E131Packets::CID stagedFrom{};
        bool previewWarned = false;
        std::vector<E131Packets::CID> prioWarned;
        Frame* frame[2] = {nullptr, nullptr};  // [noIface]
        // The source each frame was last given: a winner that stays as it
        // was costs a packet no look at the frame.
        struct Given {
            bool set = false;
            std::string name;
            int priority = 0;
        };
        Given given[2];  // [noIface]
    };

    struct ArtUniverse {
        bool owned = false;
        std::string owner;
        platform::MonoTime ownerLast{};
        bool conflictWarned = false;
        Seq seq[2];  // [noIface]
        bool hasLevels = false;
        Levels levels{};
        bool announced = false;
        Frame* frame[2] = {nullptr, nullptr};  // [noIface]
    };

    struct Wire {
        std::unordered_map<std::uint16_t, SACNUniverse> sacn;
        std::unordered_map<std::uint16_t, ArtUniverse> art;
    };
    std::map<std::string, Wire, std::less<>> wires;

    // Frames of undeclared Art-Net universes, per interface name: those
    // written so far and how many of them this path made.
    struct Observed {
        std::unordered_map<std::uint16_t, Frame*> frames;
        std::size_t made = 0;
    };
    std::map<std::string, Observed, std::less<>> observed;

    // Once-only reports keyed by what the wire says.
    std::size_t prioRows = 0;
    std::set<std::string, std::less<>> pollAnswered;
    // When each asking address was last answered.
    std::map<std::string, platform::MonoTime, std::less<>> pollAnsweredAt;

    // Nodes passed on as subscribers, per interface name and universe.
    struct Node {
        std::string ip;
        platform::MonoTime last{};
    };
    struct Subscribers {
        std::map<std::uint16_t, std::vector<Node>> byUniverse;
        std::size_t rows = 0;
    };
    std::map<std::string, Subscribers, std::less<>> subscribers;

    Wire& wire(std::string_view name) {
        auto it = wires.find(name);
        if (it == wires.end()) it = wires.emplace(std::string(name), Wire{}).first;
        return it->second;
    }
};

// The receiver's fixed texts and the interface part of its keys.
namespace dmxrx {
inline const std::string sacnNet = "sacn";
inline const std::string artNet = "artnet";
inline const std::string noName;

inline const std::string& nameOf(const std::optional<NetInterface>& iface) { return iface ? iface->name : noName; }
inline std::string_view wireNameOf(const std::optional<NetInterface>& iface) {
    return iface ? std::string_view(iface->name) : std::string_view("any");
}
} // namespace dmxrx
