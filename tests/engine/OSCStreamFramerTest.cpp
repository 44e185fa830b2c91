// OSC over byte streams: framing detection, SLIP, length prefixes, unframed
// packets cut by their sizes, the refusal and advice texts, outbound
// framing, and the same packets for any chunking of a stream.
#include "net/OSCStreamFramer.h"

#include "engine/LibloPeer.h"
#include "engine/OSCBytes.h"
#include "net/OSCEncode.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace oscbytes;
using Framer = OSCStreamFramer;
using Framing = OSCStreamFramer::Framing;
using Mode = OSCStreamFramer::Mode;
using Packets = std::vector<Bytes>;

namespace {

// An OSC string is ended by a zero and padded to a multiple of four: "/a" and "," take four bytes
// each.
const Bytes msgA = cat({ostr("/a"), ostr(",")});                 // 8 bytes
// "/cue/go" is seven characters and its zero, so 8 bytes; the type tag takes 4 and the integer 4.
const Bytes msgB = cat({ostr("/cue/go"), ostr(",i"), be32(5)});  // 16 bytes

// Feeds the chunks in order to one framer and joins what each feed returns. A packet split over
// two chunks comes out with the later one, so the framer must carry the unfinished bytes between
// calls.
Packets feedChunks(Framer& f, const std::vector<Bytes>& chunks) {
    Packets out;
    for (const auto& c : chunks)
        for (auto& p : f.feed(c)) out.push_back(std::move(p));
    return out;
}

// Wraps the reason in a Framing, so a refusal is compared together with its exact text.
Framing refused(std::string why) { return Framer::Refused{std::move(why)}; }

// The advice texts are compared word for word, so a change of wording in the framer has to be made
// here as well.
const std::string stallAdvice =
    "cannot delimit this stream (not an OSC packet head) — cues will stall. Frame the sender, or pin a framing "
    "it really uses";
const std::string autoSlipAdvice =
    "this sender terminates with SLIP but does not lead with it — pin framing = SLIP in Settings, or its cues "
    "will stop after the first";
const std::string pinnedSlipAdvice =
    "this sender terminates with SLIP, but framing is pinned unframed — its cues will stop after the first";

} // namespace

// The raw values must survive a round trip. They are matched by exact case, and an unknown or
// empty text gives nullopt, not a default mode.
TEST(OSCStreamFramer, ModeRawValues) {
    for (Mode m : {Mode::automatic, Mode::slip, Mode::lengthPrefixed, Mode::unframed})
        EXPECT_EQ(Framer::modeFromRaw(Framer::rawValue(m)), m);
    EXPECT_EQ(Framer::rawValue(Mode::automatic), "auto");
    EXPECT_EQ(Framer::rawValue(Mode::lengthPrefixed), "lengthPrefixed");
    EXPECT_EQ(Framer::modeFromRaw("SLIP"), std::nullopt);
    EXPECT_EQ(Framer::modeFromRaw(""), std::nullopt);
}

