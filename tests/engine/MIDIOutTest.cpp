// The MIDI output through the in-memory MIDI system: the exact bytes of
// every message kind and MSC command, sending by display name, values that
// do not fit refused rather than wrapped, and failures said plainly.
#include "engine/MIDIOut.h"
#include "platform/MidiMemory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace midi_out_test {

using platform::MemoryMidiSystem;
using platform::MidiEndpointRef;
using Bytes = std::vector<std::uint8_t>;
using Status = MIDIOut::Result::Status;

namespace {

const std::optional<std::string> virtualSource;  // no name: out of our own source

// Our virtual source, found as other programs find it: by its name.
MidiEndpointRef sourceNamed(MemoryMidiSystem& midi, const std::string& name) {
    // Names are compared exactly, and the first match wins if several sources share one.
    for (const auto s : midi.sources())
        if (midi.displayName(s) == name) return s;
    // Stands for no such source; the tests compare against 0 to tell whether the source exists.
    return 0;
}

// The in-memory system with sends that fail on cue: the n-th call of send()
// (counted from 0) is refused, so one destination of two, or the note-off
// of a note, can be made to fail alone.
class FlakySends final : public platform::MidiSystem {
public:
    explicit FlakySends(std::shared_ptr<MemoryMidiSystem> inner) : inner_(std::move(inner)) {}
    // Indexes of send() calls over the whole life of the object. The counter is not reset when
    // this list is replaced, so a later step must reckon with all the calls made before it.
    std::vector<int> failing;

    std::optional<std::string> missingReason() override { return inner_->missingReason(); }
    platform::MidiResult<platform::MidiClientRef> createClient(const std::string& n, NotifyFn f) override {
        return inner_->createClient(n, std::move(f));
    }
    platform::MidiResult<platform::MidiPortRef> createInputPort(platform::MidiClientRef c, const std::string& n,
                                                                ReceiveFn f) override {
        return inner_->createInputPort(c, n, std::move(f));
    }
    platform::MidiResult<platform::MidiPortRef> createOutputPort(platform::MidiClientRef c,
                                                                 const std::string& n) override {
        return inner_->createOutputPort(c, n);
    }
    platform::MidiResult<MidiEndpointRef> createSource(platform::MidiClientRef c, const std::string& n) override {
        return inner_->createSource(c, n);
    }
    void disposeClient(platform::MidiClientRef c) override { inner_->disposeClient(c); }
    std::vector<MidiEndpointRef> sources() override { return inner_->sources(); }
    std::vector<MidiEndpointRef> destinations() override { return inner_->destinations(); }
    std::optional<std::string> displayName(MidiEndpointRef e) override { return inner_->displayName(e); }
    platform::MidiStatus connectSource(platform::MidiPortRef p, MidiEndpointRef s, std::uint64_t r) override {
        return inner_->connectSource(p, s, r);
    }
    platform::MidiStatus disconnectSource(platform::MidiPortRef p, MidiEndpointRef s) override {
        return inner_->disconnectSource(p, s);
    }
    platform::MidiStatus send(platform::MidiPortRef p, MidiEndpointRef d, std::span<const std::uint8_t> b) override {
        // Refused calls use up a number as well, so the indexes follow the attempts and not the
        // deliveries.
        const int n = calls_++;
        for (const int f : failing)
            if (f == n) return platform::MidiStatus::failed("the cable is out");
        return inner_->send(p, d, b);
    }
    // Not counted and not refused here, so messages out of the virtual source do not shift the
    // indexes in failing.
    platform::MidiStatus sendFromSource(MidiEndpointRef s, std::span<const std::uint8_t> b) override {
        return inner_->sendFromSource(s, b);
    }

private:
    // Shared with the test, which reads from it what really got through.
    std::shared_ptr<MemoryMidiSystem> inner_;
    int calls_ = 0;
};

// GoogleTest builds a new fixture for each test, so every test starts with an empty MIDI system
// and no record of earlier sends.
struct MIDIOutTest : ::testing::Test {
    std::shared_ptr<MemoryMidiSystem> midi = std::make_shared<MemoryMidiSystem>();
};

} // namespace

