// The action runner with the in-memory MIDI system and fake device clients:
// the rows of a list in order, lists interleaving only at their waits, the
// gate halting a list (also in the middle of a wait), lists by hand and
// tests sending while DISABLED, the completion called once on every path,
// and the result text of every kind of step.
#include "FakeDevices.h"
#include "engine/EngineApp.h"
#include "engine/MSCCodec.h"
#include "platform/MidiMemory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <regex>
#include <semaphore>

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// What a completion received, shared so that a late call cannot outlive it.
struct Finished {
    // Raised only after log is written, so a test that has seen calls above zero can read log
    // without a lock. A second completion would overwrite log, which is why run() also checks the
    // count.
    std::atomic<int> calls{0};
    std::vector<std::string> log;
};

// Members are built in the order declared: the temporary home stands before standardPath() is
// asked, and midi exists before deskPort is added to it. The app begins DISABLED, so a test whose
// list is neither by hand nor a test run has to enable it first.
struct Runner : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};
    std::shared_ptr<platform::MemoryMidiSystem> midi = std::make_shared<platform::MemoryMidiSystem>();
    platform::MidiEndpointRef deskPort = midi->addDestination("Desk Port");

    // Each alias stands for one way a MIDI step can go. Desk, Zero and Own are wired to the port
    // that exists, Desk counting programs from 1 and Own carrying its own MSC address. Off is
    // wired with sending turned off, Unwired has no binding at all, and Gone is bound to a port
    // that was never added.
    void SetUp() override {
        app.midiOut = std::make_shared<MIDIOut>("Parlane Out", midi);
        app.doc.settings.midiAliases = {MIDIAlias{.name = "Desk", .pcBase1 = true},
                                        MIDIAlias{.name = "Zero"},
                                        MIDIAlias{.name = "Off"},
                                        MIDIAlias{.name = "Unwired"},
                                        MIDIAlias{.name = "Gone"},
                                        MIDIAlias{.name = "Own", .mscTxDeviceID = 5, .mscTxFormat = 0}};
        const MIDIBinding wired{.outPort = "Desk Port", .tx = true};
        app.machine.midiBindings = {{"Desk", wired},
                                    {"Zero", wired},
                                    {"Own", wired},
                                    {"Off", MIDIBinding{.outPort = "Desk Port", .tx = false}},
                                    {"Gone", MIDIBinding{.outPort = "Gone Port", .tx = true}}};
    }

    // Returns while the list may still be running, for tests that change something in the middle
    // of it. The completion holds its own reference to the result, so the caller may drop the
    // returned pointer early.
    std::shared_ptr<Finished> start(std::vector<Action> actions, const std::string& context, bool byHand,
                                    bool test = false) {
        auto done = std::make_shared<Finished>();
        app.execute(
            std::move(actions), context, byHand,
            [done](const std::vector<std::string>& log) {
                done->log = log;
                ++done->calls;
            },
            test);
        return done;
    }

    // Runs a list to its end and gives its log; the completion must come
    // exactly once.
    std::vector<std::string> run(std::vector<Action> actions, const std::string& context, bool byHand,
                                 bool test = false) {
        auto done = start(std::move(actions), context, byHand, test);
        EXPECT_TRUE(testsupport::waitUntil([&] { return done->calls > 0; }));
        // The wait above ends at the first completion; this pause gives a wrong second one time to
        // arrive before the count is checked.
        settle();
        EXPECT_EQ(done->calls, 1);
        return done->log;
    }

    // The empty block waits its turn behind the work already queued. The condition after it is
    // never true, so that wait always spends its full 30 ms. A step due later than that is not
    // covered: after settle() a longer Wait is still pending.
    void settle() {
        app.actionQueue->sync([] {});
        testsupport::waitUntil([] { return false; }, 30ms);
    }

    // "PROTO message" of every row from one source, in order.
    std::vector<std::string> rowsOf(const std::string& source) const {
        std::vector<std::string> out;
        for (const auto& r : app.rows)
            if (r.source == source) out.push_back(r.proto + " " + r.message);
        return out;
    }

    // What left by the app's own virtual port, found by the name SetUp gave the MIDIOut. Steps
    // that name no device go out here and not to Desk Port. Empty when no source has that name.
    std::vector<Bytes> virtualSent() const {
        for (auto s : midi->sources())
            if (midi->displayName(s) == "Parlane Out") return midi->sentFrom(s);
        return {};
    }
};

// Builds the rows expected from a completion's log: a log line "x" with false becomes "FAULT x".
// There must be a flag for every line, since at() throws when sent is the shorter one.
std::vector<std::string> withProto(const std::vector<std::string>& log, const std::vector<bool>& sent) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < log.size(); ++i) out.push_back((sent.at(i) ? "SEND " : "FAULT ") + log[i]);
    return out;
}

} // namespace

