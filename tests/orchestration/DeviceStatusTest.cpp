// The device status pass over clients whose snapshots the test sets: each
// kind's state words and colours, the lines in their order with the sorts
// by byte, the DMX lines at one time with the 3.0 s edge, the summary's
// three forms, device texts kept to one line, and the pass's order with the
// deck list handed to the beacon.
#include "beacon/HealthDecode.h"
#include "dmx/DMXReceiver.h"
#include "orchestration/StatusApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace statustest;
using DeviceStatus::Colour;
using DeviceStatus::Line;

namespace {

// Makes one bool per character, the first character at index 0. A '1' becomes true and any other
// character false, so "01100000" gives eight entries with indices 1 and 2 set, and an empty string
// gives an empty vector.
std::vector<bool> deviceStatusBits(const std::string& bits) {
    std::vector<bool> out;
    for (char c : bits) out.push_back(c == '1');
    return out;
}

// Sets the engine and its state number and leaves the other fields at their defaults, so a HELO
// row below depends on nothing but the number it lists.
HELO::EngineState deviceStatusEngine(HELO::Engine engine, std::int64_t value) {
    HELO::EngineState s;
    s.engine = engine;
    s.value = value;
    return s;
}

// Calls the text functions directly on hand-built snapshots, with no rig and no client. The text
// and the ok flag are compared as one pair, so a right wording with a wrong flag still fails. The
// expected text is also the failure message, which tells which row broke.
TEST(DeviceStatusWords, EachKindSaysItsStateAndWhetherItDoesWhatTheShowExpects) {
    using VS = VideohubClient::State;
    struct HubCase {
        VS state;
        std::string name;
        std::string text;
        bool ok;
    };
    // The disabled row still carries a device name, and the loop gives every row a size. Its text
    // must be the bare state word, so details left in a snapshot do not show once the hub is not
    // connected.
    for (const auto& c : std::vector<HubCase>{{VS::connected, "Smart 40", "Smart 40 (40\u00d740)", true},
                                              {VS::disabled, "Smart 40", "disabled", false},
                                              {VS::connecting, "", "connecting", false},
                                              {VS::failed, "", "failed", false}}) {
        VideohubClient::Snapshot s;
        s.state = c.state;
        s.deviceName = c.name;
        // Both sizes are 40 in every row, but they show up in the connected text alone, as "Smart
        // 40 (40×40)".
        s.inputs = s.outputs = 40;
        EXPECT_EQ(DeviceStatus::hubText(s), std::make_pair(c.text, c.ok)) << c.text;
    }

    using PS = PTZClient::State;
    struct PTZCase {
        PS state;
        // Pan and tilt are separate optionals so that a row can hold one without the other.
        std::optional<int> pan, tilt;
        std::optional<std::string> refusal;
        std::string text;
        bool ok;
    };
    // The standby row has a full position, yet the text must be the standby sentence and not ok.
    // In the failed rows a refusal takes the place of the state word, and without one the text
    // falls back to "failed".
    for (const auto& c : std::vector<PTZCase>{
             {PS::connected, 12, -3, std::nullopt, "pan 12 \u00b7 tilt -3", true},
             {PS::connected, 12, std::nullopt, std::nullopt, "connected", true},  // half a position says nothing
             {PS::standby, 1, 1, std::nullopt, "standby \u2014 the camera is asleep", false},
             {PS::connecting, std::nullopt, std::nullopt, std::nullopt, "connecting", false},
             {PS::failed, std::nullopt, std::nullopt, "power is off", "power is off", false},
             {PS::failed, std::nullopt, std::nullopt, std::nullopt, "failed", false}}) {
        PTZClient::Snapshot s;
        s.state = c.state;
        s.pan = c.pan;
        s.tilt = c.tilt;
        s.lastRefusal = c.refusal;
        EXPECT_EQ(DeviceStatus::ptzText(s), std::make_pair(c.text, c.ok)) << c.text;
    }

    using ES = EosClient::State;
    struct EosCase {
        ES state;
        std::optional<std::string> version, active;
        std::string text;
        bool ok;
    };
    // While connected, the active cue wins over the version: the row with "3.2" and "1/12" names
    // the cue alone. An empty cue counts as no cue and falls through to the version. The
    // connecting and failed rows hold both values, and neither may leak into the text.
    for (const auto& c : std::vector<EosCase>{
             {ES::connecting, "3.2", "12", "waiting for the console to answer", false},
             {ES::connected, "3.2", "1/12", "active cue 1/12", true},
             {ES::connected, "3.2", "", "connected \u00b7 Eos 3.2", true},
             {ES::connected, "", "", "connected \u00b7 Eos ", true},  // an empty version leaves nothing after it
             {ES::connected, std::nullopt, std::nullopt, "connected", true},
             {ES::failed, "3.2", "1/12", "not connected", false}}) {
        EosClient::Snapshot s;
        s.state = c.state;
        s.version = c.version;
        s.activeCue = c.active;
        EXPECT_EQ(DeviceStatus::eosText(s), std::make_pair(c.text, c.ok)) << c.text;
    }

    using MS = ModbusClient::Snapshot::State;
    struct BoxCase {
        MS state;
        std::optional<std::string> inputs, relays, refusal;
        std::string text;
        bool ok;
    };
    // The first row counts set bits: "01100000" is 2 in closed and "00000001" is 1 relay on. A
    // connected box is ok even before its first read. The refusal replaces "connecting" when there
    // is one.
    for (const auto& c : std::vector<BoxCase>{
             {MS::connected, "01100000", "00000001", std::nullopt, "connected \u00b7 2 in closed \u00b7 1 relay(s) on",
              true},
             // Not read yet: none of either.
             {MS::connected, std::nullopt, std::nullopt, std::nullopt,
              "connected \u00b7 0 in closed \u00b7 0 relay(s) on", true},
             {MS::connecting, std::nullopt, std::nullopt, "unit 3 did not answer", "unit 3 did not answer", false},
             {MS::connecting, std::nullopt, std::nullopt, std::nullopt, "connecting", false},
             {MS::failed, std::nullopt, std::nullopt, std::nullopt, "not connected", false}}) {
        ModbusClient::Snapshot s;
        s.state = c.state;
        // A row without bits leaves the snapshot's field at its default. Assigning an empty vector
        // here would test a box that was read and has no inputs, which is not the unread case the
        // row stands for.
        if (c.inputs) s.inputs = deviceStatusBits(*c.inputs);
        if (c.relays) s.relays = deviceStatusBits(*c.relays);
        s.lastRefusal = c.refusal;
        EXPECT_EQ(DeviceStatus::gpioText(s), std::make_pair(c.text, c.ok)) << c.text;
    }

    // This function takes the bare state and no snapshot, so the words can depend on nothing else.
    EXPECT_EQ(DeviceStatus::galaxyText(GalaxyClient::State::connected), std::make_pair(std::string("connected"), true));
    EXPECT_EQ(DeviceStatus::galaxyText(GalaxyClient::State::connecting),
              std::make_pair(std::string("connecting"), false));
    EXPECT_EQ(DeviceStatus::galaxyText(GalaxyClient::State::failed), std::make_pair(std::string("failed"), false));
}

// The ok flag and the colour are separate answers about the same snapshot and need not agree. The
// deck with an empty slot is ok, so it stays out of the summary's failing names, but its colour is
// ink and not the ok colour.
TEST(DeviceStatusWords, ADeckSaysItsTransportTimecodeAndMediaAndIsColouredByTheMedia) {
    using DS = HyperDeckClient::State;
    struct DeckCase {
        DS state;
        std::string model, transport, timecode;
        // Counted in seconds: 5400 is one hour (3600) plus 1800, which is 30 minutes, hence "1h
        // 30m left". Zero means the card is full, while an unset value adds no media words, so the
        // two must not be merged.
        std::optional<std::int64_t> recordingTime;
        std::optional<std::string> slotStatus;
        std::string text;
        bool ok;
        Colour colour;
    };
    // A "-" or blank transport or timecode is dropped after trimming, tabs included. The model
    // stands in when there is no transport, as in row two, and gives way to it in row three. With
    // none of them the text starts with "connected". The connecting row has a transport and a full
    // card, yet shows its state word and the alarm colour, not warn.
    const std::vector<DeckCase> cases = {
        {DS::connected, "", "-", "-", std::nullopt, std::nullopt, "connected", true, Colour::ok},
        {DS::connected, " HyperDeck Studio\t", " -\t", "  ", std::nullopt, std::nullopt, "HyperDeck Studio", true,
         Colour::ok},
        {DS::connected, "HyperDeck Studio", "record", "01:00:00:00", 5400, std::nullopt,
         "record \u00b7 01:00:00:00 \u00b7 1h 30m left", true, Colour::ok},
        {DS::connected, "", "stopped", "-", std::nullopt, "empty", "stopped \u00b7 no card", true, Colour::ink},
        {DS::connected, "", "-", "-", 0, std::nullopt, "connected \u00b7 card full", false, Colour::warn},
        {DS::connected, "", "play", "-", std::nullopt, "error", "play \u00b7 card error", false, Colour::alarm},
        {DS::connecting, "HyperDeck", "record", "-", 0, std::nullopt, "connecting", false, Colour::alarm},
        {DS::failed, "", "-", "-", std::nullopt, std::nullopt, "failed", false, Colour::alarm},
    };
    for (const auto& c : cases) {
        HyperDeckClient::Snapshot s;
        s.state = c.state;
        s.model = c.model;
        s.transport = c.transport;
        s.timecode = c.timecode;
        s.recordingTime = c.recordingTime;
        s.slotStatus = c.slotStatus;
        EXPECT_EQ(DeviceStatus::deckText(s), std::make_pair(c.text, c.ok)) << c.text;
        EXPECT_EQ(DeviceStatus::deckColour(s), c.colour) << c.text;
        // No media words for a deck that is not connected.
        if (c.state != DS::connected) EXPECT_FALSE(DeviceStatus::deckMedia(s)) << c.text;
    }
}

// A fault adds no words of its own: the faulted row still reads "rec state 2 · stream state 1",
// and the trouble shows in the flag and the colour. The row with states 1 and 3 is ok too, though
// its colour is ink.
TEST(DeviceStatusWords, AHeloSaysItsEnginesAndIsRedOnlyForAFaultOrALostLink) {
    using HS = HeloClient::Snapshot::State;
    struct HeloCase {
        HS state;
        std::optional<std::int64_t> record, stream;
        bool fault;
        std::optional<std::string> detail;
        std::string text;
        bool ok;
        Colour colour;
    };
    // The detail replaces the state word in both unconnected states. Without it, connecting reads
    // "connecting" and failed reads "not connected".
    const std::vector<HeloCase> cases = {
        {HS::connected, std::nullopt, std::nullopt, false, std::nullopt, "connected", true, Colour::ok},
        {HS::connected, 2, std::nullopt, false, std::nullopt, "rec state 2", true, Colour::ok},
        {HS::connected, 1, 3, false, std::nullopt, "rec state 1 \u00b7 stream state 3", true, Colour::ink},
        {HS::connected, 2, 1, true, std::nullopt, "rec state 2 \u00b7 stream state 1", false, Colour::alarm},
        {HS::connecting, std::nullopt, std::nullopt, false, "signing in", "signing in", false, Colour::alarm},
        {HS::connecting, std::nullopt, std::nullopt, false, std::nullopt, "connecting", false, Colour::alarm},
        {HS::failed, std::nullopt, std::nullopt, false, std::nullopt, "not connected", false, Colour::alarm},
        {HS::failed, std::nullopt, std::nullopt, false, "wrong password", "wrong password", false, Colour::alarm},
    };
    for (const auto& c : cases) {
        HeloClient::Snapshot s;
        s.state = c.state;
        // An engine the row leaves out stays unset, so its part of the text is missing altogether
        // rather than shown as state 0.
        if (c.record) s.record = deviceStatusEngine(HELO::Engine::record, *c.record);
        if (c.stream) s.stream = deviceStatusEngine(HELO::Engine::stream, *c.stream);
        // One faulted engine is enough to turn the whole device not ok, even though the record
        // engine has no fault.
        if (c.fault) s.faults.insert(HELO::Engine::stream);
        s.detail = c.detail;
        EXPECT_EQ(DeviceStatus::heloText(s), std::make_pair(c.text, c.ok)) << c.text;
        EXPECT_EQ(DeviceStatus::heloColour(s), c.colour) << c.text;
    }
}

// The tooltip joins the device lines with newlines, so a raw newline inside a device's text would
// look like the start of another device's line. Control characters must come out as visible
// escapes.
TEST(DeviceStatusWords, TextsFromTheNetworkStayOnOneLineOfPlainText) {
    VideohubClient::Snapshot hub;
    hub.state = VideohubClient::State::connected;
    // Unescaped, this name would put a line "FAKE: connected" into the tooltip. The expected text
    // holds a backslash and an n as two ordinary characters.
    hub.deviceName = "Hub\nFAKE: connected";
    hub.inputs = hub.outputs = 12;
    EXPECT_EQ(DeviceStatus::hubText(hub).first, "Hub\\nFAKE: connected (12\u00d712)");

    HyperDeckClient::Snapshot deck;
    deck.state = HyperDeckClient::State::connected;
    deck.transport = "play\r\n\x1b[31m";
    // The fault text comes from the device as well, so its tab must not get through if the fault
    // is shown.
    deck.fault = "disk\tfull";
    const auto deckWords = DeviceStatus::deckText(deck).first;
    // Searches the whole text for raw control characters, since the fault's place and wording are
    // not pinned here. The next check then pins only the start, where the escape byte is written
    // as \x1B with capital hex digits.
    EXPECT_EQ(deckWords.find_first_of("\r\n\t\x1b"), std::string::npos) << deckWords;
    EXPECT_EQ(deckWords.rfind("play\\r\\n\\x1B[31m", 0), 0u) << deckWords;

    EosClient::Snapshot eos;
    eos.state = EosClient::State::connected;
    // 0x7F is a control character above the printable range, so a test for bytes below 0x20 alone
    // would let it through.
    eos.version = "3.2\n\x7f";
    EXPECT_EQ(DeviceStatus::eosText(eos).first, "connected \u00b7 Eos 3.2\\n\\x7F");

    HeloClient::Snapshot helo;
    helo.state = HeloClient::Snapshot::State::failed;
    helo.detail = "refused\r\nby the device";
    EXPECT_EQ(DeviceStatus::heloText(helo).first, "refused\\r\\nby the device");

    ModbusClient::Snapshot box;
    box.state = ModbusClient::Snapshot::State::failed;
    // Also shows that a refusal takes the place of "not connected" for a failed box. The table
    // above tries a refusal only while connecting.
    box.lastRefusal = "no\nroute";
    EXPECT_EQ(DeviceStatus::gpioText(box).first, "no\\nroute");
}

// ---- The lines of a pass and their summary.

struct DeviceStatusLines : ::testing::Test {
    // The rig must be declared before the reference, because members are initialised in order and
    // app is bound through the rig's pointer.
    StatusRig rig;
    StatusApp& app = *rig.app;
    // Taken once per test and used both for stamping frames and for reading the lines. A clock
    // read at each call would add the test's own running time to the ages and make the 3 s edge
    // unsteady.
    platform::MonoTime now = platform::monoNow();

