// MIDI input end to end through the in-memory MIDI system: sources are
// connected (never the program's own output), packets hop to the main
// thread, SysEx goes to MSC reception before the channel messages of the
// same packet, and every message leaves its exact monitor row.
#include "InboundRig.h"

#include "engine/MSCCodec.h"
#include "platform/MidiUmpWriter.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using inbound::Row;
using inbound::cue;
using inbound::kDisabledText;

namespace {

// Keeps the rows in their order, so a comparison on the result still checks which of the chosen
// protocols' rows came first.
std::vector<Row> only(const std::vector<Row>& rows, const std::set<std::string>& protos) {
    std::vector<Row> out;
    for (const auto& r : rows)
        if (protos.count(std::get<1>(r))) out.push_back(r);
    return out;
}

} // namespace

// Follows one GO the whole way: MIDI words in, reassembly, cue match, OSC out, and the line an
// independent program prints. The same GO is sent over and over, and each round must fire again,
// which relies on Rig setting the router's default debounce to 0.
TEST(MIDIInput, AnMSCGoInUniversalPacketsFiresItsCueAndItsOSCReachesOscdump) {
    inbound::Rig rig;
    auto& app = *rig.app;
    const int port = testsupport::freeUdpPort();
    inbound::Oscdump dump(port);
    ASSERT_TRUE(dump.started()) << "oscdump (liblo-tools) is not installed";
    app.doc.settings.oscDestinations = {
        OSCDestination{.name = "Show", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(port)}};
    app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
    rig.alias(MIDIAlias{.name = "Desk"}, "Desk port", true);
    const auto desk = rig.mem->addSource("Desk port");
    // The cue asks for cue 5 in list 2 heard through the alias Desk, and leaves its last field
    // open.
    app.router.entries = {cue("Go 5", trigger::MscExact{"5", "Desk", "2", std::nullopt},
                              {action::OscSend{.dest = "Show", .address = "/cue/go", .args = {OSCArg(std::int32_t{5})}}})};
    app.setEnabled(true);
    app.setupMIDI();

    const auto go = MSCCodec::goMessage(1, 1, "5", "2");
    ASSERT_TRUE(go.ok());
    platform::MidiUmpWriter writer;
    std::vector<std::uint32_t> words;
    writer.feed(go.bytes, words);
    // A SysEx7 packet is two 32-bit words holding at most six payload bytes, and F0 and F7 are not
    // among them. This GO has more than six bytes between its F0 and F7, so it needs two packets,
    // or four words. The split into words 0–1 and 2–3 below depends on this count.
    ASSERT_EQ(words.size(), 4u);  // two SysEx7 packets

    const Row expected{"Desk", "MSC", "GO cue 5 \u00B7 list 2 \u00B7 dev 1 \u00B7 fmt 01 Lighting (General)",
                       "\u25B6 Go 5"};
    // Whole in one list, then cut into one list per packet; oscdump takes a
    // moment to open its port, so GO until it has read one.
    std::optional<std::string> line;
    // Even rounds send the message whole, odd rounds in two halves. The loop ends at the first
    // line oscdump prints, or after 60 rounds that each ask for a line with a 100 ms limit.
    for (int i = 0; i < 60 && !line; ++i) {
        const auto from = app.rows.size();
        if (i % 2 == 0) {
            rig.mem->inject(desk, {platform::MidiPacket{platform::MonoTime{}, words}});
        } else {
            // The first list ends in the middle of the SysEx, so the receiver has to keep the
            // unfinished message until the second list completes it.
            rig.mem->inject(desk, {platform::MidiPacket{platform::MonoTime{}, {words[0], words[1]}}});
            rig.mem->inject(desk, {platform::MidiPacket{platform::MonoTime{}, {words[2], words[3]}}});
        }
        // The rows are written on the main queue, so they may be read only after it has drained.
        rig.settle();
        // Exactly one row per round: a half message must leave neither a SysEx row nor a second
        // MSC row. The protocols left out of the filter may add rows of their own.
        ASSERT_EQ(only(rig.rowsSince(from), {"MSC", "SysEx", "system"}), std::vector<Row>{expected}) << i;
        // The assertion above has already shown that an MSC row exists from this index on, so the
        // iterator can be dereferenced without comparing it with end().
        const auto msc = std::find_if(app.rows.begin() + static_cast<std::ptrdiff_t>(from), app.rows.end(),
                                      [](const EngineRow& r) { return r.proto == "MSC"; });
        // The suggestion repeats the cue and the list and fills in the 1 the cue left open, but
        // carries no alias although the row came in as Desk.
        EXPECT_EQ(msc->suggestedTrigger,
                  std::optional<Trigger>(trigger::MscExact{"5", std::nullopt, "2", std::int64_t{1}}));
        line = dump.line(100ms);
    }
    ASSERT_TRUE(line);
    // Only the end is compared, because oscdump prints a time before the address.
    EXPECT_TRUE(line->ends_with(" /cue/go i 5")) << *line;
}

