// Reading OSC messages and bundles: addresses, typed arguments, and the
// size of the first packet in a buffer, against hand-built bytes and
// altered packets.
#include "net/OSCPacket.h"

#include "engine/OSCBytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace osc_packet_test {

using namespace oscbytes;
using OSCPacket::Complete;
using OSCPacket::Incomplete;
using OSCPacket::Measure;
using OSCPacket::Unsizeable;

namespace {

using Args = std::vector<OSCArg>;

// The parameter type fixes which kind of argument an expected value is, so I(1) and F(1.0f) do not
// compare equal in the tables below.
OSCArg I(std::int32_t v) { return OSCArg(v); }
OSCArg F(float v) { return OSCArg(v); }
OSCArg S(const char* v) { return OSCArg(std::string(v)); }

// The message "/cue/go" ,ifs 1 0.5 "ab".
Bytes cueGo() {
    // 28 bytes: address 8, tags 8 (four characters need a further word for their zero), int 4,
    // float 4 and string 4.
    return cat({ostr("/cue/go"), ostr(",ifs"), be32(1), be32(0x3F000000), ostr("ab")});
}

} // namespace

TEST(OSCPacket, SizesAndReadsEveryTypeTag) {
    struct Case {
        const char* tags;
        Bytes data;
        // What arguments() should return: the i, f, s and S values up to the first tag it does not
        // step over. T and N hold no data and are passed, so ",iTfNs" gives three values; b and [
        // end the list, so ",ibs" gives just 1, though measure() still counts all the bytes.
        Args args;
    };
    // Blob data is a size word, the bytes, then padding to a multiple of four: "hello" takes 4 + 5
    // + 3 = 12, which makes that message 4 + 4 + 12 = 20 bytes.
    const Case cases[] = {
        {",i", be32(0xFFFFFFFE), {I(-2)}},
        {",f", be32(0xC0100000), {F(-2.25f)}},
        {",s", ostr("ab"), {S("ab")}},
        {",s", ostr("abcd"), {S("abcd")}},
        {",s", ostr(""), {S("")}},
        {",S", ostr("sym"), {S("sym")}},
        {",b", cat({be32(5), raw("hello"), Bytes(3, 0)}), {}},
        {",b", be32(0), {}},
        {",h", Bytes(8, 0xEE), {}},
        {",d", Bytes(8, 0x40), {}},
        {",t", Bytes(8, 0x01), {}},
        {",c", be32('x'), {}},
        {",r", be32(0xFF0000FF), {}},
        {",m", be32(0x00903C7F), {}},
        {",TFNI", {}, {}},
        {",[i]", be32(3), {}},
        {",", {}, {}},
        {",iTfNs", cat({be32(7), be32(0x3F800000), ostr("go")}), {I(7), F(1.0f), S("go")}},
        {",ibs", cat({be32(1), be32(1), Bytes{9, 0, 0, 0}, ostr("x")}), {I(1)}},
        {",sbi", cat({ostr("é"), be32(2), Bytes{1, 2, 0, 0}, be32(4)}), {S("é")}},
    };
    for (const auto& c : cases) {
        const Bytes msg = cat({ostr("/t"), ostr(c.tags), c.data});
        EXPECT_EQ(OSCPacket::measure(msg), Measure(Complete{msg.size()})) << c.tags;
        EXPECT_EQ(OSCPacket::length(msg), msg.size()) << c.tags;
        // A following packet does not change the size of the first.
        EXPECT_EQ(OSCPacket::measure(cat({msg, cueGo()})), Measure(Complete{msg.size()})) << c.tags;
        EXPECT_EQ(OSCPacket::address(msg), "/t") << c.tags;
        EXPECT_EQ(OSCPacket::arguments(msg), c.args) << c.tags;
    }
}