    // Builds the lines afresh on every call, so a test can change the app and simply ask again.
    std::vector<Line> lines() { return DeviceStatus::lines(app, app.dmxRx, now); }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& l : lines()) out.push_back(l.text);
        return out;
    }
    // A frame of a universe on an interface whose last packet came `age`
    // before the pass's time.
    void frame(const std::string& net, int universe, const std::string& iface, std::chrono::nanoseconds age) {
        // The monotonic half of the stamp is set back by the age; the wall-clock half is just the
        // present time. The levels are default ones, since the status line depends on when a frame
        // came and not on its contents.
        app.dmxRx.baseline(net, universe, DMXReceiver::Levels{}, iface, {now - age, platform::wallNow()});
    }
    // The fixed size of 10 by 10 makes the name "Smart" read "Smart (10×10)" in the tests below.
    static VideohubClient::Snapshot connectedHub(const std::string& name) {
        VideohubClient::Snapshot s;
        s.state = VideohubClient::State::connected;
        s.deviceName = name;
        s.inputs = 10;
        s.outputs = 10;
        return s;
    }
};

TEST_F(DeviceStatusLines, KindsComeInTheirOrderEachSortedByByteAndDevicesWithoutAClientHaveNoLine) {
    // The suspended hub gets no client below and so no line. It is listed between the other two,
    // so the skip must not disturb their order.
    VideohubDef b{.name = "b-hub"}, a{.name = "A-hub"}, off{.name = "Spare", .suspended = true};
    app.doc.settings.videohubs = std::vector<VideohubDef>{b, off, a};  // the show's order, not the names'
    app.videohubs["A-hub"] = std::make_shared<StatusHub>("A-hub", connectedHub("Smart"));
    // A hub built without a snapshot reads "disabled" in the expected lines.
    app.videohubs["b-hub"] = std::make_shared<StatusHub>("b-hub");
    // The single-hub client does not count while the show lists hubs.
    app.videohubs["videohub"] = std::make_shared<StatusHub>("videohub", connectedHub("Old"));
    // Two names that differ only in case need two entries and two lines. "Deck" must come first,
    // as D is 0x44 and d is 0x64.
    app.hyperdecks["deck"] = std::make_shared<StatusDeck>("deck", HyperDeckClient::Snapshot{});
    app.hyperdecks["Deck"] = std::make_shared<StatusDeck>("Deck", HyperDeckClient::Snapshot{});
    app.hyperdecks["Gone"] = nullptr;  // a suspended one: no client
    app.galaxies["Amp"] = std::make_shared<StatusGalaxy>("Amp");
    app.ptzCameras["Cam"] = std::make_shared<StatusPTZ>("Cam");
    HeloClient::Snapshot helo;
    helo.state = HeloClient::Snapshot::State::connected;
    app.helos["Rec"] = std::make_shared<StatusHelo>("Rec", helo);
    app.eosConsoles["Ion"] = std::make_shared<StatusEos>("Ion");
    ModbusClient::Snapshot box;
    box.state = ModbusClient::Snapshot::State::connected;
    // The relays are left unset on purpose: the line still has to show "0 relay(s) on" beside the
    // 2 closed inputs.
    box.inputs = deviceStatusBits("11");
    app.gpioBoxes["Box"] = std::make_shared<StatusBox>("Box", box);
    // Names in byte order: capitals before small letters, and a letter past
    // ASCII after both, whatever the language would say.
    app.doc.settings.dmxAliases = {DMXAlias{.name = "\u00e9clairage", .universe = 3}, DMXAlias{.name = "house"},
                                   DMXAlias{.name = "House", .universe = 2}};
    app.doc.settings.midiAliases = {MIDIAlias{.name = "qlab"}, MIDIAlias{.name = "Console"}};
    // Listed in reverse alphabetical order because destinations, like the show's hubs, keep the
    // order of the show: "z-last" has to stay ahead of "a-first".
    app.doc.settings.oscDestinations = {OSCDestination{.name = "z-last", .host = "127.0.0.1"},
                                        OSCDestination{.name = "a-first", .host = ""}};

    // Compares the whole list, so an extra line, a missing one or a swapped kind fails. The alias
    // "house" sets no universe and reads u1.
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "b-hub: disabled",
                           "A-hub: Smart (10\u00d710)",
                           "Deck: connecting",
                           "deck: connecting",
                           "Amp: connecting",
                           "Cam: connecting",
                           "Rec: connected",
                           "Ion: waiting for the console to answer",
                           "Box: connected \u00b7 2 in closed \u00b7 0 relay(s) on",
                           "House: u2 not arriving",
                           "house: u1 not arriving",
                           "\u00e9clairage: u3 not arriving",
                           "Console: not wired on this machine",
                           "qlab: not wired on this machine",
                           "z-last: \u2192 127.0.0.1",
                           "a-first: no host",
                       }));
}