TEST_F(Runner, StepsAndWaitsGiveOneRowEachInOrderAndTheBeaconHearsTheSends) {
    app.setEnabled(true);
    // The zero wait is in the list because even it must give a row and let the step after it run.
    const auto log = run({action::MidiNoteOn{.note = 60, .velocity = 100, .channel = 1, .device = "Zero"},
                          action::Wait{20},
                          action::MidiCCOut{.cc = 7, .value = 100, .channel = 2, .device = "Zero"},
                          action::Wait{0},
                          action::LogMessage{"end"}},
                         "Intro", false);
    const std::vector<std::string> expected = {
        "note-on 60 vel 100 ch 1 → Zero → ok", "wait 20 ms → waiting", "cc 7 = 100 ch 2 → Zero → ok",
        "wait 0 ms → waiting", "log “end” → done"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(rowsOf("Intro"), withProto(expected, {true, true, true, true, true}));
    // Channels count from 1 in the actions and from 0 in the status byte, so the controller on
    // channel 2 goes out as 0xB0 + 1 = 0xB1. The waits put nothing on the wire.
    EXPECT_EQ(midi->sentTo(deskPort), (std::vector<Bytes>{{0x90, 60, 100}, {0xB1, 7, 100}}));
    // A log step counts as the last output too, although it sends nothing to a device.
    EXPECT_EQ(app.beacon.fields().lastOut, "log “end” → done");
    for (const auto& r : app.rows) EXPECT_TRUE(r.triggered.empty());

    // An empty list: no row, and the completion gets an empty log.
    EXPECT_TRUE(run({}, "Nothing", false).empty());
    EXPECT_TRUE(rowsOf("Nothing").empty());
}

// A runs up to its 60 ms wait before B's first step, since B was started second and nothing splits
// the steps between waits. B then waits only 5 ms, so b3 comes before a3. The gap between the two
// waits is what makes the end of the order predictable; bringing them close together would make
// the test depend on timing.
TEST_F(Runner, ListsFiredTogetherInterleaveOnlyAtTheirWaits) {
    app.setEnabled(true);
    auto a = start({action::LogMessage{"a1"}, action::LogMessage{"a2"}, action::Wait{60}, action::LogMessage{"a3"}},
                   "A", false);
    auto b = start({action::LogMessage{"b1"}, action::LogMessage{"b2"}, action::Wait{5}, action::LogMessage{"b3"}},
                   "B", false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return a->calls == 1 && b->calls == 1; }));
    settle();
    std::vector<std::string> order;
    // Rows from other sources are left out, so only the order between the two lists is compared.
    for (const auto& r : app.rows)
        if (r.source == "A" || r.source == "B") order.push_back(r.source + ": " + r.message);
    EXPECT_EQ(order, (std::vector<std::string>{
                         "A: log “a1” → done", "A: log “a2” → done", "A: wait 60 ms → waiting",
                         "B: log “b1” → done", "B: log “b2” → done", "B: wait 5 ms → waiting",
                         "B: log “b3” → done", "A: log “a3” → done"}));
}

TEST_F(Runner, DisablingHaltsAListBeforeItsFirstStepOrInItsWait) {
    app.setEnabled(true);
    // Disabled after execute but before the first step runs: halted, nothing sent.
    std::binary_semaphore hold(0);
    // Parks the action queue, so the list started next cannot take its first step until the
    // release. The block uses hold by reference, so nothing that can leave the test early, such as
    // an ASSERT, may come between this line and the release.
    app.actionQueue->async([&] { hold.acquire(); });
    auto early = start({action::MidiNoteOn{.note = 1, .velocity = 1, .channel = 1, .device = "Zero"}}, "Early", false);
    // Has to come before the release: the first step then finds the app already disabled, though
    // it was enabled when the list was handed over.
    app.setEnabled(false);
    hold.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return early->calls > 0; }));
    EXPECT_EQ(early->log, (std::vector<std::string>{"halted — DISABLED mid-sequence"}));

    // Disabled during a wait: the wait's row, then the halt; the step after
    // the wait is not sent.
    app.setEnabled(true);
    auto mid = start({action::MidiNoteOn{.note = 60, .velocity = 9, .channel = 1, .device = "Zero"},
                      action::Wait{500},
                      action::MidiNoteOn{.note = 61, .velocity = 9, .channel = 1, .device = "Zero"}},
                     "Mid", false);
    // Two rows mean that the note has gone out and the wait has been entered. The 500 ms leave
    // room to disable the app before the second note is due.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowsOf("Mid").size() == 2; }));
    app.disableCmd();
    ASSERT_TRUE(testsupport::waitUntil([&] { return mid->calls > 0; }));
    settle();
    EXPECT_EQ(rowsOf("Mid"), (std::vector<std::string>{"SEND note-on 60 vel 9 ch 1 → Zero → ok",
                                                       "SEND wait 500 ms → waiting",
                                                       "FAULT halted — DISABLED mid-sequence"}));
    EXPECT_EQ(rowsOf("Early"), (std::vector<std::string>{"FAULT halted — DISABLED mid-sequence"}));
    // One message for the whole test: neither note 1 of the early list nor note 61 after the wait
    // got out.
    EXPECT_EQ(midi->sentTo(deskPort), (std::vector<Bytes>{{0x90, 60, 9}}));
    // Neither the wait nor the halt is a sent message for the beacon.
    EXPECT_EQ(app.beacon.fields().lastOut, "note-on 60 vel 9 ch 1 → Zero → ok");
    // Checked after settle(), so that a halt which also let the list run to its end would show up
    // as a second call.
    EXPECT_EQ(early->calls, 1);
    EXPECT_EQ(mid->calls, 1);
}

