// Art-Net reception played as scripts of ArtDmx packets with their times:
// ownership of a universe, the sequence rule, frames of undeclared
// universes, and the nodes passed on from ArtPollReply.
#include "dmx/DMXReceiver.h"

#include "ReceiverScript.h"

#include <algorithm>
#include <cstring>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace dmx_receiver_artnet_test {

using namespace rxscript;

namespace {

// Each test feeds datagrams to a DMXReceiver through a Listener and compares what the receiver
// says, line by line and in order, then reads frame() for what is kept silently. Table tests hand
// play() lists of steps, each with a time in milliseconds, a packet, the lines it must cause and
// at times an interface; the others call the Listener's play and take by hand. A script or table
// case gets a Listener of its own, while steps within one build on the state left by the steps
// before. This configuration declares universes 1 and 2 and watches only channel 1 of universe 1,
// so universes 5 and 9 stand for undeclared ones.
DMXReceiver::Config artConfig() {
    DMXReceiver::Config c;
    c.artUniverses = {1, 2};
    c.channels = {{"artnet/1", {1}}};
    return c;
}

// Two rival senders. artDmx() below sends from X whatever the universe, so tests built on it never
// meet a second source.
const char* const X = "10.0.0.7";
const char* const Y = "10.0.0.8";

// Shared prefix of the event texts. It names universe 1 only, so a test of another universe has to
// spell its line out in full.
std::string on(const char* iface = "en0") { return std::string("Art-Net universe 1 on ") + iface + ": "; }
std::string firstFrame(const char* iface = "en0") { return "dmx: " + on(iface) + "first frame"; }
// Uses the default interface of on(), so it fits conflicts on en0 only; takeover() has the same
// limit.
std::string conflict(const char* second, const char* owner) {
    return "fault: " + on() + "a second source (" + second + ") is transmitting — ignoring it; " + owner +
           " owns this universe";
}
std::string takeover(const char* old, const char* now) {
    return "dmx: " + on() + old + " stopped — " + now + " has it now";
}
std::string baseline(int v, const char* iface = "en0") {
    return "baseline artnet/1 ch1=" + std::to_string(v) + " on " + iface;
}
std::string change(int v, const char* iface = "en0") {
    return "change artnet/1 ch1=" + std::to_string(v) + " on " + iface;
}

struct Script {
    const char* name;
    std::vector<Step> steps;
    // Left out, it still asserts something: that no packet of the script was counted as missed.
    std::int64_t seqGaps = 0;  // of frame artnet/1/en0 at the end
};

// A missing frame ends play() through ASSERT, which skips the remaining scripts; a wrong gap count
// lets them go on.
void play(const std::vector<Script>& scripts) {
    for (const auto& s : scripts) {
        Listener l(artConfig());
        l.run(s.steps, s.name);
        const auto f = l.rx.frame("artnet", 1, "en0");
        ASSERT_TRUE(f) << s.name;
        EXPECT_EQ(f->seqGaps, s.seqGaps) << s.name;
    }
}

ArtNetPackets::Levels filled(std::uint8_t v) {
    ArtNetPackets::Levels l{};
    l.fill(v);
    return l;
}

// An ArtDmx of `levels` whose Length field says `length` and which is cut
// to `size` bytes.
Packet artDmx(std::uint16_t universe, const ArtNetPackets::Levels& levels, std::uint16_t length,
              std::size_t size = ArtNetPackets::dmxSize) {
    // Sequence 0 switches the sequence test off, so packets from this helper can follow one
    // another without being dropped as repeats.
    Bytes b = ArtNetPackets::dmx(0, universe, levels);
    // Length goes high byte first: 512 becomes 2 and 0, 24 becomes 0 and 24. It is written over a
    // full packet, so Length and the slots really present can disagree.
    b[16] = static_cast<std::uint8_t>(length >> 8);
    b[17] = static_cast<std::uint8_t>(length);
    // Cut last, once the Length bytes are in. The slots begin after 18 bytes, so a size of 30
    // leaves 12 of them and a size of 19 leaves one.
    b.resize(size);
    return {b, X};
}

} // namespace