// Each case feeds its chunks to a new framer and checks packets, framing and advice together,
// since a wrong guess may still cut the first packet rightly.
TEST(OSCStreamFramer, DetectsTheFramingFromTheFirstBytes) {
    struct Case {
        const char* what;
        Mode mode;
        std::vector<Bytes> chunks;
        Framing framing;
        Packets packets;
        std::optional<std::string> advice;
    };
    const Bytes slipA = cat({Bytes{0xC0}, msgA, Bytes{0xC0}});
    // 26 bytes: msgA, END, msgB, END. Read whole, the pattern of ENDs shows it is SLIP; cut after
    // five bytes, the framer has only "/a" and a comma to go by and settles on unframed.
    const Bytes twoTerminated = cat({msgA, Bytes{0xC0}, msgB, Bytes{0xC0}});
    // A first word counts as a length when it is a multiple of four and at most 65536. So 16 is
    // taken and 14 is refused, and 65540, which reads 00 01 00 04, is refused for its size. A '/'
    // or a bundle head means unframed, and fewer than four bytes of a possible length leave the
    // choice open.
    const Case cases[] = {
        {"END first: SLIP", Mode::automatic, {slipA}, Framer::Slip{}, {msgA}, {}},
        {"length 16 first", Mode::automatic, {cat({be32(16), msgB})}, Framer::LengthPrefixed{}, {msgB}, {}},
        {"largest length", Mode::automatic, {be32(65536)}, Framer::LengthPrefixed{}, {}, {}},
        {"length 14", Mode::automatic, {cat({be32(14), msgB})},
         refused("unrecognised framing (first bytes 00 00 00 0E)"), {}, {}},
        {"length past the largest packet", Mode::automatic, {be32(65540)},
         refused("unrecognised framing (first bytes 00 01 00 04)"), {}, {}},
        {"text", Mode::automatic, {raw("abcdefgh")}, refused("unrecognised framing (first bytes 61 62 63 64)"), {}, {}},
        {"three bytes decide nothing", Mode::automatic, {Bytes{0, 0, 0}}, Framer::Undecided{}, {}, {}},
        {"the fourth byte decides", Mode::automatic, {Bytes{0, 0, 0}, cat({Bytes{8}, msgA})},
         Framer::LengthPrefixed{}, {msgA}, {}},
        {"no bytes", Mode::automatic, {Bytes{}}, Framer::Undecided{}, {}, {}},
        {"bare messages", Mode::automatic, {cat({msgA, msgB})}, Framer::Unframed{}, {msgA, msgB}, {}},
        {"bare bundle", Mode::automatic, {bundle({msgA})}, Framer::Unframed{}, {bundle({msgA})}, {}},
        {"messages each ended by END in one read", Mode::automatic, {twoTerminated}, Framer::Slip{}, {msgA, msgB}, {}},
        {"the same stream first read mid-message", Mode::automatic,
         {Bytes(twoTerminated.begin(), twoTerminated.begin() + 5), Bytes(twoTerminated.begin() + 5, twoTerminated.end())},
         Framer::Unframed{}, {msgA}, autoSlipAdvice},
        {"pinned SLIP takes a bare head as data", Mode::slip, {cat({msgA, Bytes{0xC0}})}, Framer::Slip{}, {msgA}, {}},
        {"pinned length prefix", Mode::lengthPrefixed, {cat({be32(8), msgA})}, Framer::LengthPrefixed{}, {msgA}, {}},
        {"pinned unframed, END after a message", Mode::unframed, {twoTerminated}, Framer::Unframed{}, {msgA},
         pinnedSlipAdvice},
        {"pinned unframed, text", Mode::unframed, {raw("ABCD")}, Framer::Unframed{}, {}, stallAdvice},
    };
    for (const auto& c : cases) {
        Framer f(c.mode);
        EXPECT_EQ(feedChunks(f, c.chunks), c.packets) << c.what;
        // The framing stays decided after the first bytes: the stream cut mid-message remains
        // unframed although ENDs follow, and only the advice tells of them.
        EXPECT_EQ(f.framing(), c.framing) << c.what;
        EXPECT_EQ(f.advice(), c.advice) << c.what;
    }
}

TEST(OSCStreamFramer, LengthPrefixRefusesABadLengthAfterItsGoodPackets) {
    // One value for each way to be wrong: no content, not a multiple of four, just past the limit,
    // and 4294967292, which is a multiple of four but turns into 0 if four is added in 32 bits.
    for (std::uint32_t bad : {0u, 6u, 65540u, 0xFFFFFFFCu}) {
        Framer f(Mode::automatic);
        // The two good packets arrive in the same read as the bad length and must still be
        // returned. Only the bytes from the bad length on are lost.
        auto got = f.feed(cat({be32(8), msgA, be32(16), msgB, be32(bad), Bytes(8, 0)}));
        EXPECT_EQ(got, (Packets{msgA, msgB})) << bad;
        EXPECT_EQ(f.framing(), refused("bad packet length " + std::to_string(bad) + " mid-stream"));
        // Even a well-formed packet is ignored after a refusal, because the place where packets
        // begin is no longer known.
        EXPECT_TRUE(f.feed(cat({be32(8), msgA})).empty()) << "a refused framer stays refused";
        EXPECT_EQ(f.pending(), 0u);
    }
}