TEST_F(Runner, ByHandAndTestListsSendWhileDisabledButSetNoDMX) {
    app.doc.settings.dmxAliases = {DMXAlias{.name = "House"}};
    // Without a show ID the MSC step would be refused for that reason, as Zero has none of its
    // own, and the test would say nothing about the gate.
    app.doc.settings.mscOutDeviceID = 1;
    // One step of each kind that matters here: MIDI and MSC go out while DISABLED, a wait runs as
    // usual, and only the DMX step is turned down, with its reason in the log and a FAULT row.
    const std::vector<Action> list = {action::MidiNoteOn{.note = 60, .velocity = 100, .channel = 1, .device = "Zero"},
                                      action::Wait{10},
                                      action::MscGo{.cue = "5", .device = "Zero"},
                                      action::DmxSet{.slot = "House", .channel = 1, .value = 255}};
    // The whole test rests on this starting state; nothing below enables the app.
    ASSERT_FALSE(app.enabled);
    const std::vector<std::string> expected = {
        "note-on 60 vel 100 ch 1 → Zero → ok", "wait 10 ms → waiting", "msc GO 5 → Zero → ok",
        "DMX House ch1 = 100% (255) → DMX output is released while the show is DISABLED — nothing sent"};
    EXPECT_EQ(run(list, "Recall 1", true), expected);
    EXPECT_EQ(rowsOf("Recall 1"), withProto(expected, {true, true, true, false}));
    // A test run is told by its flag, not by its name.
    EXPECT_EQ(run(list, "Intro [test]", false, true), expected);
    // The context ends in the same mark as the run above but the flag is not set, so the list
    // halts before its first step and the log holds the halt alone.
    EXPECT_EQ(run(list, "Cue named [test]", false), (std::vector<std::string>{"halted — DISABLED mid-sequence"}));

    const Bytes go = MSCCodec::goMessage(1, 127, "5", std::nullopt).bytes;
    // Two pairs, one from the list by hand and one from the test run; the halted list adds none.
    EXPECT_EQ(midi->sentTo(deskPort), (std::vector<Bytes>{{0x90, 60, 100}, go, {0x90, 60, 100}, go}));
    // The level is an optional: empty means that the channel was never set, which differs from a
    // level of 0.
    EXPECT_FALSE(app.dmxTx.level("sacn", 1, 1));
}

