#pragma once
// One universe the DMX sender drives: the universe on one interface ("" for
// no pinned interface, the system's default route), and the key of a
// buffer that changed since the last flush.
#include <compare>
#include <cstddef>
#include <functional>
#include <string>

struct DMXTarget {
    std::string iface;
    int universe = 0;  // sACN 1-63999, Art-Net Port-Address 0-32767

    bool operator==(const DMXTarget&) const = default;
    auto operator<=>(const DMXTarget&) const = default;
};

struct DirtyKey {
    std::string net;  // "sacn" or "artnet"
    DMXTarget target;

    bool operator==(const DirtyKey&) const = default;
    auto operator<=>(const DirtyKey&) const = default;
};

template <> struct std::hash<DMXTarget> {
    std::size_t operator()(const DMXTarget& t) const noexcept {
        return std::hash<std::string>{}(t.iface) * 31u + std::hash<int>{}(t.universe);
    }
};

template <> struct std::hash<DirtyKey> {
    std::size_t operator()(const DirtyKey& k) const noexcept {
        return std::hash<std::string>{}(k.net) * 31u + std::hash<DMXTarget>{}(k.target);
    }
};