// Mode is pinned to SLIP, so the contents need not be OSC packets and plain byte values can show
// what the decoder does.
TEST(OSCStreamFramer, SlipEscapesAndDelimiters) {
    struct Case {
        const char* what;
        std::vector<Bytes> chunks;
        Packets packets;
    };
    // DB DC stands for C0 and DB DD for DB. Before another byte the ESC is dropped and the byte
    // kept, so DB 41 gives 41, and DB C0 gives a C0 that does not end the frame. Empty frames give
    // no packet, which lets ENDs repeat between packets.
    const Case cases[] = {
        {"ENDs alone", {Bytes{0xC0, 0xC0, 0xC0}}, {}},
        {"escaped END and ESC", {Bytes{0xC0, 1, 0xDB, 0xDC, 2, 0xDB, 0xDD, 3, 0xC0}}, {{1, 0xC0, 2, 0xDB, 3}}},
        {"escape of another byte", {Bytes{0xC0, 0xDB, 0x41, 0xC0}}, {{0x41}}},
        {"escape of END keeps it as data", {Bytes{0xC0, 0xDB, 0xC0, 0xC0}}, {{0xC0}}},
        {"split between ESC and its byte", {Bytes{0xC0, 1, 0xDB}, Bytes{0xDC, 2}, Bytes{0xC0}}, {{1, 0xC0, 2}}},
        {"no leading END", {Bytes{1, 2, 0xC0, 3, 0xC0}}, {{1, 2}, {3}}},
        {"unfinished frame waits", {Bytes{0xC0, 1, 2}}, {}},
    };
    for (const auto& c : cases) {
        Framer f(Mode::slip);
        EXPECT_EQ(feedChunks(f, c.chunks), c.packets) << c.what;
        EXPECT_EQ(f.framing(), Framing(Framer::Slip{})) << c.what;
    }
}

TEST(OSCStreamFramer, SlipPacketsAreLimitedToTheLargestPacket) {
    const std::string refusal = "SLIP packet exceeded 65536 bytes with no delimiter";
    // 65536 data bytes are one packet; the 65537th is refused however it is
    // written, and packets cut before it in the same read are kept.
    {
        Framer f(Mode::slip);
        // Exactly at the limit: the closing END must be accepted after the 65536th data byte.
        auto got = f.feed(cat({Bytes{0xC0}, Bytes(65536, 7), Bytes{0xC0}}));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].size(), 65536u);
        EXPECT_EQ(f.framing(), Framing(Framer::Slip{}));
    }
    // Each unit decodes to one byte. The limit must count decoded bytes: 65537 escaped pairs are
    // 131074 bytes on the wire, and a limit on wire bytes would refuse far too early.
    for (const Bytes& unit : {Bytes{7}, Bytes{0xDB, 0xDC}, Bytes{0xDB, 0xDD}}) {
        Framer f(Mode::automatic);
        Bytes stream = cat({Bytes{0xC0}, msgA, Bytes{0xC0}});
        for (int i = 0; i < 65537; ++i) stream.insert(stream.end(), unit.begin(), unit.end());
        // msgA is cut before the frame that is too long, so it comes back from the same feed that
        // ends in a refusal.
        EXPECT_EQ(f.feed(stream), (Packets{msgA}));
        EXPECT_EQ(f.framing(), refused(refusal));
    }
    // Spread over many reads.
    Framer f(Mode::slip);
    // 64 reads of 1024 bytes make 65536, still allowed. The single byte after them is one too
    // many, so the count has to carry over from read to read.
    for (int i = 0; i < 64; ++i) f.feed(Bytes(1024, 0x61));
    EXPECT_EQ(f.framing(), Framing(Framer::Slip{}));
    f.feed(Bytes(1, 0x61));
    EXPECT_EQ(f.framing(), refused(refusal));
}