// The readers answer independently: an address can be readable while its arguments are not, and
// arguments can be read from a message whose size cannot be told.
TEST(OSCPacket, AnswersTheListedShapes) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<std::string> address;
        // nullopt means the arguments could not be read; an empty Args means they were read and
        // there are none to give.
        std::optional<Args> args;
        Measure measure;
    };
    // With "blob size only", arguments() stops at the b tag and needs none of the missing bytes,
    // while measure() waits for them. In the UTF-8 row each bad byte becomes the three-byte U+FFFD
    // in the text, but the size still counts the bytes received: 4 + 4 + 4 = 12. Its literal is
    // split before "b" because b is a hex digit and would join the \xC3 escape.
    const Case cases[] = {
        {"no type-tag string", cat({raw("/a"), Bytes{0, 0}}), "/a", Args{}, Incomplete{}},
        {"type-tag string cut off", cat({ostr("/a"), raw(",i")}), "/a", std::nullopt, Incomplete{}},
        {"int with three data bytes", cat({ostr("/a"), ostr(",i"), Bytes{0, 0, 1}}), "/a", std::nullopt, Incomplete{}},
        {"string without its padding", cat({ostr("/a"), ostr(",s"), raw("abcd"), Bytes{0}}), "/a", std::nullopt, Incomplete{}},
        {"string without its zero", cat({ostr("/a"), ostr(",s"), raw("abcd")}), "/a", std::nullopt, Incomplete{}},
        {"blob size only", cat({ostr("/a"), ostr(",b"), be32(8)}), "/a", Args{}, Incomplete{}},
        {"unknown tag", cat({ostr("/x"), ostr(",u")}), "/x", Args{}, Unsizeable{"typetag 'u' has no known width"}},
        {"unknown tag shown as its character", cat({ostr("/x"), ostr("\x2Ci\xE9"), be32(1)}), "/x", Args{I(1)},
         Unsizeable{"typetag '\xC3\xA9' has no known width"}},
        {"something other than a tag list", cat({ostr("/x"), ostr("i")}), "/x", Args{},
         Unsizeable{"no typetag list after the address"}},
        {"address without its zero", raw("/abc"), std::nullopt, std::nullopt, Incomplete{}},
        {"address without padding", cat({raw("/abcd"), Bytes{0}}), "/abcd", std::nullopt, Incomplete{}},
        {"not a packet", cat({ostr("x"), ostr(",")}), std::nullopt, std::nullopt, Unsizeable{"not an OSC packet head"}},
        {"empty", {}, std::nullopt, std::nullopt, Incomplete{}},
        {"bundle tag arriving", raw("#bun"), std::nullopt, std::nullopt, Incomplete{}},
        {"almost a bundle tag", raw("#bundlX!"), std::nullopt, std::nullopt, Unsizeable{"not a bundle"}},
        {"bad UTF-8 repaired", cat({ostr("/\xFF"), ostr(",s"), ostr("a\xC3" "b")}), "/\xEF\xBF\xBD",
         Args{S("a\xEF\xBF\xBD" "b")}, Complete{12}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSCPacket::address(c.bytes), c.address) << c.what;
        EXPECT_EQ(OSCPacket::arguments(c.bytes), c.args) << c.what;
        EXPECT_EQ(OSCPacket::measure(c.bytes), c.measure) << c.what;
        // None of these shapes is a bundle, not even the ones that start like its tag.
        EXPECT_EQ(OSCPacket::bundleElements(c.bytes), std::nullopt) << c.what;
    }
}

TEST(OSCPacket, EveryCutOfAMessageWaitsForMore) {
    const Bytes whole = cueGo();
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    ASSERT_EQ(OSCPacket::arguments(whole), (Args{I(1), F(0.5f), S("ab")}));
    // Cuts of 1 to 27 bytes. Some end exactly on a field, such as 16, after the tags; these must
    // wait too, since the tags promise data that has not arrived.
    for (std::size_t n = 1; n < whole.size(); ++n) {
        const OSCPacket::View cut(whole.data(), n);
        EXPECT_EQ(OSCPacket::measure(cut), Measure(Incomplete{})) << n;
        const auto args = OSCPacket::arguments(cut);
        // Only the bare padded address (no type tags yet) reads as a message
        // without arguments; every other cut is refused.
        if (n == 8) EXPECT_EQ(args, Args{});
        else EXPECT_EQ(args, std::nullopt) << n;
    }
}

TEST(OSCPacket, SizesNearTheTopOfTheirRangeNeverWrap) {
    // With 32-bit arithmetic these sizes would wrap to small numbers and the
    // packet would be taken as whole.
    for (std::uint32_t n : {0xFFFFFFFFu, 0xFFFFFFFDu, 0xFFFFFFFCu, 0x80000000u}) {
        // Rounded up to four, 0xFFFFFFFD would become 0 in 32 bits, and so would 0xFFFFFFFC plus
        // its own size word. The 64 bytes behind give such a wrapped size enough data to look
        // complete.
        const Bytes blob = cat({ostr("/a"), ostr(",bi"), be32(n), Bytes(64, 0)});
        EXPECT_EQ(OSCPacket::measure(blob), Measure(Incomplete{})) << n;
        EXPECT_EQ(OSCPacket::arguments(blob), Args{}) << n;

        // The same sizes as a second bundle element: the whole first element is still handed over,
        // and the bundle as such stays incomplete.
        const Bytes b = cat({bundle({ostr("/a")}), be32(n), Bytes(64, '/')});
        EXPECT_EQ(OSCPacket::measure(b), Measure(Incomplete{})) << n;
        const auto elements = OSCPacket::bundleElements(b);
        ASSERT_TRUE(elements) << n;
        EXPECT_EQ(*elements, std::vector<Bytes>{ostr("/a")}) << n;
    }
}