TEST_F(Runner, MIDIAndMSCStepsResolveTheirAliasAndSayWhyNothingWasSent) {
    // Run by hand, since the app is disabled here. No MSC device ID is set yet, so both MSC steps
    // are refused, the one with an alias naming it and the one without leaving the name out.
    const auto first = run({action::MidiNoteOut{.note = 60, .velocity = 100, .channel = 1},
                            action::MidiPCOut{.program = 1, .channel = 1, .device = "Desk"},
                            action::MidiPCOut{.program = 1, .channel = 1, .device = "Zero"},
                            action::MidiCCOut{.cc = 7, .value = 100, .channel = 1, .device = "Off"},
                            action::MidiNoteOn{.note = 1, .velocity = 1, .channel = 1, .device = "Unwired"},
                            action::MidiNoteOff{.note = 1, .channel = 1, .device = "Nobody"},
                            action::MidiATOut{.note = 1, .value = 1, .channel = 1, .device = "Gone"},
                            action::MscGo{.cue = "5", .device = "Desk"},
                            action::MscCommand{.cmd = "STOP"}},
                           "Midi", true);
    EXPECT_EQ(first, (std::vector<std::string>{
                         "note 60 vel 100 ch 1 → ok",
                         "pc 1 ch 1 → Desk → ok",
                         "pc 1 ch 1 → Zero → ok",
                         "cc 7 = 100 ch 1 → Off → alias 'Off' has TX off (Settings → aliases)",
                         "note-on 1 vel 1 ch 1 → Unwired → alias 'Unwired' is not wired to a MIDI output on this "
                         "machine (Settings → aliases)",
                         "note-off 1 ch 1 → Nobody → no MIDI alias named 'Nobody' in this show",
                         "at 1 = 1 ch 1 → Gone → MIDI target for 'Gone' not found",
                         "msc GO 5 → Desk → " + EngineApp::noMSCDeviceID("Desk"),
                         "msc STOP → " + EngineApp::noMSCDeviceID(std::nullopt),
                     }));
    // Row 3 is the step through Off: a step that was not sent shows as a FAULT row, not only as a
    // different text.
    EXPECT_EQ(rowsOf("Midi").at(3).rfind("FAULT ", 0), 0u);
    // The alias that counts programs from 1 sends program byte 0.
    EXPECT_EQ(midi->sentTo(deskPort), (std::vector<Bytes>{{0xC0, 0}, {0xC0, 1}}));
    ASSERT_EQ(virtualSent().size(), 2u);  // the note-on and its note-off
    EXPECT_EQ(virtualSent()[0], (Bytes{0x90, 60, 100}));

    // With a show device ID: the show's and the alias's own MSC address; a
    // cue, list or command that MSC cannot carry is refused, nothing sent.
    app.doc.settings.mscOutDeviceID = 1;
    // Desk has no MSC address of its own and takes the show's ID 1, while Own uses its ID 5. The
    // next three steps are refused for a cue, a list and a command that cannot be sent, and Gone
    // fails for its missing port. The final STOP names no alias and now passes, because the show
    // has an ID.
    const auto second = run({action::MscGo{.cue = "5", .device = "Desk"},
                             action::MscGo{.cue = "7", .device = "Own"},
                             action::MscGo{.cue = "A", .device = "Desk"},
                             action::MscGoList{.cue = "5", .list = "1.x", .device = "Desk"},
                             action::MscCommand{.cmd = "JUMP", .device = "Desk"},
                             action::MscFire{.macro = 3, .device = "Gone"},
                             action::MscCommand{.cmd = "STOP"}},
                            "Msc", true);
    ASSERT_EQ(second.size(), 7u);
    EXPECT_EQ(second[0], "msc GO 5 → Desk → ok");
    EXPECT_EQ(second[1], "msc GO 7 → Own → ok");
    EXPECT_EQ(second[2], "msc GO A → Desk → not sent — MSC cue 'A' must be digits and dots");
    // Only the start is compared, which leaves the wording of the reason free to change; the full
    // text is printed if the check fails.
    EXPECT_EQ(second[3].rfind("msc GO 5 list 1.x → Desk → not sent — ", 0), 0u) << second[3];
    EXPECT_EQ(second[4], "msc JUMP → Desk → unknown MSC command");
    EXPECT_EQ(second[5], "msc FIRE 3 → Gone → MSC target for 'Gone' not found");
    EXPECT_EQ(second[6], "msc STOP → ok");
    const auto rows = rowsOf("Msc");
    // Exactly the refused steps are looked at, counted from 0; steps 0, 1 and 6 were sent.
    for (std::size_t i : {2, 3, 4, 5}) EXPECT_EQ(rows.at(i).rfind("FAULT ", 0), 0u) << rows.at(i);
    // The port keeps everything since the test began, so the two program changes of the first run
    // still lead the list. Own's message carries ID 5 and format 1, although its alias holds
    // format 0; Desk's uses 127.
    EXPECT_EQ(midi->sentTo(deskPort),
              (std::vector<Bytes>{{0xC0, 0}, {0xC0, 1}, MSCCodec::goMessage(1, 127, "5", std::nullopt).bytes,
                                  MSCCodec::goMessage(5, 1, "7", std::nullopt).bytes}));
}