// The limit is tested to the millisecond. X is last heard at 300, so Y is refused at 10299 after
// 9999 ms of silence and accepted at 10300 after exactly 10000. Refused packets change no level
// and do not repeat the fault; the fault comes again only once the roles have swapped.
TEST(DMXReceiverArtNet, TheFirstSenderOwnsAUniverseUntilSilentForTenSeconds) {
    // In the last script Y takes over with sequence 90 after X ended on 101. Measured against X's
    // number that is 11 steps back and would be dropped as late, so the change to 50 shows that
    // the count starts afresh with the owner.
    play({
        {"a second console is reported once, takes over after 10 s, and its loser is reported again",
         {
             {0, art({.from = X, .seq = 1, .level = 10}), {firstFrame(), baseline(10)}},
             {100, art({.from = Y, .seq = 1, .level = 50}), {conflict(Y, X)}},
             {200, art({.from = Y, .seq = 2, .level = 51}), {}},
             {300, art({.from = X, .seq = 2, .level = 11}), {change(11)}},
             {10299, art({.from = Y, .seq = 3, .level = 52}), {}},
             {10300, art({.from = Y, .seq = 4, .level = 53}), {takeover(X, Y), change(53)}},
             {10400, art({.from = X, .seq = 3, .level = 12}), {conflict(X, Y)}},
             {10500, art({.from = X, .seq = 4, .level = 13}), {}},
             // Time alone releases nothing: the owner's next packet, 60 s
             // on, is taken as ever.
             {70300, art({.from = Y, .seq = 5, .level = 54}), {change(54)}},
         }},
        {"the same universe from two consoles on two interfaces: an owner each",
         {
             {0, art({.from = X, .level = 10}), {firstFrame(), baseline(10)}},
             {10, art({.from = Y, .level = 20}), {firstFrame("en1"), baseline(20, "en1")}, en1},
             {20, art({.from = X, .level = 11}), {change(11)}},
             {30, art({.from = Y, .level = 21}), {change(21, "en1")}, en1},
         }},
        {"a new owner's sequence is its own, not the old owner's",
         {
             {0, art({.from = X, .seq = 100, .level = 10}), {firstFrame(), baseline(10)}},
             {10, art({.from = X, .seq = 101, .level = 11}), {change(11)}},
             {10010, art({.from = Y, .seq = 90, .level = 50}), {takeover(X, Y), change(50)}},
             {10020, art({.from = Y, .seq = 91, .level = 51}), {change(51)}},
         }},
    });
}

// The step from the stored number is read as a signed byte: 250 to 240 is -10 and dropped, 1 to 1
// is 0 and dropped, but 1 to 200 is -57, too far back for a late packet, and is taken without
// counting gaps.
TEST(DMXReceiverArtNet, SequenceRuleWithZeroMeaningUncounted) {
    // Missed packets leave out the 0 that senders skip. From 250 to 5 the numbers 251 to 255 and 1
    // to 4 are missing, which makes 9; from 253 to 3 it is 254, 255, 1 and 2, which makes 4. A
    // dropped packet does not replace the stored number, and steps to or from 0 add nothing.
    play({
        {"Sequence 0, or a stored 0, skips the test",
         {
             {0, art({.seq = 0, .level = 1}), {firstFrame(), baseline(1)}},
             {10, art({.seq = 0, .level = 2}), {change(2)}},
             {20, art({.seq = 250, .level = 3}), {change(3)}},  // after a stored 0
             {30, art({.seq = 240, .level = 4}), {}},          // -10
             {40, art({.seq = 5, .level = 5}), {change(5)}},   // +11 past 0, never sent: 9 missed
             {50, art({.seq = 0, .level = 6}), {change(6)}},
             {60, art({.seq = 1, .level = 7}), {change(7)}},   // after a stored 0
             {70, art({.seq = 1, .level = 8}), {}},            // 0
             {80, art({.seq = 200, .level = 9}), {change(9)}},  // -57
         },
         9},
        {"Senders skip 0: 255 then 1 is the next packet",
         {
             {0, art({.seq = 254, .level = 1}), {firstFrame(), baseline(1)}},
             {10, art({.seq = 255, .level = 2}), {change(2)}},
             {20, art({.seq = 1, .level = 3}), {change(3)}},  // the next one
             {30, art({.seq = 2, .level = 4}), {change(4)}},
             {40, art({.seq = 0, .level = 5}), {change(5)}},
             {50, art({.seq = 253, .level = 6}), {change(6)}},  // after a stored 0
             {60, art({.seq = 3, .level = 7}), {change(7)}},    // 254, 255, 1 and 2 missed
         },
         4},
    });
}

