#pragma once
// The input of the DMX receiver fuzz targets: a run of datagrams, each with
// the interface it came in on, its sender and how much time passed before
// it, so that arbitration, timeouts, ownership and sequence numbers are all
// reached. Each record is
//   [how: 1 byte][time step: 1 byte][length: 2 bytes, big-endian][datagram]
// how: bits 0-1 the interface (en0, en1, none), bits 2-3 the sender; the
// time step counts 50 ms. A length past the end takes what is left.
#include "dmx/DMXReceiver.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

namespace fuzzinput {

inline void check(bool ok) {
    if (!ok) std::abort();
}

struct Datagram {
    std::span<const std::uint8_t> bytes;
    const std::optional<NetInterface>* iface;
    const std::string* from;
    DMXReceiver::Stamp at;
};

template <typename Handle>
void forEachDatagram(const std::uint8_t* data, std::size_t size, Handle handle) {
    static const std::optional<NetInterface> ifaces[] = {
        NetInterface{"en0", "en0", "10.0.0.1", "255.255.255.0"},
        NetInterface{"en1", "en1", "10.1.0.1", "255.255.0.0"},
        std::nullopt,
    };
    static const std::string senders[] = {"10.0.0.7", "10.0.0.8", "10.0.0.1", "10.1.0.9"};
    DMXReceiver::Stamp at{platform::MonoTime{} + std::chrono::hours(1),
                          platform::WallTime{} + std::chrono::seconds(1700000000)};
    std::size_t i = 0;
    while (i + 4 <= size) {
        const std::uint8_t how = data[i];
        const auto step = std::chrono::milliseconds(50 * data[i + 1]);
        const std::size_t length = (std::size_t{data[i + 2]} << 8) | data[i + 3];
        i += 4;
        const std::size_t n = std::min(length, size - i);
        at.mono += step;
        at.wall += step;
        handle(Datagram{{data + i, n}, &ifaces[(how & 3) % 3], &senders[(how >> 2) & 3], at});
        i += n;
    }
}

// Watches every level report: it names a watched channel, and the frame it
// speaks of, read from inside the callback, already holds the value.
inline void watchReports(DMXReceiver& rx) {
    const auto level = [&rx](const std::string& net, int u, int c, int v, const std::string& iface) {
        check(net == "sacn" || net == "artnet");
        check(c >= 1 && c <= 512 && v >= 0 && v <= 255);
        const auto& watched = rx.config().channels;
        const auto it = watched.find(net + "/" + std::to_string(u));
        check(it != watched.end() && it->second.contains(c));
        const auto f = rx.frame(net, u, iface);
        check(f && f->levels[static_cast<std::size_t>(c - 1)] == v && f->frames >= 1);
    };
    rx.onBaseline = level;
    rx.onChange = level;
    rx.onEvent = [](const std::string& kind, const std::string& text, const std::string& fold) {
        check((kind == "dmx" || kind == "fault") && !text.empty());
        check(fold.empty() || fold.starts_with("sacn/"));
    };
    rx.onArtSubscriber = [](int u, const std::string& ip) { check(u >= 0 && u <= 0x7FFF && !ip.empty()); };
}

// What the receiver holds stays within its caps.
inline void checkBounds(const DMXReceiver& rx) {
    for (const auto& [name, p] : rx.presence()) {
        check(p.artUniverses.size() <= 64 && p.artSources.size() <= 16 && p.sacnUniverses.size() <= 64);
    }
    std::string last;
    for (const auto& o : rx.observedUniverses()) {
        const std::string key = o.net + "/" + std::to_string(o.universe) + "/" + o.iface;
        check(key > last && !o.iface.empty());
        last = key;
    }
}

} // namespace fuzzinput
