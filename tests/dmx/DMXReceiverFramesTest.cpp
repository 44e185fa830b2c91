// Received frames: the baseline and the changes reported for the watched
// channels, the slot change times, the listing order, and callbacks that
// may read frames while they run.
#include "dmx/DMXReceiver.h"

#include "ReceiverScript.h"

using namespace rxscript;
using Lines = std::vector<std::string>;

namespace {

// Some tests call the receiver's single steps, baseline, diff and the notes, with levels of their
// own; others pass whole packets through handleSACN and handleArtNet. Both compare the lines
// reported with the snapshot that frame() returns. Taking the lines empties the Listener's list,
// so each check sees only what came since the last one, and the steps of a test must stay in order
// because frame counts and change times add up. The declared universes are fixed here, while each
// test picks the channels it watches.
DMXReceiver::Config watching(std::map<std::string, std::set<int>> channels) {
    DMXReceiver::Config c;
    c.sacnUniverses = {1, 2, 3, 10};
    c.artUniverses = {0, 1};
    c.channels = std::move(channels);
    return c;
}

} // namespace

TEST(DMXReceiverFrames, BaselineReportsEveryWatchedChannelThenOnlyChangesAreReported) {
    // Channel 600 lies past the 512 slots and must give no line. Channel 1 is reported although it
    // is 0, since a baseline covers watched channels whatever their level.
    Listener l(watching({{"sacn/1", {1, 5, 600}}}));
    DMXReceiver::Levels levels{};
    levels[4] = 77;
    l.rx.baseline("sacn", 1, levels, "en0", at(1000));
    EXPECT_EQ(l.take(), (Lines{"baseline sacn/1 ch1=0 on en0", "baseline sacn/1 ch5=77 on en0"}));
    auto f = l.rx.frame("sacn", 1, "en0");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->levels, levels);
    EXPECT_EQ(f->frames, 1);
    EXPECT_EQ(f->lastFrame, at(1000).mono);
    // All zeros means that no slot has changed yet: a baseline sets levels without counting as a
    // change.
    EXPECT_EQ(f->changedAt, (std::array<double, 512>{}));

    // The same levels again: a frame, no change.
    l.rx.diff("sacn", 1, levels, levels, "en0", at(2000));
    EXPECT_EQ(l.take(), Lines{});
    f = l.rx.frame("sacn", 1, "en0");
    EXPECT_EQ(f->frames, 2);
    EXPECT_EQ(f->lastFrame, at(2000).mono);
    EXPECT_EQ(f->changedAt, (std::array<double, 512>{}));

    // Slots 5 and 6 change; only 5 is watched.
    auto next = levels;
    next[4] = 78;
    next[5] = 1;
    l.rx.diff("sacn", 1, levels, next, "en0", at(3250));
    EXPECT_EQ(l.take(), Lines{"change sacn/1 ch5=78 on en0"});
    f = l.rx.frame("sacn", 1, "en0");
    // Change times are kept for unwatched slots too, in seconds: slot 6 gets 3.25 from the step at
    // 3250 ms although no line mentions it.
    for (std::size_t i = 0; i < 512; ++i) EXPECT_EQ(f->changedAt[i], i == 4 || i == 5 ? 3.25 : 0.0) << i;

    // A baseline of a frame that exists (its universe heard afresh) takes
    // the levels and leaves the change times alone.
    DMXReceiver::Levels other{};
    other[100] = 5;
    l.rx.baseline("sacn", 1, other, "en0", at(4000));
    f = l.rx.frame("sacn", 1, "en0");
    EXPECT_EQ(f->levels, other);
    // This baseline took slot 5 from 78 to 0 and slot 101 from 0 to 5, yet neither gets a new
    // time.
    EXPECT_EQ(f->changedAt[4], 3.25);
    EXPECT_EQ(f->changedAt[100], 0.0);
    // One baseline, two diffs and another baseline: each of them counts as a frame.
    EXPECT_EQ(f->frames, 4);
}

TEST(DMXReceiverFrames, WatchedChannelsOfAUniverseAreReportedOnEveryInterfaceUnderItsName) {
    Listener l(watching({{"sacn/1", {2}}, {"artnet/1", {3}}}));
    E131Packets::DataFields f;
    f.cid = cidOf(0x0a);
    E131Packets::Levels levels{};
    // Slots 2 and 3 both carry a level in both packets, so a line for the wrong channel would show
    // that the two networks' watch lists were mixed up.
    levels[1] = 12;
    levels[2] = 13;
    // The same packets, sequence numbers included, go to each interface in turn. Each has to give
    // its own baseline, so nothing heard on one may count as a repeat on another. Without an
    // interface the name in the line is empty.
    for (const auto& on : {en0, en1, std::optional<NetInterface>{}}) {
        l.rx.handleSACN(E131Packets::data(f, levels), on, at(0));
        l.rx.handleArtNet(ArtNetPackets::dmx(0, 1, levels), "10.0.0.7", -1, on, at(0));
    }
    Lines baselines;
    // Drops the other lines, such as the first-frame events, and keeps the order of arrival.
    for (const auto& line : l.take())
        if (line.starts_with("baseline")) baselines.push_back(line);
    EXPECT_EQ(baselines, (Lines{"baseline sacn/1 ch2=12 on en0", "baseline artnet/1 ch3=13 on en0",
                                "baseline sacn/1 ch2=12 on en1", "baseline artnet/1 ch3=13 on en1",
                                "baseline sacn/1 ch2=12 on ", "baseline artnet/1 ch3=13 on "}));
}

