// The sACN data and universe discovery packets: the bytes we build, field by
// field, and what the readers take from a valid packet altered one field at
// a time.
#include "dmx/E131Packets.h"

#include "dmx/WireBytes.h"

#include <functional>
#include <numeric>
#include <ostream>

using namespace wirebytes;
using E131Packets::Data;

namespace E131Packets {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Data. The byte-sized fields are cast to int because a stream would print them as characters.
// Only the first CID byte and the number of slots are shown: two values that differ in a later CID
// byte or in a level print alike.
void PrintTo(const Data& d, std::ostream* os) {
    *os << "{universe " << d.universe << ", priority " << int(d.priority) << ", sequence "
        << int(d.sequenceNumber) << ", preview " << d.previewData << ", terminated " << d.streamTerminated
        << ", START code " << int(d.startCode) << ", name \"" << d.sourceName << "\", cid[0] " << int(d.cid[0])
        << ", " << d.slots.size() << " slots}";
}
} // namespace E131Packets

namespace {

// The two universe bytes differ so that a swapped order shows: 0x1234 has to go out as 12 34.
// Options 0x40 is the stream terminated bit, which the reading test clears before it builds its
// packet.
E131Packets::DataFields fields() {
    E131Packets::DataFields f;
    f.cid = cid();
    f.sourceName = sourceName("Booth desk");
    f.priority = 150;
    f.sequenceNumber = 0xAB;
    f.options = 0x40;
    f.universe = 0x1234;
    return f;
}

// The text has nine characters, so its last one sits at byte 12 of the packet and zeros fill bytes
// 13 to 15. The altered identifier cases rely on both positions.
const Bytes acnId = padded("ASC-E1.17", 12);

} // namespace

// The packet is 638 bytes: 126 up to and including the START code, then 512 levels. Each length
// counts from its own first byte to the end of the packet: 638 - 16 = 622 (0x26E), 638 - 38 = 600
// and 638 - 115 = 523, with 7 in the top four bits as flags. The property value count is 513
// (0x0201) because it includes the START code.
TEST(E131Packets, DataPacketFieldByField) {
    const Bytes p = E131Packets::data(fields(), levels());
    expectLayout(p, {
        {0, {0x00, 0x10}, "Preamble Size"},
        {2, {0x00, 0x00}, "Post-amble Size"},
        {4, acnId, "ACN Packet Identifier"},
        {16, {0x72, 0x6E}, "Root Flags and Length (622)"},
        {18, {0, 0, 0, 4}, "Root Vector"},
        {22, bytesOf(cid()), "CID"},
        {38, {0x72, 0x58}, "Framing Flags and Length (600)"},
        {40, {0, 0, 0, 2}, "Framing Vector"},
        {44, padded("Booth desk", 64), "Source Name"},
        {108, {150}, "Priority"},
        {109, {0, 0}, "Synchronization Address"},
        {111, {0xAB}, "Sequence Number"},
        {112, {0x40}, "Options"},
        {113, {0x12, 0x34}, "Universe"},
        {115, {0x72, 0x0B}, "DMP Flags and Length (523)"},
        {117, {0x02}, "DMP Vector"},
        {118, {0xA1}, "Address Type & Data Type"},
        {119, {0x00, 0x00}, "First Property Address"},
        {121, {0x00, 0x01}, "Address Increment"},
        {123, {0x02, 0x01}, "Property value count"},
        {125, {0x00}, "DMX START Code"},
        {126, bytesOf(levels()), "Property values"},
    });
}

// Three universes of two bytes follow 120 fixed bytes, 126 in all. The lengths again run to the
// end of the packet: 126 - 16 = 110, 126 - 38 = 88 and 126 - 112 = 14.
TEST(E131Packets, DiscoveryPacketFieldByField) {
    const std::vector<std::uint16_t> universes{1, 0x1234, 63999};
    const Bytes p = E131Packets::discovery(cid(), sourceName("Booth desk"), universes);
    expectLayout(p, {
        {0, {0x00, 0x10}, "Preamble Size"},
        {2, {0x00, 0x00}, "Post-amble Size"},
        {4, acnId, "ACN Packet Identifier"},
        {16, {0x70, 0x6E}, "Root Flags and Length (110)"},
        {18, {0, 0, 0, 8}, "Root Vector"},
        {22, bytesOf(cid()), "CID"},
        {38, {0x70, 0x58}, "Framing Flags and Length (88)"},
        {40, {0, 0, 0, 2}, "Framing Vector"},
        {44, padded("Booth desk", 64), "Source Name"},
        {108, zeros(4), "Reserved"},
        {112, {0x70, 0x0E}, "Universe Discovery Flags and Length (14)"},
        {114, {0, 0, 0, 1}, "Universe Discovery Vector"},
        {118, {0}, "Page"},
        {119, {0}, "Last Page"},
        {120, {0x00, 0x01, 0x12, 0x34, 0xF9, 0xFF}, "List of Universes"},
    });
}