// With the framing pinned, bytes that are no packet head bring advice, not a refusal. They pile up
// until the buffer limit ends the stream.
TEST(OSCStreamFramer, UnframedStreamThatCannotBeCut) {
    Framer f(Mode::unframed);
    EXPECT_TRUE(f.feed(Bytes{0x41}).empty());
    EXPECT_EQ(f.advice(), stallAdvice);
    EXPECT_EQ(f.framing(), Framing(Framer::Unframed{}));
    for (int i = 0; i < 64; ++i) f.feed(Bytes(1024, 0x41));
    // One byte and 64 reads of 1024 make 65537. The buffer may hold 65540, the largest packet and
    // four bytes more, so three further bytes pass and the next one is refused.
    EXPECT_EQ(f.pending(), 65537u);
    EXPECT_EQ(f.framing(), Framing(Framer::Unframed{}));
    f.feed(Bytes(3, 0x41));
    EXPECT_EQ(f.framing(), Framing(Framer::Unframed{}));
    EXPECT_EQ(f.pending(), 65540u);
    f.feed(Bytes(1, 0x41));
    EXPECT_EQ(f.framing(), refused("stream exceeded 65536 bytes with no complete packet"));
    // The refusal empties the buffer, so a refused stream holds no memory for bytes that can never
    // be cut.
    EXPECT_EQ(f.pending(), 0u);
    EXPECT_EQ(f.advice(), stallAdvice) << "the advice is set once and kept";

    // A message larger than the largest packet is never cut.
    Framer big(Mode::unframed);
    // 8 bytes of address, 4 of type tag, 4 of size and 70000 of data: 70016 in all, a well-formed
    // message that is still past the limit.
    const Bytes huge = cat({ostr("/big"), ostr(",b"), be32(70000), Bytes(70000, 1)});
    EXPECT_TRUE(big.feed(huge).empty());
    EXPECT_EQ(big.framing(), refused("stream exceeded 65536 bytes with no complete packet"));
}

TEST(OSCStreamFramer, LargeReadsFullOfWholePacketsAreNotRefused) {
    // A read larger than the largest packet, or one that completes a packet
    // of the largest size, holds whole packets: they are cut, not refused.
    const Bytes big = cat({ostr("/big"), ostr(",b"), be32(65520), Bytes(65520, 0xC0)});
    ASSERT_EQ(big.size(), 65536u);
    for (Mode mode : {Mode::automatic, Mode::slip, Mode::lengthPrefixed, Mode::unframed}) {
        // Automatic mode is given the length-prefixed stream, whose first word is 65536, the
        // largest length it may take for one.
        const Framing as = mode == Mode::slip ? Framing(Framer::Slip{})
                           : mode == Mode::unframed ? Framing(Framer::Unframed{})
                                                   : Framing(Framer::LengthPrefixed{});
        Bytes stream;
        Packets sent;
        for (int i = 0; i < 3; ++i) {
            for (const Bytes& p : {big, msgA, msgB}) {
                auto framed = Framer::encode(p, as);
                stream.insert(stream.end(), framed.begin(), framed.end());
                sent.push_back(p);
            }
        }
        // First in reads of 16384 bytes, which end inside the big packets, then in one read that
        // holds nine packets. In both, the size limit may only be applied to what is left after
        // cutting.
        for (std::size_t chunk : {std::size_t{16384}, stream.size()}) {
            Framer f(mode);
            std::vector<Bytes> chunks;
            // The last chunk is shorter, so its end is held at the end of the stream.
            for (std::size_t o = 0; o < stream.size(); o += chunk)
                chunks.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(o),
                                    stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), o + chunk)));
            EXPECT_EQ(feedChunks(f, chunks), sent) << Framer::rawValue(mode) << " " << chunk;
            EXPECT_EQ(f.framing(), as) << Framer::rawValue(mode) << " " << chunk;
        }
    }
}

