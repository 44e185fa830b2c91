// The MIDI layer's contract, on the in-memory backend the engine's tests use.
#include "platform/MidiMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using platform::MemoryMidiSystem;
using platform::MidiEndpointRef;
using platform::MidiEventList;
using platform::MidiNotice;
using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

namespace {

// What an input port heard: the words of each packet with the reference
// value of its connection.
struct Heard {
    // Held while packets are added or copied out, because add runs on whichever thread delivers.
    // The thread list is read directly, but only after the sending thread has been joined.
    std::mutex m;
    std::vector<std::pair<Words, std::uint64_t>> packets;
    std::vector<std::thread::id> threads;
    // Adds one entry per packet but one thread id per delivery, so the two lists need not be
    // equally long.
    void add(const MidiEventList& list, std::uint64_t ref) {
        std::lock_guard l(m);
        for (const auto& p : list) packets.emplace_back(p.words, ref);
        threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy, so the caller can compare it after the lock is released.
    std::vector<std::pair<Words, std::uint64_t>> get() {
        std::lock_guard l(m);
        return packets;
    }
};

// A memory MIDI system with one client and one input port, connected to nothing yet: a test adds
// its sources and connects those it wants heard. The callbacks hold their own shared pointers to
// the counter and the record. That matters at the end, because midi is declared first and so
// destroyed last, after the rig's own pointers have gone.
struct InputRig {
    MemoryMidiSystem midi;
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<std::atomic<int>> notices = std::make_shared<std::atomic<int>>(0);
    platform::MidiClientRef client = 0;
    platform::MidiPortRef in = 0;

    InputRig() {
        auto c = midi.createClient("Parlane", [n = notices](MidiNotice notice) {
            // Only setup changes are counted, so another kind of notice would not upset the exact
            // numbers the tests expect.
            if (notice == MidiNotice::setupChanged) ++*n;
        });
        client = c.value;
        auto p = midi.createInputPort(client, "in", [h = heard](const MidiEventList& l, std::uint64_t ref) {
            h->add(l, ref);
        });
        in = p.value;
    }
};

// Keeps the order of the references, so a comparison also checks the order of the listing. A
// reference without a name shows up as <gone> and does not shorten the list.
std::vector<std::string> names(MemoryMidiSystem& midi, const std::vector<MidiEndpointRef>& refs) {
    std::vector<std::string> out;
    for (auto r : refs) out.push_back(midi.displayName(r).value_or("<gone>"));
    return out;
}

} // namespace

TEST(MidiMemory, EndpointsAreListedByNameAndNeverReuseAReference) {
    InputRig rig;
    auto desk = rig.midi.addSource("Desk");
    auto synth = rig.midi.addDestination("Synth");
    // This second client asks for no notices, but what it creates is still announced to the rig's
    // client, which the count below relies on.
    auto out = rig.midi.createClient("Parlane.out", nullptr);
    auto own = rig.midi.createSource(out.value, "Parlane Out");
    ASSERT_TRUE(own.ok());

    // The program's own virtual source is a source like any other, so the
    // input can recognise and skip it by name.
    EXPECT_EQ(names(rig.midi, rig.midi.sources()), (std::vector<std::string>{"Desk", "Parlane Out"}));
    EXPECT_EQ(names(rig.midi, rig.midi.destinations()), (std::vector<std::string>{"Synth"}));
    EXPECT_EQ(*rig.notices, 3);  // two endpoints added, one virtual source made

    rig.midi.removeEndpoint(desk);
    EXPECT_EQ(*rig.notices, 4);
    EXPECT_FALSE(rig.midi.displayName(desk).has_value());
    // A device plugged in again under the same name is a new endpoint.
    auto again = rig.midi.addSource("Desk");
    // Compared with the removed source and also with the live destination and virtual source: a
    // reference is not shared between kinds of endpoint either.
    EXPECT_NE(again, desk);
    EXPECT_NE(again, synth);
    EXPECT_NE(again, own.value);
}

TEST(MidiMemory, ConnectedSourcesArriveAsUniversalPacketsWithTheirReference) {
    InputRig rig;
    auto desk = rig.midi.addSource("Desk");
    auto other = rig.midi.addSource("Other");
    // The 1001 is the caller's own number for this connection. It comes back with every packet
    // from the source, which is how a port with several sources tells them apart.
    ASSERT_TRUE(rig.midi.connectSource(rig.in, desk, 1001).ok());

    ASSERT_TRUE(rig.midi.injectBytes(desk, Bytes{0x99, 0x3C, 0x64}).ok());
    ASSERT_TRUE(rig.midi.injectBytes(other, Bytes{0x90, 0x01, 0x01}).ok());  // not connected: not heard
    // A SysEx longer than one packet arrives as SysEx7 packets, here cut
    // over two deliveries as a device's bytes may be.
    ASSERT_TRUE(rig.midi.injectBytes(desk, Bytes{0xF0, 0x7F, 0x01, 0x02, 0x01, 0x01, 0x31, 0x2E}).ok());
    // The first delivery has seven data bytes after F0: six make the start packet and 2E waits.
    // These two bytes add 35 and the end, giving an end packet with a count of two, 0x30322E35.
    // With the note that makes three packets.
    ASSERT_TRUE(rig.midi.injectBytes(desk, Bytes{0x35, 0xF7}).ok());

    auto got = rig.heard->get();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(Words{0x20993C64}, std::uint64_t{1001}));
    EXPECT_EQ(got[1].first, (Words{0x30167F01, 0x02010131}));
    EXPECT_EQ(got[2].first, (Words{0x30322E35, 0x00000000}));