// Of 600 universes only 512 are written, so the packet is 120 + 1024 = 1144 bytes and the root
// length 1144 - 16 = 1128, or 0x468. That no longer fits in the low byte: its upper digit shares a
// byte with the flags, which gives 74 68.
TEST(E131Packets, DiscoveryLengthsFollowTheListAndStopAt512) {
    struct Case {
        std::size_t listed;
        std::size_t size;
        Bytes root, framing, discovery;
    };
    const Case cases[] = {
        {0, 120, {0x70, 0x68}, {0x70, 0x52}, {0x70, 0x08}},     // 104, 82, 8
        {600, 1144, {0x74, 0x68}, {0x74, 0x52}, {0x74, 0x08}},  // 1128, 1106, 1032
    };
    for (const auto& c : cases) {
        std::vector<std::uint16_t> universes(c.listed);
        // Universe n is the nth entry, so the last pair in the packet tells where the list was
        // cut.
        std::iota(universes.begin(), universes.end(), std::uint16_t{1});
        const Bytes p = E131Packets::discovery(cid(), sourceName("x"), universes);
        ASSERT_EQ(p.size(), c.size) << c.listed;
        EXPECT_EQ(Bytes(p.begin() + 16, p.begin() + 18), c.root) << c.listed;
        EXPECT_EQ(Bytes(p.begin() + 38, p.begin() + 40), c.framing) << c.listed;
        EXPECT_EQ(Bytes(p.begin() + 112, p.begin() + 114), c.discovery) << c.listed;
        // With an empty list the last two bytes are Page and Last Page, not a universe.
        if (c.listed > 0) {
            // The last pair is the 512th universe of the list: 512.
            EXPECT_EQ(Bytes(p.end() - 2, p.end()), (Bytes{0x02, 0x00}));
        }
    }
}

TEST(E131Packets, ReadsTheDataPacketAlteredOneFieldAtATime) {
    auto sent = [] {
        auto f = fields();
        // Left at 0x40, the packet would read as stream terminated and no longer match the
        // expected value below.
        f.options = 0;
        return E131Packets::data(f, levels());
    };
    // The preview and terminated flags keep their defaults, which have to agree with Options 0.
    Data whole;
    whole.cid = cid();
    whole.sourceName = "Booth desk";
    whole.priority = 150;
    whole.sequenceNumber = 0xAB;
    whole.universe = 0x1234;
    whole.startCode = 0;
    whole.slots = bytesOf(levels());

    // Starts from a copy of the full expected value, so a case names just the fields its
    // alteration may change; a side effect on another field fails the comparison.
    auto taken = [&](const std::function<void(Data&)>& change) -> std::optional<Data> {
        Data d = whole;
        change(d);
        return d;
    };
    auto firstSlots = [](std::size_t n) { return [n](Data& d) { d.slots.resize(n); }; };
    // Overwrites bytes in place and never grows the packet, so the offset plus the number of new
    // bytes must stay within it. Both values are captured by copy because the returned function
    // runs after this call has ended.
    auto set = [](std::size_t at, Bytes v) {
        return [at, v](Bytes& b) { std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at)); };
    };
    // Shortens the packet but leaves its lengths and property value count as built, so it
    // announces more than it holds.
    auto cut = [](std::size_t size) { return [size](Bytes& b) { b.resize(size); }; };
    const std::optional<Data> refused;

    struct Case {
        const char* what;
        std::function<void(Bytes&)> alter;
        std::optional<Data> expected;
    };
    // The slots read are the smallest of three numbers: the count less one for the START code, the
    // bytes after the first 126, and 512. Cut to 300 bytes, the packet still announces 512 slots
    // but holds 300 - 126 = 174. A count of 25 gives 24, and a count of 0 must give none instead
    // of wrapping round. The short source names leave old text behind their zero byte, so they
    // also check that reading stops there.
    const Case cases[] = {
        {"as sent", [](Bytes&) {}, whole},
        {"Preamble Size 0x0011", set(0, {0x00, 0x11}), refused},
        {"Post-amble Size 1", set(2, {0x00, 0x01}), refused},
        {"identifier ASC-E1.18", set(12, {'8'}), refused},
        {"identifier without its zero bytes", set(13, {' '}), refused},
        {"Root Vector of discovery", set(18, {0, 0, 0, 8}), refused},
        {"Root Vector 0x01000004", set(18, {1, 0, 0, 4}), refused},
        {"Framing Vector 1", set(40, {0, 0, 0, 1}), refused},
        {"DMP Vector 3", set(117, {0x03}), refused},
        {"Address Type & Data Type 0xA2", set(118, {0xA2}), refused},
        {"First Property Address 1", set(119, {0x00, 0x01}), refused},
        {"Address Increment 2", set(121, {0x00, 0x02}), refused},
        {"125 bytes", cut(125), refused},
        {"126 bytes: up to the START code", cut(126), taken(firstSlots(0))},
        {"300 bytes announcing 513 values", cut(300), taken(firstSlots(174))},
        {"Flags and Lengths not read", [](Bytes& b) { b[16] = b[17] = b[38] = b[39] = b[115] = b[116] = 0; }, whole},
        {"Synchronization Address not read", set(109, {0x12, 0x34}), whole},
        {"Options: preview", set(112, {0x80}), taken([](Data& d) { d.previewData = true; })},
        {"Options: stream terminated", set(112, {0x40}), taken([](Data& d) { d.streamTerminated = true; })},
        {"Options: other bits not read", set(112, {0x3F}), whole},
        {"Priority 201 read, not refused", set(108, {201}), taken([](Data& d) { d.priority = 201; })},
        {"Priority 0", set(108, {0}), taken([](Data& d) { d.priority = 0; })},
        {"Universe 0xFFFF", set(113, {0xFF, 0xFF}), taken([](Data& d) { d.universe = 0xFFFF; })},
        {"Property value count 0: no slots", set(123, {0x00, 0x00}), taken(firstSlots(0))},
        {"Property value count 1: no slots", set(123, {0x00, 0x01}), taken(firstSlots(0))},
        {"Property value count 25", set(123, {0x00, 0x19}), taken(firstSlots(24))},
        {"Property value count 0xFFFF", set(123, {0xFF, 0xFF}), whole},
        {"more bytes than 512 slots",
         [](Bytes& b) {
             // The count announces 575 slots and 700 - 126 = 574 bytes follow, so only the limit
             // of 512 keeps the 0xEE filler out of the result.
             b.resize(700, 0xEE);
             b[123] = 0x02;
             b[124] = 0x40;  // 576 announced
         },
         whole},
        {"START code 0xDD: no levels, sequence still read", set(125, {0xDD}), taken([](Data& d) {
             // The packet is still taken: an empty result here would lose the sequence number
             // along with the levels.
             d.startCode = 0xDD;
             d.slots.clear();
         })},
        {"Source Name filling all 64 bytes", set(44, Bytes(64, 'A')),
         taken([](Data& d) { d.sourceName = std::string(64, 'A'); })},
        {"Source Name with bad UTF-8", set(44, {'D', 0xFF, 'k', 0}),
         taken([](Data& d) { d.sourceName = "D\xEF\xBF\xBDk"; })},
        {"Source Name in UTF-8", set(44, {'L', 0xC3, 0xA9, 0}), taken([](Data& d) { d.sourceName = "L\xC3\xA9"; })},
        {"CID read", set(22, {0xAA}), taken([](Data& d) { d.cid[0] = 0xAA; })},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so no alteration carries over to the next.
        Bytes b = sent();
        c.alter(b);
        EXPECT_EQ(E131Packets::readData(b), c.expected) << c.what;
    }
}

