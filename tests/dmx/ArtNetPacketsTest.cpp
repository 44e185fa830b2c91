// ArtDmx and ArtPollReply: the bytes we build, field by field, and what the
// readers take from a valid packet altered one field at a time.
#include "dmx/ArtNetPackets.h"

#include "dmx/ArtNetWire.h"
#include "dmx/WireBytes.h"

#include <functional>
#include <ostream>

using namespace wirebytes;
using ArtNetPackets::OpCode;

namespace ArtNetPackets {
// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of Dmx; a
// failed comparison then shows fields instead of raw bytes. The sequence is cast to int because a
// one-byte value would be streamed as a character.
void PrintTo(const Dmx& d, std::ostream* os) {
    *os << "{universe " << d.universe << ", sequence " << int(d.sequence) << ", ";
    // An absent slots value and an empty one are different results: the first prints "presence
    // only", the second "0 slots".
    if (d.slots) *os << d.slots->size() << " slots}";
    else *os << "presence only}";
}
// Universes print in decimal, so 0x1230 from the tables below appears as 4656 in a failure
// message.
void PrintTo(const PollReply& r, std::ostream* os) {
    *os << "{\"" << r.shortName << "\", outputs";
    for (auto u : r.outputs) *os << " " << u;
    *os << "}";
}
} // namespace ArtNetPackets

namespace {

// Returns an alteration that overwrites bytes from offset at onwards and never changes the
// packet's size, so at plus the length of v must stay within the packet. Both are captured by
// value because the alteration runs later, from a case table.
auto set(std::size_t at, Bytes v) {
    return [at, v](Bytes& b) { std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at)); };
}
// Truncates the datagram but leaves its header alone, so a Length field written earlier still
// claims the full frame.
auto cut(std::size_t size) {
    return [size](Bytes& b) { b.resize(size); };
}

// n must not exceed the number of levels, since the iterator is advanced unchecked. The local copy
// makes both iterators belong to one object.
Bytes firstLevels(std::size_t n) {
    const auto l = levels();
    return Bytes(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(n));
}

// For replies that must be buildable: a refusal is recorded as a failure and gives empty bytes.
// Tests that expect a refusal call pollReply directly. EXPECT is used because ASSERT cannot return
// from a function that yields a value.
Bytes reply(std::string_view ip, std::uint16_t group, std::vector<std::uint16_t> universes, std::uint8_t bindIndex) {
    auto r = ArtNetPackets::pollReply(ip, group, universes, bindIndex);
    EXPECT_TRUE(r.has_value());
    return r.value_or(Bytes{});
}

} // namespace

TEST(ArtNetPackets, ArtDmxFieldByField) {
    // The two bytes of 0x0123 differ, so swapping SubUni and Net would show.
    const Bytes p = ArtNetPackets::dmx(7, 0x0123, levels());
    expectLayout(p, {
        {0, padded("Art-Net", 8), "ID"},
        {8, {0x00, 0x50}, "OpCode 0x5000, low byte first"},
        {10, {0, 14}, "ProtVerHi, ProtVerLo"},
        {12, {7}, "Sequence"},
        {13, {0}, "Physical"},
        {14, {0x23}, "SubUni"},
        {15, {0x01}, "Net"},
        {16, {0x02, 0x00}, "Length 512, high byte first"},
        {18, bytesOf(levels()), "Data"},
    });
}

TEST(ArtNetPackets, ArtDmxUniverseIsSubUniThenSevenBitsOfNet) {
    struct Case {
        std::uint16_t universe;
        std::uint8_t subUni, net;
    };
    // For 0x8123 the low byte gives SubUni 0x23, and the high byte 0x81 loses its top bit to give
    // Net 0x01.
    const Case cases[] = {
        {0, 0x00, 0x00},
        {0x7FFF, 0xFF, 0x7F},
        {0x8123, 0x23, 0x01},  // bit 15 has no place in a Port-Address
    };
    for (const auto& c : cases) {
        const Bytes p = ArtNetPackets::dmx(1, c.universe, levels());
        EXPECT_EQ(p[14], c.subUni) << c.universe;
        EXPECT_EQ(p[15], c.net) << c.universe;
    }
}