// One message on a port with two receiving aliases gives one row, under the name of the first
// alias, while the cues of both aliases are tried and listed in that row.
TEST(MIDIInput, ChannelMessagesGiveTheirRowsAndFireThroughEveryReceivingAlias) {
    inbound::Rig rig;
    auto& app = *rig.app;
    // Two aliases on one port: the first counts programs from 1.
    rig.alias(MIDIAlias{.name = "Desk", .pcBase1 = true}, "Desk port", true);
    rig.alias(MIDIAlias{.name = "Light"}, "Desk port", true);
    const auto desk = rig.mem->addSource("Desk port");
    // The two program cues wait for the same wire byte. Program byte 0 is program 1 for Desk,
    // which counts from 1, and program 0 for Light, so C0 00 fires both.
    app.router.entries = {
        cue("Note Desk", trigger::MidiNote{60, 1, "Desk"}),
        cue("Note Light", trigger::MidiNote{60, 1, "Light"}),
        cue("Fader", trigger::MidiCC{7, std::nullopt, 2, "Light"}),
        cue("PC Desk", trigger::MidiProgram{1, 1, "Desk"}),
        cue("PC Light", trigger::MidiProgram{0, 1, "Light"}),
    };
    app.setEnabled(true);
    app.setupMIDI();

    struct Case {
        std::vector<std::uint8_t> bytes;
        std::vector<Row> rows;
    };
    // F0, the data bytes 1 to 20 and F7 make 22 bytes. The expected row shows F0 and the first 16
    // data bytes, 01 to 10 in hex, then an ellipsis, F7 and the full length. The first data byte
    // is not 7F, so this is no MSC message and stays a plain SysEx row.
    std::vector<std::uint8_t> sysex{0xF0};
    for (std::uint8_t b = 1; b <= 20; ++b) sysex.push_back(b);
    sysex.push_back(0xF7);
    // The low half of a status byte is the channel less one, so 0x99 is channel 10 and 0xB1 is
    // channel 2. A note-on with velocity 0 reads as a note-off. Pitch bend, channel pressure,
    // clock and active sensing leave no row in the protocols compared.
    const std::vector<Case> cases = {
        {{0x90, 60, 100}, {{"Desk", "MIDI", "note on 60 vel 100 \u00B7 ch 1", "\u25B6 Note Desk \u00B7 \u25B6 Note Light"}}},
        {{0x99, 60, 0}, {{"Desk", "MIDI", "note off 60 \u00B7 ch 10", ""}}},
        {{0x80, 61, 3}, {{"Desk", "MIDI", "note off 61 \u00B7 ch 1", ""}}},
        {{0xB1, 7, 100}, {{"Desk", "MIDI", "CC 7 = 100 \u00B7 ch 2", "\u25B6 Fader"}}},
        {{0xC0, 0}, {{"Desk", "MIDI", "program change 1 \u00B7 ch 1", "\u25B6 PC Desk \u00B7 \u25B6 PC Light"}}},
        {{0xA0, 60, 5}, {{"Desk", "MIDI", "aftertouch 60 = 5 \u00B7 ch 1", ""}}},
        {{0xE0, 0, 64}, {}},
        {{0xD0, 10}, {}},
        {{0xF8}, {}},
        {{0xFE}, {}},
        {sysex,
         {{"Desk", "SysEx", "F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 \u2026 F7 (22 bytes)", ""}}},
    };
    for (const auto& c : cases) {
        const auto from = app.rows.size();
        rig.bytes(desk, c.bytes);
        EXPECT_EQ(only(rig.rowsSince(from), {"MIDI", "SysEx", "MSC", "RULE", "system"}), c.rows)
            << std::hex << int(c.bytes[0]);
    }

    // Suggested triggers name no alias; the program is the port's numbering.
    auto suggestedOf = [&](std::vector<std::uint8_t> b) {
        const auto from = app.rows.size();
        rig.bytes(desk, std::move(b));
        // at() throws if the message left no row, so a silent message fails the test instead of
        // reading past the end.
        return app.rows.at(from).suggestedTrigger;
    };
    EXPECT_EQ(suggestedOf({0x90, 60, 100}), std::optional<Trigger>(trigger::MidiNote{60, 1, std::nullopt}));
    // The suggestion takes in the value just received, 9, whereas the Fader cue that fires on the
    // same controller leaves its value open.
    EXPECT_EQ(suggestedOf({0xB1, 7, 9}),
              std::optional<Trigger>(trigger::MidiCC{7, std::int64_t{9}, std::int64_t{2}, std::nullopt}));
    EXPECT_EQ(suggestedOf({0xC0, 0}), std::optional<Trigger>(trigger::MidiProgram{1, 1, std::nullopt}));
}