TEST(E131Packets, ReadsTheDiscoveryListAlteredOneFieldAtATime) {
    // The values to be skipped stand between good ones, and 7 comes last, so a reader that stopped
    // at the first bad entry would fail. 63999 and 64000 sit on either side of the upper limit.
    const std::vector<std::uint16_t> listed{1, 0, 64000, 63999, 0xFFFF, 7};
    const std::vector<std::uint16_t> kept{1, 63999, 7};
    auto sent = [&] { return E131Packets::discovery(cid(), sourceName("Booth"), listed); };
    using List = std::optional<std::vector<std::uint16_t>>;
    const List refused;
    auto set = [](std::size_t at, Bytes v) {
        return [at, v](Bytes& b) { std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at)); };
    };
    auto cut = [](std::size_t size) { return [size](Bytes& b) { b.resize(size); }; };

    struct Case {
        const char* what;
        std::function<void(Bytes&)> alter;
        List expected;
    };
    // The list starts at byte 120, so 122 bytes is the shortest packet taken. One without a
    // complete pair is refused, not read as an empty list.
    const Case cases[] = {
        {"as sent: 0 and above 63999 skipped", [](Bytes&) {}, kept},
        {"Preamble Size not read", set(0, {0x00, 0x11}), kept},
        {"Post-amble Size not read", set(2, {0x00, 0x01}), kept},
        {"identifier altered", set(4, {'a'}), refused},
        {"Root Vector of data", set(18, {0, 0, 0, 4}), refused},
        {"Framing Vector 1", set(40, {0, 0, 0, 1}), refused},
        {"Universe Discovery Vector 2", set(114, {0, 0, 0, 2}), refused},
        {"Page and Last Page not read", set(118, {3, 4}), kept},
        {"Flags and Lengths not read", set(16, {0, 0}), kept},
        {"121 bytes", cut(121), refused},
        {"122 bytes: one pair", cut(122), List{{1}}},
        {"123 bytes: a final odd byte ignored", cut(123), List{{1}}},
        {"120 bytes", cut(120), refused},
    };
    for (const auto& c : cases) {
        Bytes b = sent();
        c.alter(b);
        EXPECT_EQ(E131Packets::readDiscovery(b), c.expected) << c.what;
    }
    // A data packet is no discovery packet, and the other way round.
    EXPECT_EQ(E131Packets::readDiscovery(E131Packets::data(fields(), levels())), refused);
    // At 132 bytes this packet is longer than the 126 a data packet needs, so the refusal has to
    // come from its fields, not its size.
    EXPECT_EQ(E131Packets::readData(sent()), std::nullopt);
}
