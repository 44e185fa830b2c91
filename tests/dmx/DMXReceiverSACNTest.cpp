// sACN reception played as scripts of data packets with their times: which
// source wins, when another takes over, what is dropped, and every line the
// receiver says on the way.
#include "dmx/DMXReceiver.h"

#include "ReceiverScript.h"

using namespace rxscript;

namespace {

// Plays timed sACN data packets into a fresh receiver and compares every line it says with the
// lines expected at that step. Most tests hand play() a list of scripts; each step gives a time, a
// packet and the expected lines, and the frame on en0 is checked at the end. The small string
// builders spell out those expected lines, so a change of wording in the receiver has to be made
// there too. The last two tests drive a Listener directly, because they look at the frame itself:
// name, priority, levels and frame count.
DMXReceiver::Config sacnConfig() {
    DMXReceiver::Config c;
    // Universe 5, used in a later script, is absent here, so its packet must produce no line at
    // all.
    c.sacnUniverses = {1, 2};
    // Channel 1 of universe 1 is the one watched, so the baseline and change lines below speak of
    // ch1 alone.
    c.channels = {{"sacn/1", {1}}};
    return c;
}

// First bytes of the CIDs, in rising order: with equal priorities A beats B and B beats C.
constexpr std::uint8_t A = 0x0a, B = 0x0b, C = 0x0c;

std::string source(const char* name, int prio) {
    return std::string("dmx: sACN universe 1: source “") + name + "” prio " + std::to_string(prio);
}
// The id is the first byte of the winner's CID, written as two hex digits: 0x0a gives “0a112233…”.
std::string active(std::uint8_t id, const char* on = "en0") {
    static const char* hex = "0123456789abcdef";
    return std::string("dmx: sACN universe 1 on ") + on + ": active source now " + hex[id >> 4] + hex[id & 15] +
           "112233…";
}
// The first value of a watched channel on an interface is a baseline; later different values are
// changes, and an unchanged value is expected to give no line.
std::string baseline(int v, const char* on = "en0") {
    return "baseline sacn/1 ch1=" + std::to_string(v) + " on " + on;
}
std::string change(int v, const char* on = "en0") { return "change sacn/1 ch1=" + std::to_string(v) + " on " + on; }
// Expected where the sampling period ends with the winner's levels already held. Scripts that do
// not set listening get the baseline without this line, and so does a winner whose first levels
// come after the period.
std::string firstFrom(const char* name, int prio) {
    return std::string("dmx: sACN universe 1 on en0: first frame from “") + name + "” prio " + std::to_string(prio);
}

// One scenario: its steps run in order on a single receiver, so each step depends on the sources
// and sequence numbers left by those before it.
struct Script {
    const char* name;
    std::vector<Step> steps;
    std::int64_t seqGaps = 0;  // of frame sacn/1/en0 at the end
    // en0 began to listen at 0 ms: the sources are sampled for 1.5 s
    // before the first frame. Without it, no socket listens and the first
    // packet of the winner is the first frame.
    bool listening = false;
};

void play(const std::vector<Script>& scripts) {
    for (const auto& s : scripts) {
        // A new receiver for each script, so that no source, sequence number or once-only message
        // carries over from the previous one.
        Listener l(sacnConfig());
        // Has to come before the first step: the 1.5 s of sampling count from this time, which
        // puts their end at exactly 1500 ms in the scripts.
        if (s.listening) l.rx.noteListening("en0", at(0).mono);
        l.run(s.steps, s.name);
        const auto f = l.rx.frame("sacn", 1, "en0");
        // A missing frame ends play() here, and the scripts after this one are not run. Each
        // script must therefore get at least one packet of levels accepted on en0.
        ASSERT_TRUE(f) << s.name;
        EXPECT_EQ(f->seqGaps, s.seqGaps) << s.name;
    }
}

} // namespace