// The numbers are picked to expose a shared sequence record: 5 after 10 would be dropped as late,
// and 11 after 5 would count five missed. The second packet gives a change, not a baseline,
// because the levels are shared.
TEST(DMXReceiverArtNet, SequenceKeyIsTheInterfaceNameWhileOtherTablesUseTheWireKey) {
    // No interface and an interface named "any" share the wire key any/1
    // (one owner, one set of levels, one first-frame report) but not their
    // sequence records nor their frames.
    Listener l(artConfig());
    // rxscript's iface by its full name: net/if.h, which a neighbour in the
    // batch includes, names a struct iface at file scope.
    l.run({
              {0, art({.seq = 10, .level = 1}), {firstFrame("any"), baseline(1, "")}, std::nullopt},
              {10, art({.seq = 5, .level = 2}), {change(2, "any")}, rxscript::iface("any")},
              {20, art({.seq = 11, .level = 3}), {change(3, "")}, std::nullopt},
          },
          "none and any");
    // The first and third packets came without an interface and the second on "any", hence two
    // frames here and one there.
    EXPECT_EQ(l.rx.frame("artnet", 1, "")->frames, 2);
    EXPECT_EQ(l.rx.frame("artnet", 1, "")->seqGaps, 0);
    EXPECT_EQ(l.rx.frame("artnet", 1, "any")->frames, 1);
}

// Every case sends a full packet of 7s and then one of 9s, so each slot's value tells which packet
// it came from. The slots taken are the smaller of Length and what the datagram holds: Length 24
// in 30 bytes gives 12.
TEST(DMXReceiverArtNet, LengthDecidesTheSlotsDeclaredKeepTheRestObservedZeroIt) {
    struct Case {
        const char* what;
        std::uint16_t universe;
        std::uint16_t length;
        std::size_t size;
        std::vector<std::string> says;  // for the second packet
        // Counts both packets: 2 when the second made a frame, 1 when it left the first one's
        // frame untouched.
        std::int64_t frames;
        std::size_t taken;  // slots of the second packet in the frame
        // 7 means that the first packet's level was kept, 0 that the slot was cleared.
        std::uint8_t rest;  // what the slots past them hold
    };
    // With Length 0 a declared universe still counts a frame and keeps its levels, while an
    // undeclared one ignores the packet altogether, so its 7s stay too.
    const Case cases[] = {
        {"declared, Length 24", 1, 24, 530, {change(9)}, 2, 24, 7},
        {"declared, Length 24 in a 30-byte datagram", 1, 24, 30, {change(9)}, 2, 12, 7},
        {"declared, Length 0", 1, 0, 530, {}, 2, 0, 7},
        {"declared, 19 bytes: presence only", 1, 512, 19, {}, 1, 0, 7},
        {"undeclared, Length 24", 5, 24, 530, {}, 2, 24, 0},
        {"undeclared, Length 0: ignored", 5, 0, 530, {}, 1, 0, 7},
    };
    for (const auto& c : cases) {
        Listener l(artConfig());
        l.play(artDmx(c.universe, filled(7), 512), 0);
        // Throws away the first packet's lines, so that the comparison below sees the second
        // packet's alone.
        l.take();
        l.play(artDmx(c.universe, filled(9), c.length, c.size), 10);
        EXPECT_EQ(l.take(), c.says) << c.what;
        const auto f = l.rx.frame("artnet", c.universe, "en0");
        ASSERT_TRUE(f) << c.what;
        EXPECT_EQ(f->frames, c.frames) << c.what;
        // ASSERT stops at the first wrong slot instead of reporting up to 512 of them.
        for (std::size_t i = 0; i < 512; ++i)
            ASSERT_EQ(f->levels[i], i < c.taken ? 9 : c.rest) << c.what << ", slot " << i + 1;
    }
}

