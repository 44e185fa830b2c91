// The Modbus TCP codec: the bytes of every request we build, the deframer
// on a stream cut anywhere and on headers that are not Modbus TCP, and the
// parsers of read answers, write echoes and exception codes.
#include "devices/show/Modbus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Modbus::Bytes;

// Both sides are optional so that a request the builder refuses compares the same way as one it
// builds: nullopt equals only nullopt. Builders that return plain bytes, such as writeCoil and
// frame, convert into a filled optional.
struct ModbusGolden {
    const char* name;
    std::optional<Bytes> built;
    std::optional<Bytes> expected;
};

// The limits are tested on both sides. A read of 2000 from 63536 ends at 63536 + 2000 - 1 = 65535,
// the last address 16 bits can hold, and the same read from 63537 must give no request. Coils are
// packed with the first in the lowest bit: 1,0,1,1,0,0,1,1 is 1 + 4 + 8 + 64 + 128 = 0xCD, and the
// remaining 1,0 make 0x01. In the framed cases the length field is 6, the unit byte plus a PDU of
// five.
TEST(ModbusBuildTest, RequestsHaveTheirBytes) {
    const ModbusGolden cases[] = {
        {"read coils 0 for 8", Modbus::readCoils(0, 8), Bytes{0x01, 0x00, 0x00, 0x00, 0x08}},
        {"read 2000 inputs", Modbus::readDiscreteInputs(0, 2000), Bytes{0x02, 0x00, 0x00, 0x07, 0xD0}},
        {"read inputs count 0", Modbus::readDiscreteInputs(0, 0), std::nullopt},
        {"read inputs count 2001", Modbus::readDiscreteInputs(0, 2001), std::nullopt},
        {"read coils count -1", Modbus::readCoils(0, -1), std::nullopt},
        {"read ends at 65535", Modbus::readCoils(65535, 1), Bytes{0x01, 0xFF, 0xFF, 0x00, 0x01}},
        {"read past 65535", Modbus::readCoils(65535, 2), std::nullopt},
        {"2000 reach 65536", Modbus::readDiscreteInputs(63536, 2000), Bytes{0x02, 0xF8, 0x30, 0x07, 0xD0}},
        {"2000 reach 65537", Modbus::readDiscreteInputs(63537, 2000), std::nullopt},
        {"coil 2 on", Modbus::writeCoil(2, true), Bytes{0x05, 0x00, 0x02, 0xFF, 0x00}},
        {"coil 2 off", Modbus::writeCoil(2, false), Bytes{0x05, 0x00, 0x02, 0x00, 0x00}},
        {"toggle coil 2", Modbus::toggleCoil(2), Bytes{0x05, 0x00, 0x02, 0x55, 0x00}},
        {"coil 0x1234 on", Modbus::writeCoil(0x1234, true), Bytes{0x05, 0x12, 0x34, 0xFF, 0x00}},
        {"write 10 coils", Modbus::writeCoils(0x0013, {1, 0, 1, 1, 0, 0, 1, 1, 1, 0}),
         Bytes{0x0F, 0x00, 0x13, 0x00, 0x0A, 0x02, 0xCD, 0x01}},
        {"write no coils", Modbus::writeCoils(0, {}), std::nullopt},
        {"write 1969 coils", Modbus::writeCoils(0, std::vector<bool>(1969, true)), std::nullopt},
        {"write past 65535", Modbus::writeCoils(65535, {true, false}), std::nullopt},
        {"write ends at 65535", Modbus::writeCoils(65535, {true}), Bytes{0x0F, 0xFF, 0xFF, 0x00, 0x01, 0x01, 0x01}},
        {"frame read coils", Modbus::frame(Bytes{0x01, 0x00, 0x00, 0x00, 0x08}, 0x0102, 1),
         Bytes{0x01, 0x02, 0x00, 0x00, 0x00, 0x06, 0x01, 0x01, 0x00, 0x00, 0x00, 0x08}},
        {"frame transaction FFFF unit 255", Modbus::frame(Bytes{0x05, 0x00, 0x02, 0x55, 0x00}, 0xFFFF, 255),
         Bytes{0xFF, 0xFF, 0x00, 0x00, 0x00, 0x06, 0xFF, 0x05, 0x00, 0x02, 0x55, 0x00}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

// The 252 bytes are function, address (2), count (2), byte count (1) and 246 bytes of coils, room
// for 1968 bits; the table above has 1969 refused. Framing adds the unit to the length field, 252
// + 1 = 253, which still fits its low byte, so the high byte stays 0.
TEST(ModbusBuildTest, TheLargestWriteFitsAFrame) {
    const auto pdu = Modbus::writeCoils(0, std::vector<bool>(Modbus::maxWriteBits, true));
    ASSERT_TRUE(pdu);
    EXPECT_EQ(pdu->size(), 252u);
    EXPECT_EQ((*pdu)[5], 246);
    const Bytes framed = Modbus::frame(*pdu, 7, 1);
    EXPECT_EQ(framed[4], 0x00);
    EXPECT_EQ(framed[5], 253);
}

TEST(ModbusBuildTest, PackAndFunctionsFromBytes) {
    EXPECT_EQ(Modbus::pack({}), Bytes{});
    EXPECT_EQ(Modbus::pack({true}), Bytes{0x01});
    // Nine values show both the bit order and the step to a new byte: the eighth is the top bit of
    // the first byte, 0x80, and the ninth the lowest bit of the second.
    EXPECT_EQ(Modbus::pack({0, 0, 0, 0, 0, 0, 0, 1, 1}), (Bytes{0x80, 0x01}));
    EXPECT_EQ(Modbus::be(0x0102), (std::array<std::uint8_t, 2>{0x01, 0x02}));
    // Goes through all 256 byte values, so a function code added to or dropped from the codec
    // shows here. A code that is accepted must also turn back into the same byte.
    for (int raw = 0; raw < 256; ++raw) {
        const auto f = Modbus::function(static_cast<std::uint8_t>(raw));
        const bool ours = raw == 0x01 || raw == 0x02 || raw == 0x05 || raw == 0x0F;
        ASSERT_EQ(f.has_value(), ours) << raw;
        if (f) EXPECT_EQ(Modbus::rawValue(*f), raw);
    }
}

// A read-coils answer with transaction 0x0102, unit 1, data 01 05.
const Bytes modbusValidFrame{0x01, 0x02, 0x00, 0x00, 0x00, 0x04, 0x01, 0x01, 0x01, 0x05};
// The fields are transaction, unit, function and data. The data still begins with the answer's own
// byte count, 01; taking that off is left to Modbus::bits, so the deframer needs to know nothing
// of the function it carries.
const Modbus::Reply modbusValidReply{0x0102, 1, 0x01, {0x01, 0x05}};

// The cuts run from 0 to the full length, so one of the two chunks is empty at either end, and an
// empty chunk must neither fault nor make a reply. In between, the first chunk has to stay in
// pending untouched: a cut at 4 leaves 4 bytes there, and the second chunk's 6 complete the frame.
TEST(ModbusDeframerTest, AFrameSplitAtEveryByteMakesOneReply) {
    for (std::size_t cut = 0; cut <= modbusValidFrame.size(); ++cut) {
        Modbus::Deframer d;
        const auto first = d.feed(std::span(modbusValidFrame).first(cut));
        EXPECT_FALSE(first.fault) << cut;
        const bool whole = cut == modbusValidFrame.size();
        EXPECT_EQ(first.replies.size(), whole ? 1u : 0u) << cut;
        EXPECT_EQ(d.pending.size(), whole ? 0u : cut) << cut;
        const auto second = d.feed(std::span(modbusValidFrame).subspan(cut));
        EXPECT_FALSE(second.fault) << cut;
        // With the cut at the very end the first feed already gave the reply, and the second must
        // not give it again, as pending being empty at the end confirms.
        const auto& got = whole ? first.replies : second.replies;
        ASSERT_EQ(got.size(), 1u) << cut;
        EXPECT_EQ(got[0], modbusValidReply) << cut;
        EXPECT_TRUE(d.pending.empty()) << cut;
    }
}

TEST(ModbusDeframerTest, FramesInOneChunkComeInOrderAndAHalfWaits) {
    Bytes second = modbusValidFrame;
    // Changes only the low byte of the transaction, 0x0102 to 0x0103, so the two replies can be
    // told apart and their order checked.
    second[1] = 0x03;
    Bytes stream = modbusValidFrame;
    stream.insert(stream.end(), second.begin(), second.end());
    // Five bytes end in the middle of the length field, so the deframer cannot yet know how long
    // this third frame is and has to keep them as they are.
    stream.insert(stream.end(), modbusValidFrame.begin(), modbusValidFrame.begin() + 5);
    Modbus::Deframer d;
    const auto fed = d.feed(stream);
    EXPECT_FALSE(fed.fault);
    ASSERT_EQ(fed.replies.size(), 2u);
    EXPECT_EQ(fed.replies[0].transaction, 0x0102);
    EXPECT_EQ(fed.replies[1].transaction, 0x0103);
    EXPECT_EQ(d.pending, Bytes(modbusValidFrame.begin(), modbusValidFrame.begin() + 5));
}

TEST(ModbusDeframerTest, HeaderFieldsAlteredOneAtATime) {
    // Each case overwrites one 16-bit big-endian header field, at the offset `at`: 0 is the
    // transaction, 2 the protocol id, 4 the length. Values such as 0x0100 and 0x0105 are there to
    // catch a check that looks at the low byte alone: 0x0105 would then pass as 5. The transaction
    // may be any number, so its case expects no fault.
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t high, low;
        std::optional<Modbus::StreamFault> fault;
    };
    const Case cases[] = {
        {"protocol id 1", 2, 0x00, 0x01, Modbus::StreamFault::protocolID(1)},
        {"protocol id 0x0100", 2, 0x01, 0x00, Modbus::StreamFault::protocolID(0x0100)},
        {"protocol id FFFF", 2, 0xFF, 0xFF, Modbus::StreamFault::protocolID(0xFFFF)},
        {"length 0", 4, 0x00, 0x00, Modbus::StreamFault::length(0)},
        {"length 1", 4, 0x00, 0x01, Modbus::StreamFault::length(1)},
        {"length 255", 4, 0x00, 0xFF, Modbus::StreamFault::length(255)},
        {"length 0x0105", 4, 0x01, 0x05, Modbus::StreamFault::length(0x0105)},
        {"length 65535", 4, 0xFF, 0xFF, Modbus::StreamFault::length(65535)},
        {"transaction 0", 0, 0x00, 0x00, std::nullopt},
    };
    for (const auto& c : cases) {
        Bytes frame = modbusValidFrame;
        frame[c.at] = c.high;
        frame[c.at + 1] = c.low;
        Modbus::Deframer d;
        // Only the header is needed for the verdict: it comes without waiting
        // for the bytes the length field announces.
        const auto fed = d.feed(std::span(frame).first(7));
        EXPECT_EQ(fed.fault, c.fault) << c.name;
        EXPECT_TRUE(fed.replies.empty()) << c.name;
        // A header found at fault is not consumed: all seven bytes remain in pending. The next
        // test relies on the same rule when it feeds more bytes after a fault.
        if (c.fault) EXPECT_EQ(d.pending, Bytes(frame.begin(), frame.begin() + 7)) << c.name;
    }
}

// The length field counts the unit and function bytes as well as the data, so 2 is the shortest
// frame, with no data at all. Here that frame is an exception by its function byte, 0x81, but
// carries no code, so isException() is true while exception() has nothing to give.
TEST(ModbusDeframerTest, LengthsTwoAndTwoFiftyFourAreFrames) {
    Modbus::Deframer d;
    const auto two = d.feed(Bytes{0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x07, 0x81});
    ASSERT_EQ(two.replies.size(), 1u);
    EXPECT_EQ(two.replies[0], (Modbus::Reply{9, 7, 0x81, {}}));
    EXPECT_TRUE(two.replies[0].isException());
    EXPECT_EQ(two.replies[0].exception(), std::nullopt);

    Bytes longest{0x00, 0x01, 0x00, 0x00, 0x00, 0xFE, 0x01, 0x0F};
    // Six bytes come before what the length field counts, so 0xFE makes 6 + 254 = 260 in all.
    // Taking off unit and function leaves 254 - 2 = 252 bytes of data, and a frame one byte short
    // leaves 259 pending.
    longest.resize(6 + 254, 0xAB);
    const auto fed = d.feed(longest);
    EXPECT_FALSE(fed.fault);
    ASSERT_EQ(fed.replies.size(), 1u);
    EXPECT_EQ(fed.replies[0].data.size(), 252u);
    // One byte short of it waits, holding the most a deframer ever keeps.
    Modbus::Deframer waiting;
    EXPECT_TRUE(waiting.feed(std::span(longest).first(longest.size() - 1)).replies.empty());
    EXPECT_EQ(waiting.pending.size(), 259u);
}

// Three frames in one chunk: a good one, one with protocol id 7, and a good one again. The reply
// completed before the fault is handed over together with it, so a caller has to take the replies
// even when fault is set. The third frame is not looked at, because past a bad header nothing says
// where the next frame begins.
TEST(ModbusDeframerTest, AFaultKeepsTheFramesBeforeItAndStopsTheStream) {
    Bytes stream = modbusValidFrame;
    const Bytes bad{0x00, 0x04, 0x00, 0x07, 0x00, 0x04, 0x01, 0x01, 0x01, 0x05};
    stream.insert(stream.end(), bad.begin(), bad.end());
    stream.insert(stream.end(), modbusValidFrame.begin(), modbusValidFrame.end());
    Modbus::Deframer d;
    const auto fed = d.feed(stream);
    EXPECT_EQ(fed.fault, Modbus::StreamFault::protocolID(7));
    ASSERT_EQ(fed.replies.size(), 1u);
    EXPECT_EQ(fed.replies[0], modbusValidReply);
    // The offending header stays in front: more bytes find it again.
    EXPECT_EQ(d.feed(modbusValidFrame).fault, Modbus::StreamFault::protocolID(7));
}

// An exception is marked by the top bit of the function byte, so 0x82 is an exception to function
// 0x02, and answers() gives 0x02 for both replies. Their data is the same on purpose: exception()
// has to go by the function byte and not by finding a single byte of data.
TEST(ModbusReplyTest, ExceptionFieldsAndAnswers) {
    const Modbus::Reply ex{1, 1, 0x82, {0x02}};
    EXPECT_TRUE(ex.isException());
    EXPECT_EQ(ex.exception(), std::uint8_t{2});
    EXPECT_EQ(ex.answers(), 0x02);
    const Modbus::Reply normal{1, 1, 0x02, {0x02}};
    EXPECT_FALSE(normal.isException());
    EXPECT_EQ(normal.exception(), std::nullopt);
    EXPECT_EQ(normal.answers(), 0x02);
}

// The byte count in front must fit the number of bits asked for, and the bytes after it must be
// exactly that many: 8 bits need 1 byte, 10 need 2. For 10 bits, 0x05 gives inputs 0 and 2, and
// 0x02 in the second byte gives input 9. Padding bits are ignored, so 0xFE asked for 1 bit reads
// as 0. A count of zero or less gives nothing.
TEST(ModbusReplyTest, BitsNeedTheExactByteCountAndBytes) {
    using B = std::vector<bool>;
    struct Case {
        const char* name;
        std::uint8_t function;
        Bytes data;
        int count;
        std::optional<B> bits;
    };
    const Case cases[] = {
        {"8 bits", 0x01, {0x01, 0x05}, 8, B{1, 0, 1, 0, 0, 0, 0, 0}},
        {"1 bit ignores the rest of the byte", 0x02, {0x01, 0xFE}, 1, B{0}},
        {"10 bits", 0x02, {0x02, 0x05, 0x02}, 10, B{1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"10 bits in one byte", 0x01, {0x01, 0x05}, 10, std::nullopt},
        {"count 2 for 8 bits", 0x01, {0x02, 0x05, 0x00}, 8, std::nullopt},
        {"count 0 byte", 0x01, {0x00}, 8, std::nullopt},
        {"a byte missing", 0x01, {0x02, 0x05}, 10, std::nullopt},
        {"a byte too many", 0x01, {0x01, 0x05, 0x00}, 8, std::nullopt},
        {"no data", 0x01, {}, 8, std::nullopt},
        {"count 0", 0x01, {0x00}, 0, std::nullopt},
        {"count -8", 0x01, {0x01, 0x05}, -8, std::nullopt},
        {"exception", 0x81, {0x01, 0x05}, 8, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Modbus::bits({1, 1, c.function, c.data}, c.count), c.bits) << c.name;

    // The braces make a vector of one byte with the value 250, not 250 bytes. It is the byte count
    // in front, and the resize adds the 250 bytes it announces, 250 * 8 = 2000 bits.
    Bytes full{250};
    full.resize(251, 0xFF);
    const auto many = Modbus::bits({1, 1, 0x02, full}, Modbus::maxReadBits);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->size(), 2000u);
}

// The request is a whole PDU, function byte first, while a reply holds the function and the data
// apart, so the comparison has to join them. Matching bytes are not enough: the case with function
// 0x85 on both sides matches throughout and still fails, being an exception, and so do a four-byte
// and an empty request that their replies repeat exactly.
TEST(ModbusReplyTest, ConfirmsOnlyTheExactEcho) {
    const Bytes on{0x05, 0x00, 0x02, 0xFF, 0x00};
    const Bytes toggle{0x05, 0x00, 0x02, 0x55, 0x00};
    struct Case {
        const char* name;
        Modbus::Reply reply;
        Bytes request;
        bool confirms;
    };
    const Case cases[] = {
        {"echo of on", {1, 1, 0x05, {0x00, 0x02, 0xFF, 0x00}}, on, true},
        {"echo of toggle", {1, 1, 0x05, {0x00, 0x02, 0x55, 0x00}}, toggle, true},
        {"state after a toggle", {1, 1, 0x05, {0x00, 0x02, 0xFF, 0x00}}, toggle, false},
        {"toggle answered 00 00", {1, 1, 0x05, {0x00, 0x02, 0x00, 0x00}}, toggle, false},
        {"other address", {1, 1, 0x05, {0x00, 0x03, 0xFF, 0x00}}, on, false},
        {"other function", {1, 1, 0x06, {0x00, 0x02, 0xFF, 0x00}}, on, false},
        {"exception", {1, 1, 0x85, {0x02}}, on, false},
        {"exception echoing the bytes", {1, 1, 0x85, {0x00, 0x02, 0xFF, 0x00}}, Bytes{0x85, 0x00, 0x02, 0xFF, 0x00},
         false},
        {"data one short", {1, 1, 0x05, {0x00, 0x02, 0xFF}}, on, false},
        {"data one long", {1, 1, 0x05, {0x00, 0x02, 0xFF, 0x00, 0x00}}, on, false},
        {"request short", {1, 1, 0x05, {0x00, 0x02, 0xFF}}, Bytes{0x05, 0x00, 0x02, 0xFF}, false},
        {"empty request", {1, 1, 0x05, {}}, Bytes{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Modbus::confirms(c.reply, c.request), c.confirms) << c.name;
}

// Codes without a sentence of their own, such as 05 and 0C, must still name the number, always as
// two upper-case hex digits. 0A and 0B share one sentence and differ only in that number.
TEST(ModbusReplyTest, ExceptionSentences) {
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0x01, "the box does not support that command (exception 01)"},
        {0x02, "the box has no such relay or input (exception 02)"},
        {0x03, "the box refused the value (exception 03)"},
        {0x04, "the box failed while doing it (exception 04)"},
        {0x06, "the box is busy (exception 06)"},
        {0x0A, "the gateway could not reach the device behind it (exception 0A)"},
        {0x0B, "the gateway could not reach the device behind it (exception 0B)"},
        {0x00, "the box answered exception 00"},
        {0x05, "the box answered exception 05"},
        {0x0C, "the box answered exception 0C"},
        {0xFF, "the box answered exception FF"},
    };
    // The code is cast to int for the failure message, since a std::uint8_t would be streamed as a
    // character.
    for (const auto& [code, text] : cases) EXPECT_EQ(Modbus::exceptionSaid(code), text) << int(code);
}

} // namespace
