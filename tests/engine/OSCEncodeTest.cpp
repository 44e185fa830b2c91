// Writing OSC messages: golden bytes, refusal of texts that cannot be
// written, and agreement with liblo's encoder on the wire.
#include "net/OSCEncode.h"
#include "net/OSCPacket.h"

#include "engine/LibloPeer.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <vector>

using Bytes = OSCEncode::Bytes;
using Args = std::vector<OSCArg>;

namespace {

// The length comes from the view, so zero bytes inside a literal survive only when the caller
// writes it with the sv suffix; a plain literal would end at its first zero.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// These three fix the argument's type where a table is written, so that the tag expected on the
// wire (i, f or s) can be read off the call.
OSCArg I(std::int32_t v) { return OSCArg(v); }
OSCArg F(float v) { return OSCArg(v); }
OSCArg S(std::string v) { return OSCArg(std::move(v)); }

// A refusal is recorded as a failure naming the address, then stands as empty bytes, so the
// caller's comparison can still run without reading an empty optional.
Bytes encode(std::string_view address, const Args& args) {
    auto b = OSCEncode::message(address, args);
    EXPECT_TRUE(b) << address;
    return b.value_or(Bytes{});
}

} // namespace

TEST(OSCEncode, WritesGoldenMessages) {
    using namespace std::string_view_literals;
    struct Case {
        const char* what;
        std::string address;
        Args args;
        Bytes bytes;
    };
    // Each text is padded on its own: "/cue/go" is seven bytes and gets one zero, while ",ifs" is
    // four and gets four more, because a text must end in at least one zero. Numbers follow
    // big-endian, so 0.5f is 3F 00 00 00.
    const Case cases[] = {
        {"no arguments", "/cue/go", {}, B("/cue/go\0,\0\0\0"sv)},
        {"int, float, string", "/cue/go", {I(1), F(0.5f), S("ab")},
         B("/cue/go\0,ifs\0\0\0\0\0\0\0\x01\x3F\0\0\0ab\0\0"sv)},
        {"address of four bytes gets four zeros", "/abc", {}, B("/abc\0\0\0\0,\0\0\0"sv)},
        {"negative and extreme ints", "/i", {I(-1), I(std::numeric_limits<std::int32_t>::min())},
         B("/i\0\0,ii\0\xFF\xFF\xFF\xFF\x80\0\0\0"sv)},
        {"float bit patterns", "/f", {F(-2.25f), F(-0.0f), F(std::numeric_limits<float>::infinity())},
         B("/f\0\0,fff\0\0\0\0\xC0\x10\0\0\x80\0\0\0\x7F\x80\0\0"sv)},
        {"empty and four-byte strings", "/s", {S(""), S("abcd")}, B("/s\0\0,ss\0\0\0\0\0abcd\0\0\0\0"sv)},
        {"UTF-8 text as its bytes", "/n", {S("é")}, B("/n\0\0,s\0\0\xC3\xA9\0\0"sv)},
        {"address without a slash is written as given", "cue", {I(2)}, B("cue\0,i\0\0\0\0\0\x02"sv)},
        {"empty address", "", {}, B("\0\0\0\0,\0\0\0"sv)},
        {"three tags pad to eight bytes with the comma", "/t", {I(0), I(0), I(0)},
         B("/t\0\0,iii\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv)},
    };
    for (const auto& c : cases) EXPECT_EQ(encode(c.address, c.args), c.bytes) << c.what;

    // A NaN never equals itself, so the check is on the encoded bytes: the low bits 0x123 must
    // come through unchanged.
    const float nan = std::bit_cast<float>(0x7FC00123u);
    EXPECT_EQ(encode("/f", {F(nan)}), B("/f\0\0,f\0\0\x7F\xC0\x01\x23"sv));
}

TEST(OSCEncode, BuildingBlocks) {
    using namespace std::string_view_literals;
    EXPECT_EQ(OSCEncode::string(""), B("\0\0\0\0"sv));
    EXPECT_EQ(OSCEncode::string("abc"), B("abc\0"sv));
    EXPECT_EQ(OSCEncode::string("abcd"), B("abcd\0\0\0\0"sv));
    // Unlike a string, which gains at least one zero, padding adds nothing to a size already a
    // multiple of four: 4 stays 4, 5 becomes (5 + 3) / 4 * 4 = 8, and 0 stays 0.
    for (std::size_t n = 0; n < 9; ++n) {
        Bytes b(n, 1);
        OSCEncode::pad4(b);
        EXPECT_EQ(b.size(), (n + 3) / 4 * 4) << n;
        // The filler is ones, so padding written over the existing bytes would show.
        EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)), Bytes(n, 1));
    }
}