TEST(DMXReceiverArtNet, AFirstFrameOfLengthZeroIsABaselineOfZeros) {
    Listener l(artConfig());
    // The packet carries 7s, but Length 0 says that none of them count, so the baseline is 0.
    l.play(artDmx(1, filled(7), 0), 0);
    EXPECT_EQ(l.take(), (std::vector<std::string>{firstFrame(), baseline(0)}));
    l.play(artDmx(1, filled(7), 0), 10);
    EXPECT_EQ(l.take(), std::vector<std::string>{});
    // The silent repeat is still a received frame.
    EXPECT_EQ(l.rx.frame("artnet", 1, "en0")->frames, 2);
    // Undeclared: no frame at all.
    l.play(artDmx(5, filled(7), 0), 20);
    EXPECT_FALSE(l.rx.frame("artnet", 5, "en0"));
}

TEST(DMXReceiverArtNet, UndeclaredUniversesAreFramesThatSayNothing) {
    Listener l(artConfig());
    // Indexes are one below the slot numbers: levels[2] is slot 3, levels[4] is slot 5.
    auto levels = filled(0);
    levels[2] = 30;
    levels[3] = 40;
    l.play(artDmx(5, levels, 512), 1000);
    levels[3] = 41;
    levels[4] = 50;
    l.play(artDmx(5, levels, 512), 2500);
    EXPECT_EQ(l.take(), std::vector<std::string>{});
    const auto f = l.rx.frame("artnet", 5, "en0");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->frames, 2);
    EXPECT_EQ(f->levels[3], 41);
    EXPECT_EQ(f->lastFrame, at(2500).mono);
    // The first frame changed nothing; the second changed slots 4 and 5.
    for (std::size_t i = 0; i < 512; ++i) EXPECT_EQ(f->changedAt[i], i == 3 || i == 4 ? 2.5 : 0.0) << i;
    EXPECT_EQ(l.rx.observedUniverses(), (std::vector<DMXReceiver::Observed>{{"artnet", 5, "en0"}}));
    // Declared later: it takes up its own levels and reports from then on.
    auto config = artConfig();
    // Declaring the universe does not carry its observed levels over: slot 5 goes from 50 to 51,
    // yet comes out as a first frame and a baseline instead of a change. The frame record itself
    // goes on, so its count reaches 3.
    config.artUniverses.insert(5);
    config.channels["artnet/5"] = {5};
    l.rx.setConfig(config);
    levels[4] = 51;
    l.play(artDmx(5, levels, 512), 3000);
    EXPECT_EQ(l.take(), (std::vector<std::string>{"dmx: Art-Net universe 5 on en0: first frame",
                                                   "baseline artnet/5 ch5=51 on en0"}));
    EXPECT_EQ(l.rx.frame("artnet", 5, "en0")->frames, 3);
}