TEST(DMXReceiverFrames, NotesMakeAnEmptyFrameAndUnwrittenKeysHaveNone) {
    DMXReceiver rx;
    EXPECT_FALSE(rx.frame("sacn", 1, "en0"));
    rx.noteSeqGaps("sacn", 1, "en0", 3);
    // A second note adds to the first, 3 + 4 = 7, instead of replacing it.
    rx.noteSeqGaps("sacn", 1, "en0", 4);
    rx.noteSource("artnet", 2, "en1", "Desk", 150);
    const DMXReceiver::Frame gaps = *rx.frame("sacn", 1, "en0");
    EXPECT_EQ(gaps.seqGaps, 7);
    EXPECT_EQ(gaps.frames, 0);
    // A note is not a reception: the frame exists, but its time stays in the distant past and its
    // count at 0.
    EXPECT_EQ(gaps.lastFrame, platform::distantPastMono());
    EXPECT_EQ(gaps.levels, DMXReceiver::Levels{});
    const DMXReceiver::Frame source = *rx.frame("artnet", 2, "en1");
    EXPECT_EQ(source.sourceName, "Desk");
    EXPECT_EQ(source.priority, 150);
    // The notes touched only their own keys: neither the same universe on another interface nor
    // another universe of the same network gained a frame.
    EXPECT_FALSE(rx.frame("sacn", 1, "en1"));
    EXPECT_FALSE(rx.frame("artnet", 1, "en0"));
}

TEST(DMXReceiverFrames, ObservedUniversesListNamedInterfacesInTextOrder) {
    DMXReceiver rx;
    // Added out of order on purpose. Universes sort as text, so 10 comes before 2, and br-lan
    // before en0 within universe 2. The entry with an empty interface name is left out.
    rx.noteSeqGaps("sacn", 2, "en0", 1);
    rx.noteSeqGaps("sacn", 10, "en0", 1);
    rx.noteSeqGaps("artnet", 0, "en1", 1);
    rx.noteSeqGaps("sacn", 3, "", 1);
    rx.noteSeqGaps("sacn", 2, "br-lan", 1);
    rx.noteSeqGaps("sacn", 1, "en0", 1);
    EXPECT_EQ(rx.observedUniverses(), (std::vector<DMXReceiver::Observed>{{"artnet", 0, "en1"},
                                                                          {"sacn", 1, "en0"},
                                                                          {"sacn", 10, "en0"},
                                                                          {"sacn", 2, "br-lan"},
                                                                          {"sacn", 2, "en0"}}));
    // Received frames list the same way.
    Listener l(watching({}));
    E131Packets::DataFields f;
    f.cid = cidOf(0x0a);
    for (std::uint16_t u : {2, 10, 3}) {
        f.universe = u;
        // Universe 3 arrives without an interface and so must be missing from the list below.
        l.rx.handleSACN(E131Packets::data(f, {}), u == 3 ? std::nullopt : en0, at(0));
    }
    l.rx.handleArtNet(ArtNetPackets::dmx(0, 0, {}), "10.0.0.7", -1, en1, at(0));
    // Universe 700 is not declared in watching(), but is listed all the same.
    l.rx.handleArtNet(ArtNetPackets::dmx(0, 700, {}), "10.0.0.7", -1, en1, at(0));
    EXPECT_EQ(l.rx.observedUniverses(), (std::vector<DMXReceiver::Observed>{{"artnet", 0, "en1"},
                                                                            {"artnet", 700, "en1"},
                                                                            {"sacn", 10, "en0"},
                                                                            {"sacn", 2, "en0"}}));
}

TEST(DMXReceiverFrames, CallbacksRunOutsideTheLockInStepOrderAndMayReadFrames) {
    DMXReceiver rx;
    rx.setConfig(watching({{"sacn/1", {1}}}));
    Lines seen;
    // Reads the frame from inside the callback, which could hang if the receiver still held its
    // lock while calling out. The text it records also fixes how far the frame had come at that
    // moment.
    const auto look = [&](const std::string& what) {
        const auto f = rx.frame("sacn", 1, "en0");
        seen.push_back(what + (f ? " frames=" + std::to_string(f->frames) + " ch1=" + std::to_string(f->levels[0])
                                 : " no frame"));
    };
    // Twenty characters are enough to tell the two kinds of event apart: one has a colon after the
    // universe, the other "on" and the interface.
    rx.onEvent = [&](const std::string&, const std::string& text, const std::string&) { look(text.substr(0, 20)); };
    rx.onBaseline = [&](const std::string&, int, int, int v, const std::string&) {
        look("baseline " + std::to_string(v));
    };
    rx.onChange = [&](const std::string&, int, int, int v, const std::string&) { look("change " + std::to_string(v)); };
    rx.handleSACN(sacn({.seq = 1, .level = 10}).bytes, en0, at(0));
    // A second source with another cid, whose level 20 replaces the 10 and so gives a change line.
    rx.handleSACN(sacn({.cid = 0x09, .name = "Z", .seq = 1, .level = 20}).bytes, en0, at(10));
    // Each callback sees the state as of its own step, not the final one. The first packet's
    // events find no frame and its baseline finds one; the second packet's events still see one
    // frame with level 10, and only its change sees two with level 20.
    EXPECT_EQ(seen, (Lines{
                        "sACN universe 1: sou no frame",
                        "sACN universe 1 on e no frame",
                        "baseline 10 frames=1 ch1=10",
                        "sACN universe 1: sou frames=1 ch1=10",
                        "sACN universe 1 on e frames=1 ch1=10",
                        "change 20 frames=2 ch1=20",
                    }));
}