TEST_F(DeviceStatusLines, TheSingleHubIsListedOnlyWhileTheShowDefinesNoHub) {
    app.videohubs["videohub"] = std::make_shared<StatusHub>("videohub", connectedHub("Smart"));
    EXPECT_EQ(texts(), std::vector<std::string>{"videohub: Smart (10\u00d710)"});
    app.doc.settings.videohubs = std::vector<VideohubDef>{};  // an empty list is no list
    EXPECT_EQ(texts(), std::vector<std::string>{"videohub: Smart (10\u00d710)"});
    // "Main" has no client, so it gives no line itself, but listing it is enough to drop the
    // single hub. The result is no lines at all.
    app.doc.settings.videohubs = std::vector<VideohubDef>{VideohubDef{.name = "Main"}};
    EXPECT_TRUE(texts().empty());
}

// The limit is exclusive: an age of 3 s less 1 ns still counts as receiving, and exactly 3 s does
// not.
TEST_F(DeviceStatusLines, AUniverseIsReceivingWhileItsLastFrameIsUnderThreeSecondsOld) {
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    app.machine.slotInterfaces["pinned"] = "eth1";
    app.machine.slotInterfaces["blank"] = "";  // an empty pin is no pin
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, nanoseconds>> frames;  // (interface, age)
        // The expected text for three aliases of the same universe: one pinned to eth1, one with
        // no pin entry, and one whose pin is empty. The last two must behave alike.
        std::string pinned, free, blank;
    };
    const std::vector<Case> cases = {
        {"none heard", {}, "pinned: u7 not arriving via eth1", "free: u7 not arriving", "blank: u7 not arriving"},
        {"just under 3 s",
         {{"eth1", seconds(3) - nanoseconds(1)}},
         "pinned: receiving u7 on eth1",
         "free: receiving u7 on eth1",
         "blank: receiving u7 on eth1"},
        {"exactly 3 s",
         {{"eth1", seconds(3)}},
         "pinned: u7 not arriving via eth1",
         "free: u7 not arriving",
         "blank: u7 not arriving"},
        // The pin is asked alone, even while another interface hears it;
        // unpinned, the first interface in the receiver's order that is
        // fresh answers.
        {"heard elsewhere",
         {{"eth0", milliseconds(10)}, {"eth1", seconds(5)}, {"eth2", milliseconds(20)}},
         "pinned: u7 not arriving via eth1",
         "free: receiving u7 on eth0",
         "blank: receiving u7 on eth0"},
        {"first is stale",
         {{"eth0", seconds(4)}, {"eth1", seconds(5)}, {"eth2", milliseconds(20)}},
         "pinned: u7 not arriving via eth1",
         "free: receiving u7 on eth2",
         "blank: receiving u7 on eth2"},
    };
    for (const auto& c : cases) {
        // Drops the frames of the row before. Without this, a fresh eth0 frame from "heard
        // elsewhere" would answer for the unpinned aliases in "first is stale".
        app.dmxRx.emptyTables();
        for (const auto& [iface, age] : c.frames) frame("sacn", 7, iface, age);
        frame("artnet", 7, "eth1", milliseconds(1));  // another net's universe 7 is not this one
        for (const char* name : {"pinned", "free", "blank"}) {
            // Looking up "free" inserts an empty entry on first use, which reads as no pin, so the
            // alias still behaves as unpinned.
            const auto line = DeviceStatus::dmxLine(DMXAlias{.name = name, .universe = 7},
                                                    app.machine.slotInterfaces[name], app.dmxRx, now);
            const std::string& want = std::string(name) == "pinned" ? c.pinned
                                      : std::string(name) == "free" ? c.free
                                                                    : c.blank;
            EXPECT_EQ(line.text, want) << c.what;
            // The flag is worked out from the wanted text: "receiving" occurs in the good lines
            // and not in "not arriving", so the rows need no column for it.
            EXPECT_EQ(line.ok, want.find("receiving") != std::string::npos) << c.what;
        }
    }
    // A universe past what a receiver numbers is never heard, and says so.
    EXPECT_EQ(
        DeviceStatus::dmxLine(DMXAlias{.name = "huge", .universe = std::int64_t(1) << 40}, "", app.dmxRx, now).text,
        "huge: u1099511627776 not arriving");
}