TEST(DMXReceiverArtNet, PollRepliesOfferingUniversesBecomeSubscribers) {
    const auto reply = [](const char* from, std::vector<std::uint16_t> universes,
                          const std::function<void(Bytes&)>& change = nullptr) {
        // One group serves the whole reply, so all universes of a call must share the bits above
        // the lowest four: 0x21 to 0x24 give group 2.
        const auto group = static_cast<std::uint16_t>(universes.empty() ? 0 : universes.front() >> 4);
        Bytes b = *ArtNetPackets::pollReply("10.0.0.9", group, universes, 1);
        if (change) change(b);
        return Packet{b, from};
    };
    const auto named = [](const char* name) {
        return [name](Bytes& b) {
            // Clears the whole 18-byte name field first, so that nothing of the longer old name is
            // left behind a short new one.
            std::fill(b.begin() + 26, b.begin() + 44, 0);
            std::copy(name, name + std::strlen(name), b.begin() + 26);
        };
    };
    Listener l(artConfig());
    // A reply from one of these addresses is dropped only if it also bears our own name; under
    // "Other" the same address counts as a node.
    l.rx.setLocalIPs({"10.0.0.1", "127.0.0.1"});
    // Subscribers are reported per port, without merging: universe 3 on two ports gives two lines.
    // Ports of type 0x40 offer nothing, and a reply cut to 211 bytes is ignored whole.
    l.run(
        {
            {0, reply("10.0.0.9", {0x21, 0x22, 0x23, 0x24}, [](Bytes& b) {
                 b[173] = 6;  // six ports, of which only four are read
                 // Set on two ports to show that these bytes do not matter: all four universes, 33
                 // to 36, are still reported.
                 b[178] = b[179] = 0x80;
             }),
             {"subscriber 33 10.0.0.9", "subscriber 34 10.0.0.9", "subscriber 35 10.0.0.9", "subscriber 36 10.0.0.9"}},
            {10, reply("10.0.0.9", {1, 2}, [](Bytes& b) { b[174] = b[175] = 0x40; }), {}},
            {20, reply("10.0.0.9", {3, 3}), {"subscriber 3 10.0.0.9", "subscriber 3 10.0.0.9"}},
            {30, reply("10.0.0.9", {}), {}},
            {40, reply("10.0.0.9", {3}, [](Bytes& b) { b.resize(211); }), {}},
            // Our own answer heard back, and another program on this machine.
            {50, reply("10.0.0.1", {4}), {}},
            {60, reply("10.0.0.1", {4}, named("Other")), {"subscriber 4 10.0.0.1"}},
            {70, reply("10.0.0.5", {4}), {"subscriber 4 10.0.0.5"}},
        },
        "poll replies");
}

TEST(DMXReceiverArtNet, PresenceIsNotedForEveryArtDmxOfSixteenBytesOrMore) {
    Listener l(artConfig());
    const Bytes dmx = ArtNetPackets::dmx(1, 9, filled(1));
    // The universe number sits in bytes 14 and 15, so 15 bytes cannot name one and 16 just can.
    l.rx.handleArtNet(Bytes(dmx.begin(), dmx.begin() + 15), "10.0.0.3", -1, en0, at(0));
    EXPECT_TRUE(l.rx.presence().empty());
    l.rx.handleArtNet(Bytes(dmx.begin(), dmx.begin() + 16), "10.0.0.3", -1, en0, at(5));
    l.rx.handleArtNet(ArtNetPackets::dmx(1, 1, filled(1)), "10.0.0.4", -1, en0, at(6));
    const auto p = l.rx.presence();
    ASSERT_EQ(p.size(), 1u);
    // Universe 9 is undeclared and came without any slots, yet is listed beside the declared
    // universe 1.
    EXPECT_EQ(p.at("en0").artUniverses, (std::set<int>{1, 9}));
    EXPECT_EQ(p.at("en0").artSources, (std::set<std::string>{"10.0.0.3", "10.0.0.4"}));
    EXPECT_EQ(p.at("en0").lastArtNet, at(6).mono);
    // Presence alone makes no frame.
    EXPECT_FALSE(l.rx.frame("artnet", 9, "en0"));
}

}  // namespace dmx_receiver_artnet_test