// The gate is left off here, so a matching cue shows as disabled in its row. A match of that kind
// still counts as firing for the folding: both CC 7 rows appear, although the second follows at
// once.
TEST(MIDIInput, ControllersAndAftertouchThatFireNothingAreFoldedButFiringOnesAlwaysShow) {
    inbound::Rig rig;
    auto& app = *rig.app;
    rig.alias(MIDIAlias{.name = "Desk"}, "Desk port", true);
    const auto desk = rig.mem->addSource("Desk port");
    app.router.entries = {cue("Fader", trigger::MidiCC{7, std::nullopt, 1, std::nullopt})};
    app.setupMIDI();

    const auto from = app.rows.size();
    // One packet: a moving fader that fires nothing, and one that fires.
    rig.bytes(desk, {0xB0, 1, 10, 0xB0, 1, 11, 0xB0, 1, 12, 0xA0, 60, 1, 0xA0, 60, 2, 0xB0, 7, 1, 0xB0, 7, 2});
    // CC 1 and the aftertouch on note 60 each show their first value, 10 and 1. The values 11, 12
    // and 2 that follow in the same packet are held back.
    EXPECT_EQ(only(rig.rowsSince(from), {"MIDI"}),
              (std::vector<Row>{{"Desk", "MIDI", "CC 1 = 10 \u00B7 ch 1", ""},
                                {"Desk", "MIDI", "aftertouch 60 = 1 \u00B7 ch 1", ""},
                                {"Desk", "MIDI", "CC 7 = 1 \u00B7 ch 1", "\u25B7 Fader \u2014 disabled"},
                                {"Desk", "MIDI", "CC 7 = 2 \u00B7 ch 1", "\u25B7 Fader \u2014 disabled"}}));
    // Two messages matched, yet there is one entry, for the one cue; it is noted even though the
    // gate is off.
    EXPECT_EQ(app.firedAt.size(), 1u);
    // The held rows come later, with the count they stand for.
    const auto later = app.rows.size();
    // Asking for the rows due a second from now stands in for waiting. Each held row is split back
    // into its source, protocol and message before it is added with its count.
    for (const auto& f : app.logThrottle.due(platform::monoNow() + 1s)) {
        const auto parts = LogThrottle::splitRow(f.row);
        app.addRow(parts.source, parts.protocol, parts.message + LogThrottle::note(f.stands));
    }
    // The last value stands for those held before it: 11 and 12 become one row with 12 and a count
    // of 2. The aftertouch held a single row, so its count adds no note.
    EXPECT_EQ(only(rig.rowsSince(later), {"MIDI"}),
              (std::vector<Row>{{"Desk", "MIDI", "aftertouch 60 = 2 \u00B7 ch 1", ""},
                                {"Desk", "MIDI", "CC 1 = 12 \u00B7 ch 1  (\u00D72)", ""}}));
}