TEST_F(DeviceStatusLines, AMIDIAliasIsWiredByEitherPortAndADestinationByItsHost) {
    app.machine.midiBindings["out-only"] = MIDIBinding{.outPort = "IAC Bus 1"};
    app.machine.midiBindings["in-only"] = MIDIBinding{.inPort = "USB MIDI"};
    // Ports that are set but empty do not count as wired. The alias "unbound" below has no binding
    // at all and must give the same line.
    app.machine.midiBindings["empty"] = MIDIBinding{.inPort = "", .outPort = ""};
    for (const auto& [alias, want] :
         std::vector<std::pair<std::string, Line>>{{"out-only", {"out-only: wired", true}},
                                                   {"in-only", {"in-only: wired", true}},
                                                   {"empty", {"empty: not wired on this machine", false}},
                                                   {"unbound", {"unbound: not wired on this machine", false}}})
        EXPECT_EQ(DeviceStatus::midiLine(alias, app.machine), want) << alias;
    // The port is given but does not appear in the text, which names the host alone.
    EXPECT_EQ(DeviceStatus::oscLine(OSCDestination{.name = "QLab", .host = "127.0.0.1", .port = 53000}),
              (Line{"QLab: \u2192 127.0.0.1", true}));
    // A port without a host is not enough for the destination to be ok.
    EXPECT_EQ(DeviceStatus::oscLine(OSCDestination{.name = "QLab", .port = 53000}), (Line{"QLab: no host", false}));
}