TEST(ArtNetPackets, PollReplyFieldByField) {
    // The group is the universe without its low four bits: 0x1235 >> 4 is 0x123. It splits into
    // NetSwitch 0x12 and SubSwitch 0x3, and the remaining nibble, 5, goes into SwOut for that
    // port.
    const Bytes p = reply("192.168.1.20", 0x123, {0x1230, 0x1235, 0x123F}, 2);
    // Each entry starts where the one before it ends, so no byte is left out: the last covers 213
    // to 238, for 239 in all.
    expectLayout(p, {
        {0, padded("Art-Net", 8), "ID"},
        {8, {0x00, 0x21}, "OpCode 0x2100, low byte first"},
        {10, {192, 168, 1, 20}, "IP Address"},
        {14, {0x36, 0x19}, "Port 0x1936, low byte first"},
        {16, {0, 1}, "VersInfoH, VersInfoL"},
        {18, {0x12}, "NetSwitch"},
        {19, {0x03}, "SubSwitch"},
        {20, {0x00, 0xFF}, "OemHi, Oem"},
        {22, {0}, "Ubea Version"},
        {23, {0xD0}, "Status1"},
        {24, {0, 0}, "EstaManLo, EstaManHi"},
        {26, padded("Parlane", 18), "Short Name"},
        {44, padded("Parlane cue translator", 64), "Long Name"},
        {108, zeros(64), "Node Report"},
        {172, {0}, "NumPortsHi"},
        {173, {3}, "NumPortsLo"},
        {174, {0x80, 0x80, 0x80, 0x00}, "PortTypes"},
        {178, zeros(4), "GoodInput"},
        {182, {0x80, 0x80, 0x80, 0x00}, "GoodOutputA"},
        {186, zeros(4), "SwIn"},
        {190, {0x0, 0x5, 0xF, 0x0}, "SwOut"},
        {194, zeros(6), "AcnPriority, SwMacro, SwRemote, spare"},
        {200, {0x00}, "Style"},
        {201, zeros(6), "MAC"},
        {207, {192, 168, 1, 20}, "BindIp"},
        {211, {2}, "BindIndex"},
        {212, {0x08}, "Status2"},
        {213, zeros(26), "GoodOutputB, Status3, DefaultResponder, User, RefreshRate, Filler"},
    });
    // Ties the named offsets and the mask in ArtNetWire to the same bytes the layout above gives
    // by number.
    EXPECT_EQ(p[ArtNetWire::Reply::status1], 0xD0);
    EXPECT_EQ(p[ArtNetWire::Reply::status2] & ArtNetWire::Reply::speaks15Bits, 0x08);
}

TEST(ArtNetPackets, PollReplyAtTheTopOfThePortAddressesAndWithoutPorts) {
    // 0x7FF is the highest group: 0x7F for the net, 0xF for the subnet, and 0xF again in SwOut for
    // universe 0x7FFF.
    const Bytes top = reply("10.0.0.1", 0x7FF, {0x7FFF}, 1);
    EXPECT_EQ(top[18], 0x7F);
    EXPECT_EQ(top[19], 0x0F);
    EXPECT_EQ(top[190], 0x0F);

    // Without ports the packet keeps its full size. The 20 bytes from 174 are the five four-byte
    // arrays, PortTypes to SwOut, all left at zero.
    const Bytes none = reply("10.0.0.1", 0, {}, 1);
    ASSERT_EQ(none.size(), 239u);
    EXPECT_EQ(none[173], 0);
    EXPECT_EQ(Bytes(none.begin() + 174, none.begin() + 194), zeros(20));
}

TEST(ArtNetPackets, PollReplyRefusesWhatItCannotSay) {
    // All five belong to group 1, so only their count can cause the refusal. In the mixed list,
    // 0x20 belongs to group 2.
    const std::vector<std::uint16_t> five{0x10, 0x11, 0x12, 0x13, 0x14};
    const std::vector<std::uint16_t> mixed{0x10, 0x20};
    const std::vector<std::uint16_t> none;
    EXPECT_FALSE(ArtNetPackets::pollReply("10.0.0.1", 1, five, 1)) << "more than four ports";
    EXPECT_FALSE(ArtNetPackets::pollReply("10.0.0.1", 1, mixed, 1)) << "a universe of another group";
    // The empty list leaves the group as the only possible reason: 0x800 needs 12 bits, and only
    // 11 remain above the port's four.
    EXPECT_FALSE(ArtNetPackets::pollReply("10.0.0.1", 0x800, none, 1)) << "a group past 15 bits";
}