TEST(MIDIInput, PacketsHandleTheirSysExBeforeTheirChannelMessages) {
    inbound::Rig rig;
    auto& app = *rig.app;
    rig.alias(MIDIAlias{.name = "Desk"}, "Desk port", true);
    const auto desk = rig.mem->addSource("Desk port");
    app.setupMIDI();
    const auto stop = MSCCodec::commandMessage("STOP", 1, 1);
    platform::MidiUmpWriter writer;
    std::vector<std::uint32_t> words;
    const std::vector<std::uint8_t> cc{0xB0, 7, 1};
    // The controller goes into the packet ahead of the STOP, so the expected order of rows, STOP
    // first, cannot come from the order of the words.
    writer.feed(cc, words);
    writer.feed(stop.bytes, words);
    const auto from = app.rows.size();
    rig.mem->inject(desk, {platform::MidiPacket{platform::MonoTime{}, words}});
    rig.settle();
    EXPECT_EQ(rig.rowsSince(from),
              (std::vector<Row>{{"Desk", "MSC", "STOP \u00B7 dev 1 \u00B7 fmt 01 Lighting (General)", ""},
                                {"Desk", "MIDI", "CC 7 = 1 \u00B7 ch 1", ""}}));
}

// The gate starts off. The cue waits for the very note that enables it, note 1 on channel 16, so a
// message taken as a remote trigger must not also reach the cues, even though it opens the gate
// itself.
TEST(MIDIInput, RemoteTriggersSwitchTheGateAndFireNothing) {
    inbound::Rig rig;
    auto& app = *rig.app;
    rig.alias(MIDIAlias{.name = "Desk"}, "Desk port", true);
    const auto desk = rig.mem->addSource("Desk port");
    app.doc.settings.remoteEnableMIDI = RemoteTrigger{.kind = RemoteTrigger::Kind::note, .number = 1, .channel = 16};
    app.doc.settings.remoteDisableMIDI = RemoteTrigger{.kind = RemoteTrigger::Kind::mscCmd, .cmd = "STOP"};
    app.router.entries = {cue("Waits for note 1", trigger::MidiNote{1, 16, std::nullopt})};
    app.setupMIDI();

    auto from = app.rows.size();
    rig.bytes(desk, {0x9F, 1, 100});
    // The row of the message comes before the row of the gate change it caused, and its last
    // column names the remote action rather than the cue.
    EXPECT_EQ(rig.rowsSince(from),
              (std::vector<Row>{{"Desk", "MIDI", "note on 1 vel 100 \u00B7 ch 16", "\u25B6 remote enable"},
                                {"\u2014", "system", "ENABLED", ""}}));
    EXPECT_TRUE(app.enabled);
    EXPECT_TRUE(app.firedAt.empty());

    from = app.rows.size();
    // The trigger names just the command, so device 1 and format 1 in this STOP are simply what
    // the message happens to carry.
    rig.bytes(desk, MSCCodec::commandMessage("STOP", 1, 1).bytes);
    EXPECT_EQ(rig.rowsSince(from),
              (std::vector<Row>{
                  {"Desk", "MSC", "STOP \u00B7 dev 1 \u00B7 fmt 01 Lighting (General)", "\u25B6 remote disable"},
                  {"\u2014", "system", kDisabledText, ""}}));
    EXPECT_FALSE(app.enabled);
    EXPECT_TRUE(app.firedAt.empty());
}