// The first string is the short summary and the second the tooltip. The summary names failing
// lines only, while the tooltip keeps every line, good ones too, in the order given.
TEST(DeviceStatusSummary, NoLinesAllReportingOrTheFailingOnesInOrder) {
    using S = DeviceStatus::Summary;
    EXPECT_EQ(DeviceStatus::summary({}), (S{"\u00b7 no devices declared in this show \u2014 add them above", ""}));
    EXPECT_EQ(DeviceStatus::summary({{"a: wired", true}, {"b: wired", true}, {"c: \u2192 127.0.0.1", true}}),
              (S{"\u00b7 3 device(s) declared \u00b7 all reporting", "a: wired\nb: wired\nc: \u2192 127.0.0.1"}));
    // The failing lines are picked in order around the good one. The count stays 3 because it
    // covers all declared devices, not the failing ones.
    EXPECT_EQ(
        DeviceStatus::summary({{"A: failed", false}, {"ok: wired", true}, {"B: no host", false}}),
        (S{"\u00b7 3 device(s) declared \u00b7 A: failed  \u00b7 B: no host", "A: failed\nok: wired\nB: no host"}));
}

// ---- The pass.

TEST_F(DeviceStatusLines, ThePassRefreshesTheViewsInOrderAndHandsTheDecksToTheBeacon) {
    // Asks the beacon for its payload and waits, because the bytes arrive through a callback. An
    // undecodable payload gives a text of its own, so it fails as a visible mismatch and is not
    // taken for an empty deck list.
    const auto beaconDecks = [&] {
        std::optional<std::string> decks;
        app.beacon.payloadBytes([&](std::vector<std::uint8_t> bytes) {
            const auto health = beacontest::decodeHealth(bytes);
            decks = health ? health->decks : "(undecodable)";
        });
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this lambda
        // returns a string. If no answer comes, the empty string below is returned.
        EXPECT_TRUE(testsupport::waitUntil([&] { return decks.has_value(); }));
        return decks.value_or("");
    };
    // Read before any pass has run, as the starting point for the check at the end.
    EXPECT_EQ(beaconDecks(), "-");

    app.refreshDeviceStatus();
    // An exact comparison, so a view refreshed twice, left out or out of turn fails. The same five
    // steps are expected whether or not the show has devices.
    EXPECT_EQ(app.asked, (std::vector<std::string>{"faces", "summary", "header", "cells", "marks"}));
    EXPECT_EQ(app.summary, "\u00b7 no devices declared in this show \u2014 add them above");
    EXPECT_EQ(app.tooltip, "");

    HyperDeckClient::Snapshot deck;
    deck.state = HyperDeckClient::State::connected;
    deck.transport = "record";
    app.hyperdecks["Deck 1"] = std::make_shared<StatusDeck>("Deck 1", deck);
    app.hyperdecks["Deck 2"] = nullptr;  // suspended: not a deck the beacon hears of
    app.doc.settings.oscDestinations = {OSCDestination{.name = "QLab"}};
    // The record grows with each pass; without clearing it the next comparison would see ten
    // entries instead of five.
    app.asked.clear();
    app.refreshDeviceStatus();
    EXPECT_EQ(app.asked, (std::vector<std::string>{"faces", "summary", "header", "cells", "marks"}));
    // The count of 2 is "Deck 1" and "QLab", as the deck without a client has no line. The
    // recording deck is ok, so only the destination is named.
    EXPECT_EQ(app.summary, "\u00b7 2 device(s) declared \u00b7 QLab: no host");
    EXPECT_EQ(app.tooltip, "Deck 1: record\nQLab: no host");
    // One deck, the live one, as its snapshot says.
    const auto decks = beaconDecks();
    // The deck list is checked as text: it must open as an array of objects, and the absence of
    // "},{" shows there is no second object.
    EXPECT_EQ(decks.rfind("[{", 0), 0u) << decks;
    EXPECT_EQ(decks.find("},{"), std::string::npos) << decks;
    EXPECT_NE(decks.find("\"host\":\"127.0.0.5\""), std::string::npos) << decks;
    EXPECT_NE(decks.find("\"transport\":\"record\""), std::string::npos) << decks;
}

}  // namespace