TEST(OSCPacket, ReadsBundleElements) {
    const Bytes m1 = cat({ostr("/a"), ostr(",i"), be32(1)});
    const Bytes inner = bundle({ostr("/b")});
    // Just the 16-byte head, tag and time; one byte less, as in the "fifteen bytes" row, is no
    // longer read as a bundle.
    const Bytes empty = bundle({});
    struct Case {
        const char* what;
        Bytes bytes;
        // nullopt means not a bundle; an empty vector means a bundle without elements.
        std::optional<std::vector<Bytes>> elements;
    };
    // A bad or cut-off size does not discard what came before it: the elements already read are
    // returned and reading stops there, so the "/b" after a zero size is not reached. Literals
    // with an inner zero are passed with their length, which would otherwise end at that zero.
    const Case cases[] = {
        {"two elements, one a bundle", bundle({m1, inner}), std::vector<Bytes>{m1, inner}},
        {"no element", bundle({}), std::vector<Bytes>{}},
        {"second element runs past the end", cat({bundle({m1}), be32(12), ostr("/b")}), std::vector<Bytes>{m1}},
        {"zero size ends the list", cat({bundle({m1}), be32(0), be32(4), ostr("/b")}), std::vector<Bytes>{m1}},
        {"sizes need not be multiples of four", bundle({raw(std::string_view("/x\0", 3))}), std::vector<Bytes>{raw(std::string_view("/x\0", 3))}},
        {"trailing bytes shorter than a size word", cat({bundle({m1}), Bytes{0, 0}}), std::vector<Bytes>{m1}},
        {"fifteen bytes", Bytes(empty.begin(), empty.end() - 1), std::nullopt},
        {"not the bundle tag", cat({raw(std::string_view("#bundlX\0", 8)), Bytes(8, 0), be32(4), ostr("/b")}), std::nullopt},
        {"a message", m1, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(OSCPacket::bundleElements(c.bytes), c.elements) << c.what;
    // A bundle has no address or arguments of its own; its elements have to be taken out first.
    EXPECT_EQ(OSCPacket::address(inner), std::nullopt);
    EXPECT_EQ(OSCPacket::arguments(inner), std::nullopt);
}

TEST(OSCPacket, MeasuresBundlesToAnElementBoundary) {
    const Bytes one = bundle({cat({ostr("/a"), ostr(",")})});  // 16 + 4 + 8 bytes
    // The table below writes this size out as 28, so its rows mean nothing if this fails.
    ASSERT_EQ(one.size(), 28u);
    struct Case {
        const char* what;
        Bytes bytes;
        Measure measure;
    };
    // A bundle does not state its total length, so the bytes after an element decide. "/abc" as a
    // big-endian word is 0x2F616263, not a multiple of four, and starts a new packet; "/b" with
    // its zeros is 0x2F620000, which could be a size, and is waited for. Being a multiple of four
    // is not the whole test: 0xFFFFFFFF in the same place also gives Incomplete, as the wrap test
    // above expects.
    const Case cases[] = {
        {"one element", one, Complete{28}},
        {"followed by /abc", cat({one, ostr("/abc"), ostr(",")}), Complete{28}},
        {"followed by a bundle", cat({one, bundle({})}), Complete{28}},
        {"followed by /b, read as a large size", cat({one, ostr("/b"), ostr(",")}), Incomplete{}},
        {"followed by 0x41", cat({one, Bytes{0x41}}), Incomplete{}},
        {"followed by a partial element", cat({one, be32(8), ostr("/a")}), Incomplete{}},
        {"no element", bundle({}), Incomplete{}},
        {"size not a multiple of four", cat({bundle({}), be32(6), raw("/x\0\0\0\0")}), Incomplete{}},
        {"head only", raw(std::string_view("#bundle\0\0\0", 10)), Incomplete{}},
    };
    for (const auto& c : cases) EXPECT_EQ(OSCPacket::measure(c.bytes), c.measure) << c.what;
}

TEST(OSCPacket, DeepNestingIsUnpackedOneLevelPerCall) {
    const Bytes leaf = cat({ostr("/deep"), ostr(",i"), be32(42)});
    Bytes packet = leaf;
    const int depth = 2000;
    // Each level adds 20 bytes, a 16-byte head and a size word, so the 16-byte leaf grows to
    // 40016.
    for (int i = 0; i < depth; ++i) packet = bundle({packet});
    EXPECT_EQ(OSCPacket::measure(packet), Measure(Complete{packet.size()}));
    int levels = 0;
    // Ends at the leaf: it is a message, for which bundleElements() returns nullopt.
    while (auto elements = OSCPacket::bundleElements(packet)) {
        ASSERT_EQ(elements->size(), 1u);
        // The element is a Bytes of its own, not a view into packet, so packet can be overwritten
        // with it.
        packet = std::move(elements->front());
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(OSCPacket::address(packet), "/deep");
    EXPECT_EQ(OSCPacket::arguments(packet), (Args{I(42)}));
}

TEST(OSCPacket, FloatsKeepTheirBits) {
    // Zero, negative zero, both infinities, a NaN with a payload bit and the smallest subnormal.
    for (std::uint32_t bits : {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00001u, 0x00000001u}) {
        const auto args = OSCPacket::arguments(cat({ostr("/f"), ostr(",f"), be32(bits)}));
        ASSERT_TRUE(args && args->size() == 1) << bits;
        // Compared as integers because float comparison would fail for the NaN, which is unequal
        // to itself, and would accept 0 for negative zero.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>((*args)[0])), bits);
    }
}

}  // namespace osc_packet_test