TEST_F(Runner, AnMSCDeviceIDOutsideTheRangeIsRefusedNotSentToAllCall) {
    // Held to 127 when read, such an ID would address every device on the
    // line; the step is refused with the reason and the file keeps the value.
    app.doc.settings.mscOutDeviceID = 300;
    // Wide brings an ID of its own that is too high, so the range has to be checked on the alias
    // as well as on the show.
    app.doc.settings.midiAliases.push_back(MIDIAlias{.name = "Wide", .mscTxDeviceID = 200});
    // Fine's ID 9 takes the place of the show's 300, so its step is sent even though the show's
    // value is out of range.
    app.doc.settings.midiAliases.push_back(MIDIAlias{.name = "Fine", .mscTxDeviceID = 9});
    app.machine.midiBindings["Wide"] = MIDIBinding{.outPort = "Desk Port", .tx = true};
    app.machine.midiBindings["Fine"] = MIDIBinding{.outPort = "Desk Port", .tx = true};
    // The last step sends a plain note through Wide: the bad ID matters to MSC only and must not
    // block the alias for other MIDI.
    const auto log = run({action::MscGo{.cue = "5", .device = "Desk"},
                          action::MscFire{.macro = 2, .device = "Wide"},
                          action::MscGo{.cue = "6", .device = "Fine"},
                          action::MidiNoteOn{.note = 60, .velocity = 1, .channel = 1, .device = "Wide"}},
                         "Ids", true);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "msc GO 5 → Desk → not sent — MSC device ID 300 is outside 0–127",
                       "msc FIRE 2 → Wide → not sent — MSC device ID 200 is outside 0–127",
                       "msc GO 6 → Fine → ok",
                       "note-on 60 vel 1 ch 1 → Wide → ok",
                   }));
    EXPECT_EQ(rowsOf("Ids").at(0).rfind("FAULT ", 0), 0u);
    // Two messages in all. Neither refused step may appear here, not even with its ID held to 127.
    EXPECT_EQ(midi->sentTo(deskPort),
              (std::vector<Bytes>{MSCCodec::goMessage(9, 127, "6", std::nullopt).bytes, {0x90, 60, 1}}));
    EXPECT_EQ(app.doc.settings.mscOutDeviceID, 300);
}

// Spells out the full text once, which is why the tests above can build what they expect by
// calling noMSCDeviceID() itself. With an alias only the words "for 'Desk'" are added ahead of the
// same ending.
TEST(RunnerTexts, NoMSCDeviceIDNamesTheAliasWhenThereIsOne) {
    const std::string tail = ". Set one on the MIDI alias's MSC out, or in Settings → aliases → MIDI · MSC → msc out. "
                             "Parlane does not send to 127 (All-Call, every device) unless you set it.";
    EXPECT_EQ(EngineApp::noMSCDeviceID(std::nullopt), "not sent — no MSC device ID is set" + tail);
    EXPECT_EQ(EngineApp::noMSCDeviceID("Desk"), "not sent — no MSC device ID is set for 'Desk'" + tail);
}