TEST(MIDIInput, TheProgramsOwnOutputIsNeverHeardWhateverTheSettingSays) {
    inbound::Rig rig;
    auto& app = *rig.app;
    // Built on the same in-memory system before setupMIDI runs, so the program's own source is
    // already among the sources when they are connected.
    app.midiOut = std::make_shared<MIDIOut>("Parlane", rig.mem);
    ASSERT_NE(app.midiOut->virtualSource(), 0u);
    // The show's MIDI-out setting was changed after launch, and a real
    // device now carries that name; an alias even listens to the old name.
    app.doc.settings.midiOutName = "Desk port";
    rig.alias(MIDIAlias{.name = "Desk"}, "Desk port", true);
    rig.alias(MIDIAlias{.name = "Loop"}, "Parlane", true);
    const auto desk = rig.mem->addSource("Desk port");
    app.setupMIDI();

    // The own source is left out although the setting no longer gives its name, and the real
    // device is connected although it now bears the name in the setting. A test by name would get
    // both wrong.
    EXPECT_EQ(rig.mem->connectedSources(app.inPort), std::vector<platform::MidiEndpointRef>{desk});
    EXPECT_EQ(rig.rowsSince(0), (std::vector<Row>{{"Desk port", "system", "MIDI source connected", ""}}));

    // What the program sends is not heard back.
    ASSERT_TRUE(app.midiOut->sendNote(60, 100, 1, std::nullopt).ok());
    rig.settle();
    // Row 0 is the connection row checked above, so everything from index 1 on would be an echo of
    // the note.
    EXPECT_EQ(rig.rowsSince(1), std::vector<Row>{});

    // A source that appears later is connected once, on the setup change.
    auto from = app.rows.size();
    rig.mem->addSource("Late");
    rig.settle();
    rig.mem->addSource("Later");
    rig.settle();
    EXPECT_EQ(rig.rowsSince(from), (std::vector<Row>{{"Late", "system", "MIDI source connected", ""},
                                                     {"Later", "system", "MIDI source connected", ""}}));
    // Desk port, Late and Later: the second setup change must not connect Late again, and the own
    // source is still not counted.
    EXPECT_EQ(app.connected.size(), 3u);
}

TEST(MIDIInput, APortIsDeafOnlyWhenNoAliasWiredToItReceives) {
    inbound::Rig rig;
    auto& app = *rig.app;
    // The first alias wired to the port has receiving off; the second hears.
    rig.alias(MIDIAlias{.name = "Off"}, "Desk port", false);
    rig.alias(MIDIAlias{.name = "On"}, "Desk port", true);
    rig.alias(MIDIAlias{.name = "Muted"}, "Spare", false);
    const auto desk = rig.mem->addSource("Desk port");
    const auto spare = rig.mem->addSource("Spare");
    const auto loose = rig.mem->addSource("Loose");
    // Both cues wait for the same note on the same port. Only the one tied to the receiving alias
    // may appear in the row.
    app.router.entries = {cue("Heard", trigger::MidiNote{60, 1, "On"}), cue("Not", trigger::MidiNote{60, 1, "Off"})};
    app.setupMIDI();

    const auto from = app.rows.size();
    rig.bytes(desk, {0x90, 60, 1});
    rig.bytes(spare, {0x90, 60, 1});
    rig.bytes(spare, {0x90, 61, 1});
    rig.bytes(loose, {0xB0, 1, 1});
    rig.bytes(loose, {0xB0, 1, 1});
    const std::string deaf = "no alias is receiving on this MIDI port (Settings \u2192 aliases)";
    // Each deaf port was sent two messages but is reported once. The row of the wired port carries
    // the name On, the alias that receives, and not that of the first alias wired to it.
    EXPECT_EQ(rig.rowsSince(from),
              (std::vector<Row>{{"On", "MIDI", "note on 60 vel 1 \u00B7 ch 1", "\u25B7 Heard \u2014 disabled"},
                                {"Spare", "system", deaf, ""},
                                {"Loose", "system", deaf, ""}}));

    // With MIDI input switched off nothing is heard, and nothing is said.
    app.doc.settings.midiInEnabled = false;
    const auto off = app.rows.size();
    rig.bytes(desk, {0x90, 60, 1});
    EXPECT_EQ(rig.rowsSince(off), std::vector<Row>{});
}

TEST(MIDIInput, AnAliasWithoutANameIsHeardUnderItsPortsName) {
    inbound::Rig rig;
    auto& app = *rig.app;
    rig.alias(MIDIAlias{.name = ""}, "Desk port", true);
    const auto desk = rig.mem->addSource("Desk port");
    // The cue gives the port's name where an alias would stand, and the row's source column must
    // show that same name.
    app.router.entries = {cue("By port", trigger::MidiNote{60, 1, "Desk port"})};
    app.setupMIDI();
    const auto from = app.rows.size();
    rig.bytes(desk, {0x90, 60, 1});
    EXPECT_EQ(rig.rowsSince(from), (std::vector<Row>{{"Desk port", "MIDI", "note on 60 vel 1 \u00B7 ch 1",
                                                      "\u25B7 By port \u2014 disabled"}}));
}