// Both time limits are tested on their edge. Sampling from 0 still says nothing at 1499 and
// reports at 1500, with B's level 21 from 300 although the packet arriving is A's. B's last packet
// at 300 keeps it the winner at 2799 (2499 ms of silence), and A takes over at 2800 (2500 ms). A
// terminating packet (options 0x40) hands over at once, and its own level, 99 or 77, must not show
// up in any line.
TEST(DMXReceiverSACN, ArbitrationByPriorityThenCIDWithTimeoutAndTakeover) {
    play({
        {"priority 120 beats 100 heard first: after the sampling period 120's levels are the first frame; "
         "100 takes over 2.5 s after 120's last packet",
         {
             {0, sacn({.cid = A, .name = "A", .prio = 100, .seq = 1, .level = 10}), {source("A", 100), active(A)}},
             {100, sacn({.cid = B, .name = "B", .prio = 120, .seq = 1, .level = 20}), {source("B", 120), active(B)}},
             {200, sacn({.cid = A, .name = "A", .prio = 100, .seq = 2, .level = 11}), {}},
             {300, sacn({.cid = B, .name = "B", .prio = 120, .seq = 2, .level = 21}), {}},
             {1499, sacn({.cid = A, .name = "A", .prio = 100, .seq = 3, .level = 12}), {}},
             {1500, sacn({.cid = A, .name = "A", .prio = 100, .seq = 4, .level = 12}),
              {firstFrom("B", 120), baseline(21)}},
             {2799, sacn({.cid = A, .name = "A", .prio = 100, .seq = 5, .level = 12}), {}},
             {2800, sacn({.cid = A, .name = "A", .prio = 100, .seq = 6, .level = 13}), {active(A), change(13)}},
             // Heard again after its silence: a source anew, and the winner.
             {2900, sacn({.cid = B, .name = "B", .prio = 120, .seq = 3, .level = 22}),
              {source("B", 120), active(B), change(22)}},
         },
         0,
         true},
        {"a priority-50 work light at 44 Hz and a priority-150 console at 1 Hz, both sending as listening "
         "begins: the console's levels are the first frame",
         {
             {0, sacn({.cid = A, .name = "Work", .prio = 50, .seq = 1, .level = 200}),
              {source("Work", 50), active(A)}},
             {23, sacn({.cid = A, .name = "Work", .prio = 50, .seq = 2, .level = 200}), {}},
             {700, sacn({.cid = C, .name = "Desk", .prio = 150, .seq = 9, .level = 0}),
              {source("Desk", 150), active(C)}},
             {723, sacn({.cid = A, .name = "Work", .prio = 50, .seq = 3, .level = 200}), {}},
             {1523, sacn({.cid = A, .name = "Work", .prio = 50, .seq = 4, .level = 200}),
              {firstFrom("Desk", 150), baseline(0)}},
             {1700, sacn({.cid = C, .name = "Desk", .prio = 150, .seq = 10, .level = 0}), {}},
             {1723, sacn({.cid = A, .name = "Work", .prio = 50, .seq = 5, .level = 200}), {}},
         },
         0,
         true},
        {"the winner of the sampling period sent no levels yet: its next packet is the first frame",
         {
             {0, sacn({.cid = A, .name = "A", .prio = 100, .seq = 1, .level = 10}), {source("A", 100), active(A)}},
             {100, with(sacn({.cid = B, .name = "B", .prio = 120, .seq = 1, .level = 20}),
                        [](Bytes& b) { b[125] = 0xDD; }),
              {source("B", 120), active(B)}},
             {1600, sacn({.cid = A, .name = "A", .prio = 100, .seq = 2, .level = 11}), {}},
             {1700, sacn({.cid = B, .name = "B", .prio = 120, .seq = 2, .level = 21}), {baseline(21)}},
         },
         0,
         true},
        {"equal priorities: the smaller CID wins, whoever started first",
         {
             {0, sacn({.cid = C, .name = "C", .seq = 1, .level = 30}), {source("C", 100), active(C), baseline(30)}},
             {10, sacn({.cid = A, .name = "A", .seq = 1, .level = 10}), {source("A", 100), active(A), change(10)}},
             {20, sacn({.cid = C, .name = "C", .seq = 2, .level = 31}), {}},
             {30, sacn({.cid = A, .name = "A", .seq = 2, .level = 11}), {change(11)}},
         }},
        {"a terminated source leaves at once and its slots are never used",
         {
             {0, sacn({.cid = A, .name = "A", .prio = 120, .seq = 1, .level = 10}),
              {source("A", 120), active(A), baseline(10)}},
             {10, sacn({.cid = B, .name = "B", .prio = 100, .seq = 1, .level = 20}), {source("B", 100)}},
             {20, sacn({.cid = A, .name = "A", .prio = 120, .seq = 2, .level = 99, .options = 0x40}), {active(B)}},
             {30, sacn({.cid = B, .name = "B", .prio = 100, .seq = 2, .level = 21}), {change(21)}},
             // The last source ends: no winner, no report, levels kept.
             {40, sacn({.cid = B, .name = "B", .prio = 100, .seq = 3, .level = 77, .options = 0x40}), {}},
             {50, sacn({.cid = A, .name = "A", .prio = 120, .seq = 3, .level = 12}),
              {source("A", 120), active(A), change(12)}},
         }},
    });
}