    // Raw packets are passed on as they are.
    rig.midi.inject(desk, {{platform::monoNow(), {0x20B00740}}});
    EXPECT_EQ(rig.heard->get().back().first, (Words{0x20B00740}));

    ASSERT_TRUE(rig.midi.disconnectSource(rig.in, desk).ok());
    rig.midi.injectBytes(desk, Bytes{0x90, 0x01, 0x01});
    // Still the three packets from bytes and the one raw packet: the note sent after disconnecting
    // was not heard.
    EXPECT_EQ(rig.heard->get().size(), 4u);
    // Disconnecting twice is reported as a failure, not passed over.
    EXPECT_FALSE(rig.midi.disconnectSource(rig.in, desk).ok());
}

TEST(MidiMemory, ReceiveRunsOnTheSendersThreadAndStopsWithTheClient) {
    InputRig rig;
    auto desk = rig.midi.addSource("Desk");
    ASSERT_TRUE(rig.midi.connectSource(rig.in, desk, 7).ok());
    std::thread::id sender;
    std::thread t([&] {
        sender = std::this_thread::get_id();
        rig.midi.injectBytes(desk, Bytes{0x90, 0x3C, 0x64});
    });
    // The join comes before both ids are read; it makes the other thread's writes visible here and
    // ensures the delivery is over.
    t.join();
    ASSERT_EQ(rig.heard->threads.size(), 1u);
    EXPECT_EQ(rig.heard->threads[0], sender);

    // Adding the source has already raised a notice, so the count is compared with its value at
    // this point and not with 0.
    const int noticesBefore = *rig.notices;
    // Disposing of the client takes its port along: after this neither packets nor notices arrive,
    // and the old port reference can no longer be connected.
    rig.midi.disposeClient(rig.client);
    rig.midi.injectBytes(desk, Bytes{0x90, 0x3C, 0x64});
    rig.midi.addSource("Later");
    EXPECT_EQ(rig.heard->get().size(), 1u);
    EXPECT_EQ(*rig.notices, noticesBefore);
    EXPECT_FALSE(rig.midi.connectSource(rig.in, desk, 7).ok());
}

TEST(MidiMemory, RemovingASourceDropsItsConnection) {
    InputRig rig;
    auto desk = rig.midi.addSource("Desk");
    ASSERT_TRUE(rig.midi.connectSource(rig.in, desk, 1).ok());
    rig.midi.removeEndpoint(desk);
    EXPECT_TRUE(rig.midi.connectedSources(rig.in).empty());
    // The old reference stays dead, so a connection has to be made anew with the reference of the
    // endpoint that replaces it.
    EXPECT_FALSE(rig.midi.connectSource(rig.in, desk, 1).ok());
}

TEST(MidiMemory, SendsReachDestinationsAndTheVirtualSourceExactly) {
    InputRig rig;
    auto out = rig.midi.createClient("Parlane.out", nullptr);
    auto port = rig.midi.createOutputPort(out.value, "Parlane.outport");
    auto own = rig.midi.createSource(out.value, "Parlane Out");
    auto synth = rig.midi.addDestination("Synth");
    ASSERT_TRUE(port.ok() && own.ok());

    const Bytes go = {0xF0, 0x7F, 0x01, 0x02, 0x01, 0x01, 0x35, 0x00, 0xF7};
    EXPECT_TRUE(rig.midi.send(port.value, synth, go).ok());
    EXPECT_TRUE(rig.midi.send(port.value, synth, Bytes{0xC0, 0x00}).ok());
    // Each send is kept as one message with its bytes unchanged, F0 and F7 included, in the order
    // sent.
    EXPECT_EQ(rig.midi.sentTo(synth), (std::vector<Bytes>{go, {0xC0, 0x00}}));

    // Nobody listening to the virtual source is no failure; a listener gets
    // the message as packets.
    EXPECT_TRUE(rig.midi.sendFromSource(own.value, Bytes{0x90, 0x48, 0x7F}).ok());
    ASSERT_TRUE(rig.midi.connectSource(rig.in, own.value, 5).ok());
    EXPECT_TRUE(rig.midi.sendFromSource(own.value, Bytes{0x80, 0x48, 0x00}).ok());
    // Both messages are on record as sent, but the port below heard only the second: connecting
    // does not replay what went out earlier.
    EXPECT_EQ(rig.midi.sentFrom(own.value), (std::vector<Bytes>{{0x90, 0x48, 0x7F}, {0x80, 0x48, 0x00}}));
    EXPECT_EQ(rig.heard->get(), (std::vector<std::pair<Words, std::uint64_t>>{{{0x20804800}, 5}}));
}