TEST(ArtNetPackets, ReplyAddressFromTheInterfaceText) {
    struct Case {
        const char* text;
        std::array<std::uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {"192.168.1.20", {192, 168, 1, 20}},
        {"10.0.0.0", {10, 0, 0, 0}},
        {"255.255.255.255", {255, 255, 255, 255}},
        {"10..1.2.3", {10, 1, 2, 3}},      // empty pieces dropped
        {"10.0.0", {0, 0, 0, 0}},
        {"10.0.0.300", {0, 0, 0, 0}},
        {"1.2.3.4.5", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},                // no interface
        {"fe80::1", {0, 0, 0, 0}},
        {"-1.2.3.4", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArtNetPackets::replyAddress(c.text), c.bytes) << c.text;
        // An unusable address does not stop the reply from being built; it goes out with zeros in
        // both address fields.
        const Bytes p = reply(c.text, 0, {1}, 1);
        EXPECT_EQ(Bytes(p.begin() + 10, p.begin() + 14), bytesOf(c.bytes)) << "IP Address of " << c.text;
        EXPECT_EQ(Bytes(p.begin() + 207, p.begin() + 211), bytesOf(c.bytes)) << "BindIp of " << c.text;
    }
}

TEST(ArtNetPackets, TellsTheKindOfADatagram) {
    const Bytes dmx = ArtNetPackets::dmx(1, 1, levels());
    struct Case {
        const char* what;
        std::function<void(Bytes&)> alter;
        std::optional<OpCode> expected;
    };
    // Twelve bytes, through the protocol version, are the least that is recognised. ArtSync has a
    // valid ID, yet gives no kind, just as a foreign packet does.
    const Case cases[] = {
        {"ArtDmx", [](Bytes&) {}, OpCode::dmx},
        {"12 bytes", cut(12), OpCode::dmx},
        {"11 bytes", cut(11), std::nullopt},
        {"ID without its zero byte", set(7, {' '}), std::nullopt},
        {"ID in lower case", set(0, {'a'}), std::nullopt},
        {"OpCode high byte first", set(8, {0x50, 0x00}), std::nullopt},
        {"ArtPoll", set(8, {0x00, 0x20}), OpCode::poll},
        {"ArtPollReply", set(8, {0x00, 0x21}), OpCode::pollReply},
        {"ArtSync", set(8, {0x00, 0x52}), std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case alters a fresh copy, so changes do not add up.
        Bytes b = dmx;
        c.alter(b);
        EXPECT_EQ(ArtNetPackets::opCode(b), c.expected) << c.what;
    }
    EXPECT_EQ(ArtNetPackets::opCode(ArtNetWire::poll()), OpCode::poll);
}

TEST(ArtNetPackets, ReadsArtDmxAlteredOneFieldAtATime) {
    using ArtNetPackets::Dmx;
    const Dmx whole{0x0123, 9, bytesOf(levels())};
    // Builds the expected result from the unaltered one, so a case names only the field that
    // should differ.
    auto taken = [&](const std::function<void(Dmx&)>& change) -> std::optional<Dmx> {
        Dmx d = whole;
        change(d);
        return d;
    };
    // nullopt stands for a packet too short to carry levels, empty Bytes for a frame whose Length
    // is 0.
    auto slots = [](std::optional<Bytes> s) { return [s](Dmx& d) { d.slots = s; }; };
    const std::optional<Dmx> refused;

    struct Case {
        const char* what;
        std::function<void(Bytes&)> alter;
        std::optional<Dmx> expected;
    };
    // The slots taken are the least of Length, the bytes after the 18-byte header, and 512. At 20
    // bytes two remain although Length says 512; Length 600 still gives 512. 0x0102 is 258 high
    // byte first, where the other order would give 513.
    const Case cases[] = {
        {"as sent", [](Bytes&) {}, whole},
        {"15 bytes", cut(15), refused},
        {"16 bytes: presence only", cut(16), taken(slots(std::nullopt))},
        {"19 bytes: presence only", cut(19), taken(slots(std::nullopt))},
        {"20 bytes: two slots", cut(20), taken(slots(firstLevels(2)))},
        {"Length 24", set(16, {0x00, 24}), taken(slots(firstLevels(24)))},
        {"Length 0: a frame without slots", set(16, {0x00, 0x00}), taken(slots(Bytes{}))},
        {"Length 600", set(16, {0x02, 0x58}), whole},
        {"Length 0x0102 read high byte first", set(16, {0x01, 0x02}), taken(slots(firstLevels(258)))},
        {"Length beyond the datagram",
         [](Bytes& b) {
             // 118 bytes less the 18-byte header leave 100 slots, while Length still claims 512.
             b.resize(118);
             b[16] = 0x02;
         },
         taken(slots(firstLevels(100)))},
        {"Net top bit set: universe above 32767", set(15, {0x81}), taken([](Dmx& d) { d.universe = 0x8123; })},
        {"SubUni 0xFF, Net 0x7F", set(14, {0xFF, 0x7F}), taken([](Dmx& d) { d.universe = 0x7FFF; })},
        {"Sequence 0", set(12, {0}), taken([](Dmx& d) { d.sequence = 0; })},
        {"Physical and ProtVer not read", set(10, {9, 9, 9, 9}), taken([](Dmx& d) { d.sequence = 9; })},
        {"OpCode of ArtPoll", set(8, {0x00, 0x20}), refused},
        {"ID altered", set(0, {'X'}), refused},
    };
    for (const auto& c : cases) {
        // Must use the same universe, sequence and levels as whole, or every expectation built
        // from it is off.
        Bytes b = ArtNetPackets::dmx(9, 0x0123, levels());
        c.alter(b);
        EXPECT_EQ(ArtNetPackets::readDmx(b), c.expected) << c.what;
    }
}

TEST(ArtNetPackets, ReadsArtPollReplyAlteredOneFieldAtATime) {
    using ArtNetPackets::PollReply;
    using List = std::vector<std::uint16_t>;
    // Holds all that is read from a reply: the name, and the universes in port order with
    // duplicates kept.
    const PollReply whole{"Parlane", {0x1230, 0x1235, 0x123F}};
    auto taken = [&](std::string name, List outputs) -> std::optional<PollReply> {
        return PollReply{std::move(name), std::move(outputs)};
    };
    const std::optional<PollReply> refused;

    struct Case {
        const char* what;
        std::function<void(Bytes&)> alter;
        std::optional<PollReply> expected;
    };
    // A port counts as an output if bit 7 of its PortTypes byte is set: 0xC5 has it, 0x40 does
    // not. A port count of 6 is held to the four the packet has room for, and the fourth, whose
    // SwOut is 0, reads as 0x1230. NetSwitch 0x92 masks to 0x12 and SubSwitch 0xF3 to 3, which
    // leaves the universes unchanged.
    const Case cases[] = {
        {"as sent", [](Bytes&) {}, whole},
        {"212 bytes", cut(212), whole},
        {"211 bytes", cut(211), refused},
        {"OpCode of ArtDmx", set(8, {0x00, 0x50}), refused},
        {"NumPortsLo 0", set(173, {0}), taken("Parlane", {})},
        {"NumPortsLo 6, every port an output", set(173, {6, 0x80, 0x80, 0x80, 0x80}),
         taken("Parlane", {0x1230, 0x1235, 0x123F, 0x1230})},
        {"NumPortsHi not read", set(172, {1}), whole},
        {"input ports only", set(174, {0x40, 0x40, 0x40}), taken("Parlane", {})},
        {"PortTypes bit 7 with other bits", set(174, {0xC5}), whole},
        {"the same universe on two ports", set(190, {0x5}), taken("Parlane", {0x1235, 0x1235, 0x123F})},
        {"NetSwitch top bit masked", set(18, {0x92}), whole},
        {"SubSwitch high nibble masked", set(19, {0xF3}), whole},
        {"SwOut high nibble masked", set(190, {0xF0}), whole},
        {"Short Name filling all 18 bytes", set(26, Bytes(18, 'N')), taken(std::string(18, 'N'), whole.outputs)},
        {"Short Name with bad UTF-8", set(26, {'N', 0xC3, 0}), taken("N\xEF\xBF\xBD", whole.outputs)},
        {"IP Address, Port and BindIp not read", set(10, {1, 2, 3, 4, 5, 6}), whole},
    };
    for (const auto& c : cases) {
        // The address and bind index differ from those in the layout test without effect here, as
        // PollReply carries neither.
        Bytes b = reply("10.0.0.1", 0x123, {0x1230, 0x1235, 0x123F}, 1);
        c.alter(b);
        EXPECT_EQ(ArtNetPackets::readPollReply(b), c.expected) << c.what;
    }
}