// Priorities run from 0 to 200, so 201 and 255 are refused, each said once for its CID. The
// preview message is counted per interface, which is why the same source on en1 brings it out
// again at 80.
TEST(DMXReceiverSACN, PreviewInvalidPriorityAndUndeclaredNeverReachTheTables) {
    play({
        {"preview once per interface, priority 201 once per CID, priority 0 valid",
         {
             {0, sacn({.cid = A, .name = "A", .seq = 1, .level = 10, .options = 0x80}),
              {"dmx: sACN universe 1: preview-flagged data ignored (not for live output)"}},
             {10, sacn({.cid = A, .name = "A", .seq = 2, .level = 11, .options = 0x80}), {}},
             {20, sacn({.cid = B, .name = "B", .prio = 201, .seq = 1, .level = 50}),
              {"dmx: sACN universe 1: source with invalid priority 201 ignored"}},
             {30, sacn({.cid = B, .name = "B", .prio = 201, .seq = 2, .level = 51}), {}},
             {40, sacn({.cid = C, .name = "C", .prio = 255, .seq = 1, .level = 52}),
              {"dmx: sACN universe 1: source with invalid priority 255 ignored"}},
             // Neither A's preview nor B's 201 entered the table: A is new
             // here and wins at priority 0.
             {50, sacn({.cid = A, .name = "A", .prio = 0, .seq = 3, .level = 12}),
              {source("A", 0), active(A), baseline(12)}},
             // The winner's own preview packet changes nothing either.
             {60, sacn({.cid = A, .name = "A", .seq = 4, .level = 13, .options = 0x80}), {}},
             {70, sacn({.cid = A, .name = "A", .prio = 0, .seq = 4, .level = 12}), {}},
             {80, sacn({.cid = A, .name = "A", .seq = 6, .level = 14, .options = 0x80}),
              {"dmx: sACN universe 1: preview-flagged data ignored (not for live output)"},
              en1},
             {90, sacn({.cid = A, .name = "A", .seq = 7, .level = 15, .universe = 5}), {}},
         }},
    });
}

TEST(DMXReceiverSACN, SequenceWindowAndAlternateStartCodes) {
    // Byte 125 is the START code, ahead of slot 1. With 0xDD there the packet is well formed but
    // carries no levels.
    const auto dd = [](Packet p) {
        return with(std::move(p), [](Bytes& b) { b[125] = 0xDD; });
    };
    // Differences are taken modulo 256 against the last number accepted: 250 to 5 is +11, so 10
    // packets were missed. A dropped packet leaves the record alone: after 5, 250 is -11 and
    // dropped, and 200 is then judged against 5 as -61 and taken. From 200, 181 is -19 and
    // dropped, 180 is -20 and taken, and the gap count stays at 10. In the 0xDD script the number
    // 2 is already used up, so the levels sent with 2 are dropped as a repeat. In the last script,
    // 5 judged against 10 would be -5 and lost.
    play({
        {"the winner's sequence: -19..0 dropped, -20 or less taken without a gap",
         {
             {0, sacn({.seq = 250, .level = 1}), {source("A", 100), active(A), baseline(1)}},
             {10, sacn({.seq = 5, .level = 2}), {change(2)}},  // +11: 10 missed
             {20, sacn({.seq = 250, .level = 3}), {}},         // -11
             {30, sacn({.seq = 200, .level = 4}), {change(4)}},  // -61
             {40, sacn({.seq = 200, .level = 5}), {}},           // 0
             {50, sacn({.seq = 181, .level = 6}), {}},           // -19
             {60, sacn({.seq = 180, .level = 7}), {change(7)}},  // -20
         },
         10},
        {"START 0xDD records its sequence number and nothing else",
         {
             {0, sacn({.seq = 1, .level = 1}), {source("A", 100), active(A), baseline(1)}},
             {10, dd(sacn({.seq = 2, .level = 9})), {}},
             {20, sacn({.seq = 2, .level = 3}), {}},
             {30, sacn({.seq = 3, .level = 3}), {change(3)}},
         }},
        {"a backup's sequence record follows its packets while it is not winning",
         {
             {0, sacn({.cid = B, .name = "B", .seq = 10, .level = 20}), {source("B", 100), active(B), baseline(20)}},
             {10, sacn({.cid = A, .name = "A", .prio = 120, .seq = 1, .level = 10}),
              {source("A", 120), active(A), change(10)}},
             {20, sacn({.cid = B, .name = "B", .seq = 11, .level = 21}), {}},
             {60, sacn({.cid = A, .name = "A", .prio = 120, .seq = 2, .level = 11}), {change(11)}},
             {1000, sacn({.cid = B, .name = "B", .seq = 100, .level = 22}), {}},
             {2000, sacn({.cid = B, .name = "B", .seq = 200, .level = 23}), {}},
             {2500, sacn({.cid = B, .name = "B", .seq = 4, .level = 24}), {}},
             // A died after its packet at 60: B takes over with its next
             // number, judged against its own last one (4), not against the
             // 10 it had when it last won.
             {2560, sacn({.cid = B, .name = "B", .seq = 5, .level = 25}), {active(B), change(25)}},
             {2570, sacn({.cid = B, .name = "B", .seq = 3, .level = 26}), {}},
         }},
    });
}