TEST_F(MIDIOutTest, EveryMessageKindGoesOutOfTheVirtualSourceByteForByte) {
    MIDIOut out("Show Out", midi);
    EXPECT_EQ(out.setupFault(), std::nullopt);
    const MidiEndpointRef source = sourceNamed(*midi, "Show Out");
    ASSERT_NE(source, 0u);

    struct Case {
        const char* what;
        std::function<MIDIOut::Result(MIDIOut&)> send;
        std::vector<Bytes> wire;
    };
    // Channels 1 to 16 become 0 to 15 in the low half of the status byte, so a note-on on channel
    // 16 starts with 9F. An MSC message is F0 7F, the device ID, 02, the command format, the
    // command, its data and F7. Cue and list travel as ASCII, each closed by 00: cue 1.5 in list 3
    // is '1' '.' '5' 00 '3' 00.
    const Case cases[] = {
        {"note-on ch 1", [](MIDIOut& o) { return o.sendNoteOn(60, 100, 1, virtualSource); }, {{0x90, 0x3C, 0x64}}},
        {"note-on ch 16", [](MIDIOut& o) { return o.sendNoteOn(127, 127, 16, virtualSource); }, {{0x9F, 0x7F, 0x7F}}},
        {"note-off ch 10", [](MIDIOut& o) { return o.sendNoteOff(60, 10, virtualSource); }, {{0x89, 0x3C, 0x00}}},
        {"note: on, then its off", [](MIDIOut& o) { return o.sendNote(0, 1, 2, virtualSource); },
         {{0x91, 0x00, 0x01}, {0x81, 0x00, 0x00}}},
        {"controller", [](MIDIOut& o) { return o.sendCC(7, 127, 16, virtualSource); }, {{0xBF, 0x07, 0x7F}}},
        {"program 0 ch 1", [](MIDIOut& o) { return o.sendPC(0, 1, virtualSource); }, {{0xC0, 0x00}}},
        {"program 0 ch 16", [](MIDIOut& o) { return o.sendPC(0, 16, virtualSource); }, {{0xCF, 0x00}}},
        {"program 127", [](MIDIOut& o) { return o.sendPC(127, 5, virtualSource); }, {{0xC4, 0x7F}}},
        {"key pressure", [](MIDIOut& o) { return o.sendAT(60, 64, 3, virtualSource); }, {{0xA2, 0x3C, 0x40}}},
        {"MSC GO", [](MIDIOut& o) { return o.sendMSCGo("12", std::nullopt, 1, 1, virtualSource); },
         {{0xF0, 0x7F, 0x01, 0x02, 0x01, 0x01, '1', '2', 0x00, 0xF7}}},
        {"MSC GO in a list", [](MIDIOut& o) { return o.sendMSCGo("1.5", std::string("3"), 0x70, 0x10, virtualSource); },
         {{0xF0, 0x7F, 0x70, 0x02, 0x10, 0x01, '1', '.', '5', 0x00, '3', 0x00, 0xF7}}},
        {"STOP", [](MIDIOut& o) { return o.sendMSCCommand("STOP", 1, 1, virtualSource); },
         {{0xF0, 0x7F, 0x01, 0x02, 0x01, 0x02, 0xF7}}},
        {"RESUME", [](MIDIOut& o) { return o.sendMSCCommand("RESUME", 2, 1, virtualSource); },
         {{0xF0, 0x7F, 0x02, 0x02, 0x01, 0x03, 0xF7}}},
        {"ALL_OFF", [](MIDIOut& o) { return o.sendMSCCommand("ALL_OFF", 1, 0x7F, virtualSource); },
         {{0xF0, 0x7F, 0x01, 0x02, 0x7F, 0x08, 0xF7}}},
        {"RESTORE", [](MIDIOut& o) { return o.sendMSCCommand("RESTORE", 0, 1, virtualSource); },
         {{0xF0, 0x7F, 0x00, 0x02, 0x01, 0x09, 0xF7}}},
        {"RESET", [](MIDIOut& o) { return o.sendMSCCommand("RESET", 127, 1, virtualSource); },
         {{0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x0A, 0xF7}}},
        {"GO_OFF", [](MIDIOut& o) { return o.sendMSCCommand("GO_OFF", 1, 2, virtualSource); },
         {{0xF0, 0x7F, 0x01, 0x02, 0x02, 0x0B, 0xF7}}},
        {"FIRE", [](MIDIOut& o) { return o.sendMSCFire(5, 127, 127, virtualSource); },
         {{0xF0, 0x7F, 0x7F, 0x02, 0x7F, 0x07, 0x05, 0xF7}}},
        {"raw bytes", [](MIDIOut& o) { return o.emit(Bytes{0xE0, 0x00, 0x40}, std::string()); }, {{0xE0, 0x00, 0x40}}},
    };
    // sentFrom gives the full history of the source, so this remembers how much of it the earlier
    // cases account for, and each case is compared with what came after.
    std::size_t seen = 0;
    for (const auto& c : cases) {
        const auto r = c.send(out);
        EXPECT_TRUE(r.ok()) << c.what << ": " << r.reason;
        const auto all = midi->sentFrom(source);
        // Guards the iterator arithmetic below: a history shorter than before would put the start
        // beyond the end.
        ASSERT_GE(all.size(), seen) << c.what;
        const std::vector<Bytes> got(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        EXPECT_EQ(got, c.wire) << c.what;
        seen = all.size();
    }
}

// Every case must fail, and the source must have sent nothing at the end. That also covers the
// note with velocity 128, where neither the note-on nor its note-off may go out.
TEST_F(MIDIOutTest, ValuesThatDoNotFitAreRefusedNotWrapped) {
    MIDIOut out("Parlane Out", midi);
    const MidiEndpointRef source = sourceNamed(*midi, "Parlane Out");
    struct Case {
        const char* what;
        std::function<MIDIOut::Result(MIDIOut&)> send;
        std::string reason;
    };
    // The number beyond 32 bits is 4294967296 + 60: cut to 32 bits it would become 60, a valid
    // note, so the range has to be checked on the full value. GO is not accepted by
    // sendMSCCommand, having a sender of its own. That case names a destination that does not
    // exist and still fails as an unknown command, so the command is checked before the target is
    // looked up.
    const Case cases[] = {
        {"note 200", [](MIDIOut& o) { return o.sendNoteOn(200, 100, 1, virtualSource); },
         "not sent — MIDI note 200 is outside 0–127"},
        {"velocity 128", [](MIDIOut& o) { return o.sendNote(60, 128, 1, virtualSource); },
         "not sent — MIDI velocity 128 is outside 0–127"},
        {"channel 17", [](MIDIOut& o) { return o.sendNoteOn(60, 100, 17, virtualSource); },
         "not sent — MIDI channel 17 is outside 1–16"},
        {"channel 0", [](MIDIOut& o) { return o.sendPC(0, 0, virtualSource); },
         "not sent — MIDI channel 0 is outside 1–16"},
        {"note-off note -1", [](MIDIOut& o) { return o.sendNoteOff(-1, 1, virtualSource); },
         "not sent — MIDI note -1 is outside 0–127"},
        {"controller 128", [](MIDIOut& o) { return o.sendCC(128, 0, 1, virtualSource); },
         "not sent — MIDI controller 128 is outside 0–127"},
        {"controller value 255", [](MIDIOut& o) { return o.sendCC(7, 255, 1, virtualSource); },
         "not sent — MIDI controller value 255 is outside 0–127"},
        {"program -1 (0 on an alias counting from 1)", [](MIDIOut& o) { return o.sendPC(-1, 1, virtualSource); },
         "not sent — MIDI program -1 is outside 0–127"},
        {"pressure 300", [](MIDIOut& o) { return o.sendAT(60, 300, 1, virtualSource); },
         "not sent — MIDI pressure 300 is outside 0–127"},
        {"a number beyond 32 bits", [](MIDIOut& o) { return o.sendNoteOn(4294967296LL + 60, 1, 1, virtualSource); },
         "not sent — MIDI note 4294967356 is outside 0–127"},
        {"macro 200", [](MIDIOut& o) { return o.sendMSCFire(200, 1, 1, virtualSource); },
         "not sent — MSC macro 200 is outside 0–127"},
        {"device ID 128", [](MIDIOut& o) { return o.sendMSCCommand("STOP", 128, 1, virtualSource); },
         "not sent — MSC device ID 128 is outside 0–127"},
        {"format -1", [](MIDIOut& o) { return o.sendMSCGo("1", std::nullopt, 1, -1, virtualSource); },
         "not sent — MSC command format -1 is outside 0–127"},
        {"cue with a letter", [](MIDIOut& o) { return o.sendMSCGo("12A", std::nullopt, 1, 1, virtualSource); },
         "not sent — MSC cue '12A' must be digits and dots"},
        {"command in lower case", [](MIDIOut& o) { return o.sendMSCCommand("stop", 1, 1, virtualSource); },
         "unknown MSC command"},
        {"command name to a named target", [](MIDIOut& o) { return o.sendMSCCommand("GO", 1, 1, std::string("Desk")); },
         "unknown MSC command"},
        {"bytes that are no MIDI message", [](MIDIOut& o) { return o.emit(Bytes{0x3C, 0x40}, virtualSource); },
         ""},  // the MIDI system's own reason
        {"an empty message", [](MIDIOut& o) { return o.emit(Bytes{}, virtualSource); },
         "not sent — an empty MIDI message"},
        {"a message too long for one packet", [](MIDIOut& o) {
             // Framed as a proper SysEx with plain data bytes between F0 and F7, so the length is
             // the only thing wrong with it.
             Bytes b(300, 0x01);
             b.front() = 0xF0;
             b.back() = 0xF7;
             return o.emit(b, virtualSource);
         },
         "not sent — a MIDI message of 300 bytes is too long (256 at most)"},
    };
    for (const auto& c : cases) {
        const auto r = c.send(out);
        EXPECT_EQ(r.status, Status::failed) << c.what;
        // A case that gives no reason of its own takes whatever text the MIDI system supplies, as
        // long as there is some.
        if (c.reason.empty())
            EXPECT_FALSE(r.reason.empty()) << c.what;
        else
            EXPECT_EQ(r.reason, c.reason) << c.what;
    }
    EXPECT_TRUE(midi->sentFrom(source).empty());
}

// Two destinations share one name and a third differs from it only in case. A send by name goes to
// both of the first, not to the third, and not out of the virtual source either.
TEST_F(MIDIOutTest, SendingByNameReachesEveryDestinationOfThatExactName) {
    const MidiEndpointRef deskA = midi->addDestination("Desk");
    const MidiEndpointRef other = midi->addDestination("Other");
    const MidiEndpointRef lower = midi->addDestination("desk");
    const MidiEndpointRef deskB = midi->addDestination("Desk");
    MIDIOut out("Parlane Out", midi);
    const MidiEndpointRef source = sourceNamed(*midi, "Parlane Out");

    EXPECT_TRUE(out.sendCC(1, 2, 3, std::string("Desk")).ok());
    EXPECT_TRUE(out.sendNote(60, 90, 1, std::string("Desk")).ok());
    // Channel 3 gives B2 and velocity 90 is 5A. sendNote adds two messages, the note-on and then
    // its note-off, so two calls leave three messages at each Desk.
    const std::vector<Bytes> want{{0xB2, 0x01, 0x02}, {0x90, 0x3C, 0x5A}, {0x80, 0x3C, 0x00}};
    EXPECT_EQ(midi->sentTo(deskA), want);
    EXPECT_EQ(midi->sentTo(deskB), want);
    EXPECT_TRUE(midi->sentTo(lower).empty());
    EXPECT_TRUE(midi->sentTo(other).empty());
    EXPECT_TRUE(midi->sentFrom(source).empty());

    // A device plugged in later is found by the next message naming it.
    auto r = out.sendPC(4, 1, std::string("Late"));
    // A name that matches nothing has its own status, apart from failed, so a caller can tell an
    // absent device from a refused send.
    EXPECT_EQ(r.status, Status::noDestination);
    EXPECT_EQ(r.reason, "no MIDI destination named 'Late'");
    const MidiEndpointRef late = midi->addDestination("Late");
    EXPECT_TRUE(out.sendPC(4, 1, std::string("Late")).ok());
    EXPECT_EQ(midi->sentTo(late), (std::vector<Bytes>{{0xC0, 0x04}}));

    // And one unplugged is no longer reached.
    midi->removeEndpoint(deskA);
    midi->removeEndpoint(deskB);
    // The name was reached earlier in this test, so the result shows that destinations are looked
    // up again for each message and not remembered.
    EXPECT_EQ(out.sendMSCFire(1, 1, 1, std::string("Desk")).status, Status::noDestination);
}

TEST_F(MIDIOutTest, AComputerWithoutDestinationsFindsNoTarget) {
    MIDIOut out("Parlane Out", midi);
    // Nothing was added to this system as a destination, so the lookup by name comes back empty.
    const auto r = out.sendMSCGo("5", std::nullopt, 1, 1, std::string("Desk"));
    EXPECT_EQ(r.status, Status::noDestination);
    // Sending out of the virtual source needs no listener.
    EXPECT_TRUE(out.sendMSCGo("5", std::nullopt, 1, 1, virtualSource).ok());
}

TEST_F(MIDIOutTest, NoMIDIOnThisComputerIsSaidOnceAndEverySendSaysWhy) {
    // Must come before the outputs are built, because they find out about MIDI, and report it,
    // while they are being set up.
    midi->makeMissing("MIDI is off: this computer has no ALSA sequencer");
    MIDIOut first("Parlane Out", midi);
    EXPECT_EQ(first.setupFault(), "MIDI is off: this computer has no ALSA sequencer");
    MIDIOut second("Parlane Out", midi);
    // The second output has nothing to report because the first already said it, not because it
    // works. An empty setupFault therefore does not prove that sending is possible.
    EXPECT_EQ(second.setupFault(), std::nullopt);

    // Both ways of sending fail with the same reason. The named target does not exist either, but
    // the absence of MIDI is reported ahead of that.
    for (const auto& target : {std::optional<std::string>(), std::optional<std::string>("Desk")}) {
        const auto r = first.sendNoteOn(60, 1, 1, target);
        EXPECT_EQ(r.status, Status::failed);
        EXPECT_EQ(r.reason, "not sent — MIDI is off: this computer has no ALSA sequencer");
    }
}

// The virtual source and the output port are separate parts: the one serves sends without a name,
// the other sends by name. Each block refuses one part and shows that the other way still works,
// except for the client, on which both rest.
TEST_F(MIDIOutTest, APartThatCouldNotBeMadeIsReportedAndOnlyItsSendsFail) {
    const MidiEndpointRef desk = midi->addDestination("Desk");
    {
        midi->refuse(MemoryMidiSystem::Step::source, "no room for another port");
        MIDIOut out("Parlane Out", midi);
        EXPECT_EQ(out.setupFault(),
                  "MIDI output: the virtual MIDI source 'Parlane Out' could not be made: no room for another port");
        const auto r = out.sendPC(1, 1, virtualSource);
        EXPECT_EQ(r.status, Status::failed);
        // The send gives the same explanation as the setup fault, with "not sent" in place of the
        // "MIDI output:" prefix.
        EXPECT_EQ(r.reason, "not sent — the virtual MIDI source 'Parlane Out' could not be made: no room for another port");
        EXPECT_TRUE(out.sendPC(1, 1, std::string("Desk")).ok());
        EXPECT_EQ(midi->sentTo(desk), (std::vector<Bytes>{{0xC0, 0x01}}));
    }
    // A new system drops the refusal and the record of the block before. Endpoints belong to the
    // system that made them, hence a second Desk here.
    midi = std::make_shared<MemoryMidiSystem>();
    const MidiEndpointRef desk2 = midi->addDestination("Desk");
    {
        midi->refuse(MemoryMidiSystem::Step::outputPort, "ports exhausted");
        MIDIOut out("Parlane Out", midi);
        // An assertion rather than an expectation, because the next line dereferences the
        // optional.
        ASSERT_TRUE(out.setupFault());
        EXPECT_NE(out.setupFault()->find("ports exhausted"), std::string::npos);
        EXPECT_TRUE(out.sendPC(1, 1, virtualSource).ok());
        const auto r = out.sendPC(1, 1, std::string("Desk"));
        EXPECT_EQ(r.status, Status::failed);
        EXPECT_EQ(r.reason, "not sent — the MIDI output port could not be made: ports exhausted");
        // The message that went out of the virtual source must not turn up at the destination.
        EXPECT_TRUE(midi->sentTo(desk2).empty());
    }
    midi = std::make_shared<MemoryMidiSystem>();
    {
        midi->refuse(MemoryMidiSystem::Step::client, "sequencer busy");
        MIDIOut out("Parlane Out", midi);
        // Without a client neither part can be made, so the fault speaks of the whole output being
        // off. A send then passes on just the system's own words.
        EXPECT_EQ(out.setupFault(), "MIDI output is off — the MIDI client could not be made: sequencer busy");
        EXPECT_EQ(out.sendCC(1, 1, 1, virtualSource).reason, "not sent — sequencer busy");
    }
}

TEST_F(MIDIOutTest, ASendTheMIDISystemRefusesSaysWhy) {
    const MidiEndpointRef desk = midi->addDestination("Desk");
    MIDIOut out("Parlane Out", midi);
    // Set after the output is built, so setup succeeds and only the sends are refused. It covers
    // both routes, by name and out of the virtual source.
    midi->refuse(MemoryMidiSystem::Step::send, "the device is busy");
    auto r = out.sendNote(60, 100, 1, std::string("Desk"));
    EXPECT_EQ(r.status, Status::failed);
    // The reason names where the message was headed: the destination here, the own source in the
    // next case. A refused note-on is reported as itself, without a word about its note-off.
    EXPECT_EQ(r.reason, "not sent to 'Desk' — the device is busy");
    r = out.sendCC(1, 1, 1, virtualSource);
    EXPECT_EQ(r.status, Status::failed);
    EXPECT_EQ(r.reason, "not sent out of 'Parlane Out' — the device is busy");
    EXPECT_TRUE(midi->sentTo(desk).empty());
}

TEST_F(MIDIOutTest, TheVirtualSourceGoesAwayWithTheOutput) {
    {
        MIDIOut out("Parlane Out", midi);
        // Shows that the source existed while the output lived, so the 0 after the block is the
        // work of the destructor.
        EXPECT_NE(sourceNamed(*midi, "Parlane Out"), 0u);
    }
    EXPECT_EQ(sourceNamed(*midi, "Parlane Out"), 0u);
}

TEST_F(MIDIOutTest, PartialDeliveryIsAFaultAndANoteOnIsNeverLeftWithoutItsOff) {
    const MidiEndpointRef deskA = midi->addDestination("Desk");
    const MidiEndpointRef deskB = midi->addDestination("Desk");
    auto flaky = std::make_shared<FlakySends>(midi);
    // The output talks to the wrapper while the destinations live in the system inside it, so the
    // test can fail a send and still read the deliveries from midi.
    MIDIOut out("Parlane Out", flaky);

    // The note-on reaches the first Desk but not the second; both still get
    // the note-off.
    flaky->failing = {1};
    auto r = out.sendNote(60, 100, 1, std::string("Desk"));
    EXPECT_EQ(r.status, Status::failed);
    // The result describes the note-on, even though the note-off that followed reached both.
    EXPECT_EQ(r.reason, "reached 1 of 2 MIDI destinations named 'Desk' — the cable is out");
    EXPECT_EQ(midi->sentTo(deskA), (std::vector<Bytes>{{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}}));
    EXPECT_EQ(midi->sentTo(deskB), (std::vector<Bytes>{{0x80, 0x3C, 0x00}}));

    // The note-on goes everywhere, the note-off nowhere: said, since the
    // note is now hanging.
    flaky->failing = {6, 7};
    r = out.sendNote(61, 100, 1, std::string("Desk"));
    EXPECT_EQ(r.status, Status::failed);
    // The inner reason is the note-off's own. With none of the two destinations reached it says
    // "not sent to", where a partial delivery says how many were reached.
    EXPECT_EQ(r.reason, "the note-on was sent but its note-off was not — not sent to 'Desk' — the cable is out");
}

}  // namespace midi_out_test
