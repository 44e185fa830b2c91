#pragma once
// Scripts for the DMX receiver tests: datagrams built with the wire codecs,
// played at given times, with everything the receiver says (reports, level
// callbacks, subscribers) written as one line each, in the order it says it.
#include "dmx/ArtNetPackets.h"
#include "dmx/DMXReceiver.h"
#include "dmx/E131Packets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rxscript {

using Bytes = std::vector<std::uint8_t>;

inline NetInterface iface(const std::string& name, const std::string& ip = "10.0.0.1") {
    return {name, name, ip, "255.255.255.0"};
}
inline const std::optional<NetInterface> en0 = iface("en0", "10.0.0.1");
inline const std::optional<NetInterface> en1 = iface("en1", "10.1.0.1");

// A time `ms` milliseconds into the test, on both clocks: its wall time is
// `ms` / 1000 seconds after 2001-01-01 00:00:00 UTC, so `changedAt` reads
// as the script's own time.
inline DMXReceiver::Stamp at(std::int64_t ms) {
    using namespace std::chrono;
    return {platform::MonoTime{} + hours(1) + milliseconds(ms),
            platform::WallTime{} + seconds(978307200) + milliseconds(ms)};
}

// The sources of the scripts: CID <id> 11 22 33 ..., so the report shows
// "<id>112233…"; sources are named by a letter.
inline E131Packets::CID cidOf(std::uint8_t id) {
    E131Packets::CID c{};
    c[0] = id;
    for (std::size_t i = 1; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(0x11 * i);
    return c;
}

struct SACN {
    std::uint8_t cid = 0x0a;
    const char* name = "A";
    std::uint8_t prio = 100;
    std::uint8_t seq = 0;
    std::uint8_t level = 0;  // of slot 1; the other slots stay 0
    std::uint8_t options = 0;
    std::uint16_t universe = 1;
};

struct Packet {
    Bytes bytes;
    std::string from;  // Art-Net only
};

inline Packet sacn(const SACN& s) {
    E131Packets::DataFields f;
    f.cid = cidOf(s.cid);
    for (std::size_t i = 0; s.name[i] && i < 63; ++i) f.sourceName[i] = static_cast<std::uint8_t>(s.name[i]);
    f.priority = s.prio;
    f.sequenceNumber = s.seq;
    f.options = s.options;
    f.universe = s.universe;
    E131Packets::Levels levels{};
    levels[0] = s.level;
    return {E131Packets::data(f, levels), ""};
}

struct Art {
    const char* from = "10.0.0.7";
    std::uint16_t universe = 1;
    std::uint8_t seq = 0;
    std::uint8_t level = 0;  // of slot 1
};

inline Packet art(const Art& a) {
    ArtNetPackets::Levels levels{};
    levels[0] = a.level;
    return {ArtNetPackets::dmx(a.seq, a.universe, levels), a.from};
}

// A packet altered after it was built.
inline Packet with(Packet p, const std::function<void(Bytes&)>& change) {
    change(p.bytes);
    return p;
}

// One datagram at a time: the lines the receiver says for it.
struct Step {
    std::int64_t ms;
    Packet packet;
    std::vector<std::string> says;
    std::optional<NetInterface> on = en0;
};

// A receiver with every callback written down.
class Listener {
public:
    explicit Listener(const DMXReceiver::Config& config) {
        rx.setConfig(config);
        rx.onEvent = [this](const std::string& kind, const std::string& text, const std::string&) { lines.push_back(kind + ": " + text); };
        rx.onBaseline = [this](const std::string& net, int u, int c, int v, const std::string& i) {
            lines.push_back("baseline " + net + "/" + std::to_string(u) + " ch" + std::to_string(c) + "=" +
                            std::to_string(v) + " on " + i);
        };
        rx.onChange = [this](const std::string& net, int u, int c, int v, const std::string& i) {
            lines.push_back("change " + net + "/" + std::to_string(u) + " ch" + std::to_string(c) + "=" +
                            std::to_string(v) + " on " + i);
        };
        rx.onArtSubscriber = [this](int u, const std::string& ip) {
            lines.push_back("subscriber " + std::to_string(u) + " " + ip);
        };
    }

    std::vector<std::string> take() { return std::exchange(lines, {}); }

    void play(const Packet& p, std::int64_t ms, const std::optional<NetInterface>& on = en0) {
        if (p.from.empty()) rx.handleSACN(p.bytes, on, at(ms));
        else rx.handleArtNet(p.bytes, p.from, -1, on, at(ms));
    }

    // Plays the steps in order and checks what each one says.
    void run(const std::vector<Step>& steps, const std::string& script) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            play(steps[i].packet, steps[i].ms, steps[i].on);
            EXPECT_EQ(take(), steps[i].says) << script << ", step " << i + 1 << " at " << steps[i].ms << " ms";
        }
    }

    DMXReceiver rx;
    std::vector<std::string> lines;
};

} // namespace rxscript