TEST(OSCStreamFramer, EncodesForTheStream) {
    // Holds both SLIP bytes and is three bytes long, which shows that encode puts the length in
    // front without asking for a multiple of four.
    const Bytes p{0xC0, 0xDB, 0x01};
    EXPECT_EQ(Framer::encode(p, Framer::Slip{}), (Bytes{0xC0, 0xDB, 0xDC, 0xDB, 0xDD, 0x01, 0xC0}));
    EXPECT_EQ(Framer::encode(p, Framer::LengthPrefixed{}), (Bytes{0, 0, 0, 3, 0xC0, 0xDB, 0x01}));
    // Without a framing that has delimiters or lengths, the packet goes out unchanged.
    for (const Framing& as : {Framing(Framer::Unframed{}), Framing(Framer::Undecided{}), refused("x")})
        EXPECT_EQ(Framer::encode(p, as), p);
    // An empty packet is still given both ENDs, though a receiver gets no packet from them.
    EXPECT_EQ(Framer::encode({}, Framer::Slip{}), (Bytes{0xC0, 0xC0}));
}

// The check is strict: the bytes must end in an unescaped END, and each frame, once unescaped,
// must hold exactly one whole packet. Anything less could be an unframed stream with a stray C0,
// and taking that for SLIP would cut it wrongly.
TEST(OSCStreamFramer, RecognisesSendersThatOnlyEndWithEnd) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool looks;
    };
    // In the escaped case 00 00 DB DC 01 unescapes to the four bytes 00 00 C0 01, the integer that
    // ",i" asks for. Unless unescaped first, it would be one byte too long.
    const Case cases[] = {
        {"two terminated messages", cat({msgA, Bytes{0xC0}, msgB, Bytes{0xC0}}), true},
        {"one terminated bundle", cat({bundle({msgA}), Bytes{0xC0}}), true},
        {"escaped byte inside a packet", cat({ostr("/a"), ostr(",i"), Bytes{0, 0, 0xDB, 0xDC, 1}, Bytes{0xC0}}), true},
        {"bytes after the last END", cat({msgA, Bytes{0xC0}, Bytes{0x2F}}), false},
        {"leading END", cat({Bytes{0xC0}, msgA, Bytes{0xC0}}), false},
        {"two ENDs in a row", cat({msgA, Bytes{0xC0, 0xC0}}), false},
        {"frame holding two packets", cat({msgA, msgB, Bytes{0xC0}}), false},
        {"frame holding part of a packet", cat({Bytes(msgB.begin(), msgB.end() - 4), Bytes{0xC0}}), false},
        {"last END escaped", cat({msgA, Bytes{0xDB, 0xC0}}), false},
        {"one END", Bytes{0xC0}, false},
        {"no END", msgA, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Framer::looksTerminateOnlySLIP(c.bytes), c.looks) << c.what;
}