TEST(OSCEncode, RefusesTextWithAZeroByte) {
    // Written as it is, "/a\0b" would read back as the address "/a" with the
    // rest taken for type tags; a string argument the same.
    const std::string withZero("/a\0,i", 5);
    EXPECT_EQ(OSCEncode::message(withZero, {}), std::nullopt);
    // The valid integer ahead of the bad string makes no difference: the whole message is refused,
    // not cut short.
    EXPECT_EQ(OSCEncode::message("/a", Args{I(1), S(std::string("x\0y", 3))}), std::nullopt);
    EXPECT_EQ(OSCEncode::string(withZero), std::nullopt);
}

TEST(OSCEncode, ReadsBackWhatItWrites) {
    // The strings need two, four and four zeros of padding, and numbers follow two of them, so a
    // wrong pad would shift what is read next.
    const Args args{I(-7), F(1.5f), S("h\xC3\xA9llo"), S(""), I(0), F(-0.0f), S("1234")};
    const Bytes b = encode("/x/y", args);
    EXPECT_EQ(OSCPacket::address(b), "/x/y");
    EXPECT_EQ(OSCPacket::arguments(b), args);
    EXPECT_EQ(OSCPacket::length(b), b.size());
    EXPECT_EQ(b.size() % 4, 0u);
}

TEST(OSCEncode, MatchesLibloOnTheWire) {
    struct Case {
        // The fractions used, 0.5 and -2.25, are exact in binary, so parsing them from text gives
        // the same bits as the float literals.
        std::vector<std::string> oscsend;  // address, types, values
        std::string address;
        Args args;
    };
    const Case cases[] = {
        {{"/cue/go"}, "/cue/go", {}},
        {{"/cue/go", "ifs", "1", "0.5", "ab"}, "/cue/go", {I(1), F(0.5f), S("ab")}},
        {{"/eos/key/go", "sif", "abcd", "-123456", "-2.25"}, "/eos/key/go", {S("abcd"), I(-123456), F(-2.25f)}},
        {{"/abc", "s", "h\xC3\xA9llo w\xC3\xB6rld"}, "/abc", {S("h\xC3\xA9llo w\xC3\xB6rld")}},
        {{"/i", "iii", "2147483647", "-2147483648", "0"}, "/i",
         {I(2147483647), I(std::numeric_limits<std::int32_t>::min()), I(0)}},
    };
    for (const auto& c : cases) {
        const auto wire = liblopeer::oscsendUdp(c.oscsend);
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(wire) << c.address << ": oscsend sent nothing";
        EXPECT_EQ(encode(c.address, c.args), *wire) << c.address;
    }
}

TEST(OSCEncode, LibloTypesWeDoNotWriteAreSizedAndSkipped) {
    // liblo writes the 64-bit, char, MIDI and flag types; the reader sizes
    // all of them and keeps only what precedes the first type it does not
    // produce.
    const auto wire = liblopeer::oscsendUdp(
        {"/mix", "iTFNSscmhdi", "3", "sym", "txt", "x", "00903c7f", "-5", "2.5", "9"});
    ASSERT_TRUE(wire);
    EXPECT_EQ(OSCPacket::measure(*wire), OSCPacket::Measure(OSCPacket::Complete{wire->size()}));
    EXPECT_EQ(OSCPacket::address(*wire), "/mix");
    // T, F and N carry no value and yield no argument, yet reading goes on past them to "sym" and
    // "txt". It ends at the char, so the final 9 is absent although it is a plain int.
    EXPECT_EQ(OSCPacket::arguments(*wire), (Args{I(3), S("sym"), S("txt")}));
}