TEST(DMXReceiverSACN, TheWinnersNameAndPriorityAreOnTheFrame) {
    Listener l(sacnConfig());
    l.play(sacn({.cid = A, .name = "Desk A", .prio = 100, .seq = 1}), 0);
    // The backup has to be heard before the priorities change, and stays a candidate because all
    // of this happens well within 2.5 s.
    l.play(sacn({.cid = B, .name = "Backup B", .prio = 90, .seq = 1}), 10);
    auto f = l.rx.frame("sacn", 1, "en0");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->sourceName, "Desk A");
    EXPECT_EQ(f->priority, 100);
    // The winner renamed and re-prioritised on the fly.
    l.play(sacn({.cid = A, .name = "Desk A2", .prio = 110, .seq = 2}), 20);
    f = l.rx.frame("sacn", 1, "en0");
    EXPECT_EQ(f->sourceName, "Desk A2");
    EXPECT_EQ(f->priority, 110);
    // The winner's priority drops below the backup's: the backup wins.
    l.take();
    // A falls to 80, below B's 90, so this packet of A's makes B the winner. No change line is
    // expected, as B has sent nothing since.
    l.play(sacn({.cid = A, .name = "Desk A2", .prio = 80, .seq = 3}), 30);
    EXPECT_EQ(l.take(), std::vector<std::string>{active(B)});
    f = l.rx.frame("sacn", 1, "en0");
    // The name and priority on the frame switch with the winner, without waiting for its next
    // packet.
    EXPECT_EQ(f->sourceName, "Backup B");
    EXPECT_EQ(f->priority, 90);
}

// The slots taken are the smaller of size - 126 and count - 1, and not below 0. The 126 bytes are
// everything up to and including the START code, which the property value count includes as well.
TEST(DMXReceiverSACN, SlotsComeFromTheShorterOfDatagramAndPropertyCount) {
    struct Case {
        const char* what;
        std::size_t size;      // datagram bytes
        std::uint16_t count;   // Property value count
        std::size_t updated;   // slots taken from it
    };
    // In order: 300 - 126 = 174, less than 512; 25 - 1 = 24; 1 - 1 = 0; a count of 0 must not wrap
    // round to a huge number; 127 - 126 = 1. A full packet is 126 + 512 = 638 bytes.
    const Case cases[] = {
        {"300 bytes announcing 513 values", 300, 513, 174},
        {"full packet announcing 25 values", 638, 25, 24},
        {"full packet announcing 1 value (START only)", 638, 1, 0},
        {"full packet announcing 0 values", 638, 0, 0},
        {"127 bytes", 127, 513, 1},
    };
    for (const auto& c : cases) {
        Listener l(sacnConfig());
        E131Packets::DataFields f;
        f.cid = cidOf(A);
        E131Packets::Levels seven{};
        seven.fill(7);
        // Fills all 512 slots with 7 first, so that a slot the second packet does not reach can be
        // told from one it sets to 9.
        l.rx.handleSACN(E131Packets::data(f, seven), en0, at(0));
        E131Packets::Levels nine{};
        nine.fill(9);
        // Must move on from the first packet's number, or the second would be dropped as a repeat
        // and every case would look like 0 slots.
        f.sequenceNumber = 1;
        Bytes p = E131Packets::data(f, nine);
        p.resize(c.size);
        // The count is sent high byte first: 513 goes out as 2, 1. Both bytes lie within the
        // shortest case of 127, so writing them after the resize stays in bounds.
        p[123] = static_cast<std::uint8_t>(c.count >> 8);
        p[124] = static_cast<std::uint8_t>(c.count);
        l.rx.handleSACN(p, en0, at(10));
        const auto frame = l.rx.frame("sacn", 1, "en0");
        ASSERT_TRUE(frame) << c.what;
        for (std::size_t i = 0; i < 512; ++i)
            ASSERT_EQ(frame->levels[i], i < c.updated ? 9 : 7) << c.what << ", slot " << i + 1;
        // A packet that yields no slots is not counted as a frame, so the count stays at 1.
        EXPECT_EQ(frame->frames, c.updated ? 2 : 1) << c.what;
    }
}