TEST(OSCStreamFramer, SamePacketsForAnyChunking) {
    // The fixed seed lets a failing round be repeated with the same build.
    std::mt19937 rng(20240611);
    auto randomMessage = [&] {
        std::vector<OSCArg> args;
        const int n = static_cast<int>(rng() % 5);
        for (int i = 0; i < n; ++i) {
            switch (rng() % 3) {
            // The OR sets the bits of C0 and DB in the two high bytes, so bytes that SLIP must
            // escape turn up far more often than by chance.
            case 0: args.emplace_back(static_cast<std::int32_t>(rng() | 0xC0DB0000u)); break;
            // Eighths below 125 are exact in a float.
            case 1: args.emplace_back(static_cast<float>(rng() % 1000) / 8.0f); break;
            default: {
                std::string s(rng() % 11, 'x');
                // A zero would end the OSC string early, and the message would not hold the text
                // it was built from.
                for (auto& ch : s) ch = static_cast<char>(1 + rng() % 255);  // SLIP bytes included, never zero
                args.emplace_back(std::move(s));
            }
            }
        }
        std::string address = "/m";
        address += std::string(rng() % 9, static_cast<char>('a' + rng() % 26));
        return *OSCEncode::message(address, args);
    };

    for (int round = 0; round < 40; ++round) {
        // Bundles appear only in even rounds. Odd rounds hold messages alone, and those are the
        // rounds in which the unframed stream is tested.
        const bool withBundles = round % 2 == 0;
        Packets packets;
        const int count = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < count; ++i) {
            Bytes m = randomMessage();
            if (withBundles && rng() % 3 == 0) m = bundle({m, randomMessage()});
            // May wrap a bundle made on the line before, so bundles inside bundles occur too.
            if (withBundles && rng() % 5 == 0) m = bundle({m});
            packets.push_back(std::move(m));
        }
        struct Stream { Mode mode; Framing as; bool bundlesAllowed; };
        const Stream streams[] = {
            {Mode::slip, Framer::Slip{}, true},
            {Mode::lengthPrefixed, Framer::LengthPrefixed{}, true},
            {Mode::automatic, Framer::Slip{}, true},
            {Mode::automatic, Framer::LengthPrefixed{}, true},
            // Unframed bundles are cut at any element boundary a read ends
            // on, so only messages are the same under every chunking.
            {Mode::unframed, Framer::Unframed{}, false},
        };
        for (const auto& s : streams) {
            if (withBundles && !s.bundlesAllowed) continue;
            Bytes stream;
            for (const auto& p : packets) {
                auto framed = Framer::encode(p, s.as);
                stream.insert(stream.end(), framed.begin(), framed.end());
            }
            Framer whole(s.mode);
            // The whole stream in one feed must already give the packets. Stopping here keeps a
            // fault in encode or in this test from being reported as one of chunking.
            const Packets expected = whole.feed(stream);
            ASSERT_EQ(expected, packets) << "round " << round << " " << Framer::rawValue(s.mode);
            ASSERT_EQ(whole.framing(), s.as);

            for (int chunking = 0; chunking < 8; ++chunking) {
                Framer f(s.mode);
                Packets got;
                std::size_t o = 0;
                while (o < stream.size()) {
                    // Chunking 0 feeds single bytes. The others draw a new upper limit for each
                    // read, so chunking 3 has reads of 1 to 39 bytes, and small and large ones mix
                    // in one stream.
                    const std::size_t maxChunk = chunking == 0 ? 1 : 1 + rng() % (chunking * 13);
                    const std::size_t n = std::min<std::size_t>(1 + rng() % maxChunk, stream.size() - o);
                    for (auto& p : f.feed(std::span(stream).subspan(o, n))) got.push_back(std::move(p));
                    o += n;
                    // Checked after each read: what waits may never exceed one largest packet and
                    // its four-byte length.
                    ASSERT_LE(f.pending(), Framer::maxPacket + 4);
                }
                EXPECT_EQ(got, packets) << "round " << round << " " << Framer::rawValue(s.mode) << " chunking "
                                        << chunking;
                EXPECT_EQ(f.framing(), s.as);
                // Nothing may be left over once the last packet is out.
                EXPECT_EQ(f.pending(), 0u);
            }
        }
    }
}

// The bytes come from liblo's oscsend, so the length-prefix reading is checked against a sender
// that shares no code with the framer.
TEST(OSCStreamFramer, CutsWhatLibloSendsOverTcp) {
    const auto wire = liblopeer::oscsendTcp({"/cue/go", "ifs", "1", "0.5", "ab"});
    ASSERT_TRUE(wire) << "oscsend sent nothing";
    Framer f(Mode::automatic);
    const auto packets = f.feed(*wire);
    EXPECT_EQ(f.framing(), Framing(Framer::LengthPrefixed{}));
    const std::vector<OSCArg> args{OSCArg(std::int32_t{1}), OSCArg(0.5f), OSCArg(std::string("ab"))};
    // The packet must also equal, byte for byte, what OSCEncode makes of the same address and
    // arguments.
    EXPECT_EQ(packets, (Packets{*OSCEncode::message("/cue/go", args)}));
}