TEST_F(Runner, DeviceStepsReachTheirClientsOrSayWhyNot) {
    auto& s = app.doc.settings;
    // Spare is known to the settings but has no client, and Nope is in neither. The two must give
    // different answers: suspended for the first, unknown for the second.
    s.videohubs = {VideohubDef{.name = "Main"}, VideohubDef{.name = "B"}, VideohubDef{.name = "Spare", .suspended = true}};
    s.helos = {HeloDef{.name = "Sleepy", .suspended = true}};
    auto main = std::make_shared<fakes::Hub>("Main");
    // The labels count from 0 while the actions count from 1, so key 3 is the name shown for
    // output 4. Input 5 has no label and appears as a number alone.
    auto b = std::make_shared<fakes::Hub>("B", std::map<std::int64_t, std::string>{{3, "Stage"}});
    auto deck = std::make_shared<fakes::Deck>("Deck");
    auto cam = std::make_shared<fakes::Camera>("Cam");
    auto box = std::make_shared<fakes::Box>("Box");
    auto helo = std::make_shared<fakes::Helo>("H");
    auto gal = std::make_shared<fakes::Galaxy>("G2");
    // The fakes are put straight into the maps the runner looks devices up in, so each step ends
    // in a fake that notes what it heard.
    app.videohubs = {{"Main", main}, {"B", b}};
    app.hyperdecks = {{"Deck", deck}};
    app.ptzCameras = {{"Cam", cam}};
    app.gpioBoxes = {{"Box", box}};
    app.helos = {{"H", helo}};
    // G is in the map but idle, so its step is answered with "not connected" and not with an
    // unknown name.
    app.galaxies = {{"G", std::make_shared<fakes::IdleGalaxy>("G")}, {"G2", gal}};

    // The first three routes stand next to each other on purpose: they reach Main as a single
    // block, while each still gets its own line in the log. The route after them names B and goes
    // there by itself.
    const auto log = run(
        {action::VideohubRoute{.output = 1, .input = 2},
         action::VideohubRoute{.output = 3, .input = 4},
         action::VideohubRoute{.output = 5, .input = 6, .device = ""},
         action::VideohubRoute{.output = 4, .input = 5, .device = "B"},
         action::VideohubRoute{.output = 1, .input = 1, .device = "Spare"},
         action::VideohubRoute{.output = 1, .input = 1, .device = "Nope"},
         action::HyperDeck{.device = "Deck", .cmd = "goto"},
         action::HyperDeck{.device = "Deck", .cmd = "record", .stampTimeOfDay = true, .nameClip = true,
                           .namePrefix = "Show A"},
         action::HyperDeck{.device = "Deck", .cmd = "play\r\nrecord"},
         action::HyperDeck{.device = "Ghost", .cmd = "play"},
         action::Ptz{.device = "Cam", .cmd = "recall"},
         action::Ptz{.device = "Cam", .cmd = "tilt"},
         action::GpioRelay{.device = "Box", .relay = 2, .cmd = "pulse"},
         action::GpioRelay{.device = "Box", .relay = 1, .cmd = "blink"},
         action::Helo{.device = "H", .cmd = "stop recording"},
         action::Helo{.device = "H", .cmd = "dance"},
         action::Helo{.device = "Sleepy", .cmd = "record"},
         action::GalaxyControl{.device = "G", .path = "mute", .value = "1"},
         action::GalaxyRecall{.device = "G2", .snapshot = 3},
         action::LogMessage{"hi"}},
        "Devices", true);

    ASSERT_EQ(log.size(), 20u);
    // The clip name and timecode come from the clock at the moment of the step, so only their
    // shape can be checked. The action's summary keeps <date> and <time> as written, the result
    // shows the real values, and the space in "Show A" turns into an underscore in both.
    const std::regex record(
        "hyperdeck record · timecode = time of day · clip Show_A_<date>_<time> → Deck → "
        "sent · timecode \\d\\d:\\d\\d:\\d\\d:00 · clip Show_A_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d");
    EXPECT_TRUE(std::regex_match(log[7], record)) << log[7];
    auto rest = log;
    // Takes out the one line that changes from run to run, so the other nineteen can be compared
    // word for word.
    rest.erase(rest.begin() + 7);
    EXPECT_EQ(rest, (std::vector<std::string>{
                        "vh 1 2 → sent as one block (awaiting confirm)",
                        "vh 3 4 → sent as one block (awaiting confirm)",
                        "vh 5 6 → sent as one block (awaiting confirm)",
                        "vh out 4 ← in 5 → B → out 4 — Stage ← in 5 — sent (awaiting confirm)",
                        "vh out 1 ← in 1 → Spare → 'Spare' is suspended — nothing sent",
                        "vh out 1 ← in 1 → Nope → unknown videohub 'Nope' — check Settings → Aliases",
                        "hyperdeck goto → Deck → sent",
                        "hyperdeck play\r\nrecord → Deck → a HyperDeck command cannot hold a line break or control "
                        "character — nothing sent",
                        "hyperdeck play → Ghost → unknown HyperDeck 'Ghost'",
                        "ptz recall → Cam → sent",
                        "ptz tilt → Cam → a PTZ camera cannot “tilt” — nothing sent",
                        "gpio relay 2 pulse 500 ms → Box → sent",
                        "gpio relay 1 blink → Box → a relay cannot “blink” — nothing sent",
                        "helo stop recording → H → sent",
                        "helo dance → H → a HELO cannot “dance” — nothing sent",
                        "helo record → Sleepy → 'Sleepy' is suspended — nothing sent",
                        "gal G mute = 1 → galaxy 'G' not connected",
                        "gal G2 recall 3 → sent",
                        "log “hi” → done",
                    }));
    std::vector<std::string> protos;
    for (const auto& r : rowsOf("Devices")) protos.push_back(r.substr(0, r.find(' ')));
    // A suspended device is no fault: the steps for Spare and Sleepy, numbers 4 and 16 counted
    // from 0, stay SEND although nothing was sent. Unknown names, refused commands and the
    // unconnected galaxy are FAULT.
    EXPECT_EQ(protos, (std::vector<std::string>{"SEND", "SEND", "SEND", "SEND", "SEND", "FAULT", "SEND",
                                                "SEND", "FAULT", "FAULT", "SEND", "FAULT", "SEND", "FAULT",
                                                "SEND", "FAULT", "SEND", "FAULT", "SEND", "SEND"}));

    // One entry with three routes, not three entries: this is where the joining is proved, since
    // the log only claims it.
    EXPECT_EQ(main->heard.all(), (std::vector<std::string>{"route 1>2 3>4 5>6"}));
    EXPECT_EQ(b->heard.all(), (std::vector<std::string>{"route 4>5"}));
    const auto lines = deck->heard.all();
    // One line for goto and three for record; the command with the line break and the one for
    // Ghost add none.
    ASSERT_EQ(lines.size(), 4u);  // the control characters never reach the deck
    // The step named no clip, so clip 1 is used.
    EXPECT_EQ(lines[0], "goto: clip id: 1");
    // The order matters from here on: the deck is switched to a preset timecode and given its
    // value before the record line starts the clip.
    EXPECT_EQ(lines[1], "configuration: timecode input: preset");
    EXPECT_EQ(lines[2].rfind("configuration: timecode preset: ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("record: name: Show_A_", 0), 0u);
    // The step gave no preset, and the camera is asked for 0.
    EXPECT_EQ(cam->heard.all(), (std::vector<std::string>{"recall 0"}));
    // The step gave no length either; the 500 ms used here is the one its log line shows.
    EXPECT_EQ(box->heard.all(), (std::vector<std::string>{"pulse 2 500"}));
    EXPECT_EQ(helo->heard.all(), (std::vector<std::string>{"stop recording"}));
    EXPECT_EQ(gal->heard.all(), (std::vector<std::string>{"recall 3"}));
}

TEST_F(Runner, AWaitingListKeepsItsSnapshotAndTheClientsInIt) {
    app.doc.settings.hyperdecks = {HyperDeckDef{.name = "Deck"}};
    auto deck = std::make_shared<fakes::Deck>("Deck");
    // Watches the deck without keeping it alive, so the test can tell whether anything else still
    // holds it.
    std::weak_ptr<fakes::Deck> watch = deck;
    app.hyperdecks = {{"Deck", deck}};
    auto done = start({action::Wait{200}, action::HyperDeck{.device = "Deck", .cmd = "play"},
                       action::MidiNoteOn{.note = 1, .velocity = 1, .channel = 1, .device = "Desk"}},
                      "Later", true);
    // The wait's row shows that the list is under way, so the changes below fall within its 200
    // ms.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowsOf("Later").size() == 1; }));
    // While the list waits: the deck is dropped by a reconcile and the alias
    // is unwired. The list goes on with what it started with.
    app.hyperdecks.clear();
    app.machine.midiBindings.erase("Desk");
    // Drops the test's own reference after the app's map has been cleared. A deck that is still
    // alive on the next line can only be held by the waiting list.
    deck.reset();
    EXPECT_FALSE(watch.expired());
    ASSERT_TRUE(testsupport::waitUntil([&] { return done->calls > 0; }));
    EXPECT_EQ(done->log, (std::vector<std::string>{"wait 200 ms → waiting", "hyperdeck play → Deck → sent",
                                                   "note-on 1 vel 1 ch 1 → Desk → ok"}));
    // The run may still hold its references for a moment after the completion was called; this
    // lets the queue finish with it before the deck is expected to be gone.
    settle();
    EXPECT_TRUE(watch.expired());  // released with the run
    // The next list sees the edits.
    EXPECT_EQ(run({action::HyperDeck{.device = "Deck", .cmd = "play"}}, "Next", true),
              (std::vector<std::string>{"hyperdeck play → Deck → unknown HyperDeck 'Deck'"}));
}

TEST_F(Runner, DMXAndOSCStepsObeyTheInterfaceRules) {
    auto& s = app.doc.settings;
    // The four aliases take different paths through the rules. House is not pinned and goes by the
    // default route. Pinned stops at eth9's own rule, which turns sACN off. ArtPinned passes eth9,
    // which is absent, and is stopped on lo by the Art-Net rule. Roaming passes both eth6 and lo
    // and is sent.
    s.dmxAliases = {DMXAlias{.name = "House"}, DMXAlias{.name = "Pinned", .universe = 2},
                    DMXAlias{.name = "ArtPinned", .net = "artnet", .universe = 3},
                    DMXAlias{.name = "Roaming", .universe = 4}};
    s.oscDestinations = {OSCDestination{.name = "Lights", .host = "127.0.0.1", .port = 9},
                         OSCDestination{.name = "Named", .host = "localhost", .port = 9},
                         OSCDestination{.name = "Pinned", .host = "127.0.0.1", .port = 9},
                         OSCDestination{.name = "Unruled", .host = "127.0.0.1", .port = 9}};
    // eth9 and eth6 are not here: what is pinned to them leaves by the
    // default route, lo, which sends sACN but not Art-Net.
    app.machine.ifaceRules = {IfaceRule{.name = "eth9", .txOsc = false, .txSacn = false},
                              IfaceRule{.name = "lo", .osc = false, .txOsc = false, .txArtnet = false},
                              IfaceRule{.name = "eth6"}};
    // Unruled is pinned to eth8, which has no rule at all. An interface without a rule sends
    // nothing, so the step is blocked there and does not move on to lo.
    app.machine.slotInterfaces = {
        {"Pinned", "eth9"}, {"ArtPinned", "eth9"}, {"Roaming", "eth6"}, {"Unruled", "eth8"}};
    // Makes lo the only interface present, whatever the machine running the test has; the next
    // line fixes the default route in the same way.
    app.knownIfaces = {NetInterface{"lo", "lo", "127.0.0.1", "255.0.0.0"}};
    app.ifaceSource.defaultRoute = [] { return std::optional<std::string>("lo"); };
    // Needed for the DMX steps, which are refused while DISABLED, and because this list is not run
    // by hand.
    app.setEnabled(true);
    // A host name is judged by the address it resolves to, once resolved.
    HostResolver::shared().warm("localhost");
    // Resolving goes on in the background, so the list is started only once the address is there
    // for the rule to judge.
    ASSERT_TRUE(testsupport::waitUntil([] { return HostResolver::shared().lookup("localhost").resolved(); }));

    const auto log = run({action::DmxSet{.slot = "House", .channel = 1, .value = 255},
                          action::DmxSet{.slot = "Pinned", .channel = 1, .value = 1},
                          action::DmxSet{.slot = "ArtPinned", .channel = 2, .value = 7},
                          action::DmxSet{.slot = "Roaming", .channel = 3, .value = 9},
                          action::DmxSet{.slot = "Nope", .channel = 1, .value = 1},
                          action::DmxSet{.slot = "House", .channel = 513, .value = 1},
                          action::OscSend{.dest = "Lights", .address = "/x"},
                          action::OscSend{.dest = "Named", .address = "/x"},
                          action::OscSend{.dest = "Pinned", .address = "/x"},
                          action::OscSend{.dest = "Unruled", .address = "/x"},
                          action::OscSend{.dest = "Nowhere", .address = "/x"}},
                         "Rules", false);
    // The percentage is the value over 255, rounded: 1 gives 0%, 7 gives 2.7 and so 3%, 9 gives
    // 3.5 and so 4%. A pinned interface that forbids the send is named by itself, while a block on
    // the fallback also says why the packet would leave there.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "DMX House ch1 = 100% (255) → ok",
                       "DMX Pinned ch1 = 0% (1) → blocked: TX SACN is off on eth9",
                       "DMX ArtPinned ch2 = 3% (7) → blocked: TX ART-NET is off on lo, which is where this would "
                       "leave by (eth9 is not present)",
                       "DMX Roaming ch3 = 4% (9) → ok",
                       "DMX Nope ch1 = 0% (1) → no DMX alias named 'Nope' in this show",
                       "DMX House ch513 = 0% (1) → channel 1–512, value 0–255",
                       "osc Lights /x → blocked: TX OSC is off on lo, which is where this would leave by",
                       "osc Named /x → blocked: TX OSC is off on lo, which is where this would leave by",
                       "osc Pinned /x → blocked: TX OSC is off on eth9",
                       "osc Unruled /x → blocked: TX OSC is off on eth8",
                       "osc Nowhere /x → unknown destination 'Nowhere'",
                   }));
    // The levels show that the answers are true: both steps reported as ok are stored under their
    // net, universe and channel, and the two blocked ones left no level behind.
    EXPECT_EQ(app.dmxTx.level("sacn", 1, 1), 255);
    EXPECT_FALSE(app.dmxTx.level("artnet", 3, 2));
    EXPECT_EQ(app.dmxTx.level("sacn", 4, 3), 9);
    EXPECT_FALSE(app.dmxTx.level("sacn", 2, 1));
    const auto rows = rowsOf("Rules");
    // Rows 0 and 3, House and Roaming, are the only ones sent; each refusal, whatever its reason,
    // must be a FAULT.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].rfind(i == 0 || i == 3 ? "SEND " : "FAULT ", 0), 0u) << rows[i];
}

TEST_F(Runner, WaitsOutsideTheEditorsRangeNeitherOverflowNorStall) {
    app.setEnabled(true);
    // Below zero waits nothing.
    EXPECT_EQ(run({action::Wait{-5}, action::LogMessage{"next"}}, "Short", false),
              (std::vector<std::string>{"wait -5 ms → waiting", "log “next” → done"}));
    // The longest wait a file can hold is scheduled without overflowing the
    // deadline; the list is still waiting when the application goes away.
    auto endless = start({action::Wait{std::numeric_limits<std::int64_t>::max()}, action::LogMessage{"never"}},
                         "Forever", false);
    // The row appears as the wait begins, so from here on the list is known to have reached it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rowsOf("Forever").size() == 1; }));
    settle();
    // A deadline that had wrapped round into the past would have let the log step run during
    // settle() and complete the list. The wait is still pending when the test ends, so taking the
    // fixture down has to cope with a list that never finishes.
    EXPECT_EQ(endless->calls, 0);
    EXPECT_EQ(rowsOf("Forever"), (std::vector<std::string>{"SEND wait 9223372036854775807 ms → waiting"}));
}