TEST(MidiMemory, ASendThatCannotHappenSaysWhyAndSendsNothing) {
    MemoryMidiSystem midi;
    auto out = midi.createClient("Parlane.out", nullptr);
    auto port = midi.createOutputPort(out.value, "Parlane.outport");
    auto own = midi.createSource(out.value, "Parlane Out");
    auto synth = midi.addDestination("Synth");
    auto desk = midi.addSource("Desk");

    struct Case { const char* what; platform::MidiStatus status; const char* reason; };
    const Bytes note = {0x90, 0x48, 0x7F};
    // The sends run while this list is being built, in the order written, so all four are over
    // before the loop compares their reasons and before the destination is removed.
    const std::vector<Case> cases = {
        {"note 200 is not a data byte", midi.send(port.value, synth, Bytes{0x90, 0xC8, 0x7F}),
         "byte 2 (0xC8) is not a MIDI data byte (0-127)"},
        {"to a source", midi.send(port.value, desk, note), "the MIDI destination is no longer there"},
        {"through no port", midi.send(0, synth, note), "the MIDI output port is gone"},
        {"from a source not ours", midi.sendFromSource(desk, note), "the virtual MIDI source is gone"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.status.reason, c.reason) << c.what;

    midi.removeEndpoint(synth);
    EXPECT_EQ(midi.send(port.value, synth, note).reason, "the MIDI destination is no longer there");
    EXPECT_TRUE(midi.sentTo(synth).empty());

    // The refusal is set for the send step and also stops sending from a virtual source. The
    // source itself is valid here, so the reason can only come from the refusal.
    midi.refuse(MemoryMidiSystem::Step::send, "the device is busy");
    EXPECT_EQ(midi.sendFromSource(own.value, note).reason, "the device is busy");
    EXPECT_TRUE(midi.sentFrom(own.value).empty());
}

TEST(MidiMemory, EveryCreationStepCanFailWithItsReason) {
    MemoryMidiSystem midi;
    auto client = midi.createClient("Parlane.out", nullptr);
    ASSERT_TRUE(client.ok());
    // Set after the client exists, since the refused steps need a valid client: otherwise they
    // could fail for want of one and give a different reason.
    midi.refuse(MemoryMidiSystem::Step::source, "no room for a virtual source");
    midi.refuse(MemoryMidiSystem::Step::outputPort, "no room for a port");
    auto source = midi.createSource(client.value, "Parlane Out");
    EXPECT_EQ(source.status.reason, "no room for a virtual source");
    // A refused step is not the same as having no MIDI at all; a caller can tell the two apart by
    // this flag. The reference that comes with the failure is 0.
    EXPECT_FALSE(source.status.midiMissing);
    EXPECT_EQ(source.value, 0u);
    EXPECT_EQ(midi.createOutputPort(client.value, "Parlane.outport").status.reason, "no room for a port");
    EXPECT_TRUE(midi.sources().empty());
    // No refusal is set for input ports; this one fails because 999 is not a client.
    EXPECT_EQ(midi.createInputPort(999, "in", nullptr).status.reason, "the MIDI client is gone");
}

TEST(MidiMemory, WithoutMidiEverythingFailsWithOneReasonSaidOnce) {
    MemoryMidiSystem midi;
    midi.addSource("Desk");
    // The source was added while MIDI was still there, so the empty list further down shows that
    // going missing hides endpoints that already exist.
    midi.makeMissing("MIDI is off: no sequencer");
    auto client = midi.createClient("Parlane", nullptr);
    EXPECT_FALSE(client.ok());
    EXPECT_TRUE(client.status.midiMissing);
    EXPECT_EQ(client.status.reason, "MIDI is off: no sequencer");
    EXPECT_TRUE(midi.sources().empty());
    EXPECT_EQ(midi.missingReason(), "MIDI is off: no sequencer");
    // The output and the input both find out; only one of them says it.
    EXPECT_EQ(midi.missingNoticeOnce(), "MIDI is off: no sequencer");
    EXPECT_EQ(midi.missingNoticeOnce(), std::nullopt);
}

TEST(MidiMemory, TheSharedSystemIsWhatATestInstalled) {
    auto memory = std::make_shared<MemoryMidiSystem>();
    platform::MidiSystem::setShared(memory);
    EXPECT_EQ(platform::MidiSystem::shared(), memory);
    // The shared system is process-wide, so it is reset here; a test that runs later in the same
    // process would otherwise be handed this one's memory system.
    platform::MidiSystem::setShared(nullptr);
    EXPECT_NE(platform::MidiSystem::shared(), memory);
}
