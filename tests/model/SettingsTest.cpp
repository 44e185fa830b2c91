// Show settings: defaults and effective values, the keys read and written,
// unset settings staying unset, and the round trip of random settings.
#include "ModelGenerator.h"
#include "model/JsonCodec.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace settings_test {

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

namespace {

// For texts that are expected to read well. A failed read is reported with its text and replaced
// by default settings, so later checks may fail as a consequence; look at the first failure. Tests
// of bad input call decodeText directly.
Settings settings(const std::string& text) {
    auto r = decodeText<Settings>(text);
    EXPECT_TRUE(r.ok()) << text << " " << r.error.description();
    return r.value.value_or(Settings{});
}

std::string compact(const Settings& s) {
    auto w = encodeText(s, Style::compact);
    EXPECT_TRUE(w.ok()) << w.error;
    return w.text;
}

// Collects the top-level keys that a save would write, not those of nested objects. Comparing keys
// shows whether an unset setting stayed out of the output, which comparing values cannot.
std::set<std::string> keysOf(const Settings& s) {
    std::set<std::string> keys;
    // The named variable is needed: items() refers to the JSON value it is called on, and a
    // temporary inside the range-for could be destroyed before the loop runs.
    nlohmann::json written = jsonio::write(s);
    for (const auto& item : written.items()) keys.insert(item.key());
    return keys;
}

// These settings have no unset state, so they are written even at their defaults. The keys
// midiSlots and dmxSlots belong to the fields midiAliases and dmxAliases.
const std::set<std::string> plainKeys = {"midiSlots",    "dmxSlots",        "oscInEnabled",
                                         "oscInPort",    "oscDestinations", "startEnabled",
                                         "videohubEnabled", "videohubHost", "midiOutName"};

// Random settings with every field set or not, nested values included.
class SettingsGenerator {
public:
    // The seed decides the sequence of draws, so the seed printed by a failing test leads back to
    // the same choices.
    explicit SettingsGenerator(std::uint64_t seed) : g_(seed) {}

    template <class T, class Make>
    std::vector<T> list(Make make) {
        std::vector<T> out;
        // The count is drawn once and counted down. A draw in the loop condition would be repeated
        // on each pass.
        for (std::size_t n = g_.pick(3); n > 0; --n) out.push_back(make());
        return out;
    }
    // Gives three distinct states: unset, set but empty, and filled. The round trip must keep
    // unset and empty apart, since one writes no key and the other writes [].
    template <class T, class Make>
    std::optional<std::vector<T>> maybeList(Make make) {
        if (g_.coin()) return std::nullopt;
        return list<T>(make);
    }
    // Covers the whole 16-bit range, including 0, which the reader accepts as a port.
    std::uint16_t port() { return static_cast<std::uint16_t>(g_.pick(65536)); }
    // Unset and an empty list are both produced, as in maybeList. The ids stay below 128.
    std::optional<MSCAddress::IDList> ids() {
        if (g_.coin()) return std::nullopt;
        MSCAddress::IDList out;
        for (std::size_t n = g_.pick(4); n > 0; --n) out.push_back(static_cast<int>(g_.pick(128)));
        return out;
    }
    template <class D>
    D device() {
        // Braces fill the fields by position, so this suits the device types that begin with two
        // texts, an optional text and two optional booleans. Braces also fix the evaluation order
        // from left to right, which keeps the draws for a seed the same with any compiler;
        // arguments in parentheses would not.
        return D{g_.text(), g_.text(), g_.maybeText(), g_.maybeBool(), g_.maybeBool()};
    }
    GPIOChannel channel() { return GPIOChannel{g_.maybeText(), g_.maybeInt(), g_.maybeText(), g_.maybeBool()}; }
    RemoteTrigger trigger() {
        RemoteTrigger t;
        // Taking the kind from allKinds covers newly added kinds without a change here. The index
        // relies on pick(n) staying below n.
        t.kind = RemoteTrigger::allKinds[g_.pick(RemoteTrigger::allKinds.size())];
        t.number = g_.integer();
        t.value = g_.maybeInt();
        t.channel = g_.maybeInt();
        // The fields are filled whatever the kind, so a note may carry a cue or a command. Reading
        // and writing must keep such unused fields.
        t.cue = g_.maybeText();
        t.list = g_.maybeText();
        t.cmd = g_.maybeText();
        return t;
    }
    CameraLink link() {
        // The id is not drawn from g_, so the seed does not determine it. The numbers passed to
        // maybe() are drawn before it is called, so they use up a draw even when the result is
        // unset.
        return CameraLink{Uuid::random(), g_.text(), g_.text(), g_.text(), g_.integer(), g_.maybeBool(),
                          g_.maybe(g_.number()), g_.maybe(g_.number()), g_.maybe(g_.number())};
    }
    LegacyCameraPatch patch() {
        auto row = [this] { return LegacyCameraPatch::Row{g_.text(), g_.integer(), g_.maybeBool()}; };
        return LegacyCameraPatch{g_.text(), g_.text(), g_.integer(), g_.maybeBool(),
                                 maybeList<LegacyCameraPatch::Row>(row)};
    }

    // Fills the fields one statement at a time from one generator, so moving a statement changes
    // what a given seed produces. A new setting needs its own statement here; without one it keeps
    // its default and the random round trip says nothing about other values.
    Settings make() {
        Settings s;
        s.beaconEnabled = g_.maybeBool();
        s.beaconPort = g_.maybe(port());
        s.beaconInterfaces = g_.maybeText();
        // Not limited to a valid range on purpose of the round trip: stored values must come back
        // unchanged, and bounds are applied by the eff... methods when the value is used.
        s.mscOutDeviceID = g_.maybeInt();
        s.mscNoDefault = g_.maybeBool();
        s.mscOutFormat = g_.maybeInt();
        s.galaxies = maybeList<GalaxyDevice>([this] {
            return GalaxyDevice{g_.text(), g_.text(), port(), g_.maybeText(), g_.maybeBool(), g_.maybeBool()};
        });
        s.midiInEnabled = g_.maybeBool();
        // list, not maybeList: this field is a plain vector with no unset state, so an empty list
        // is its lowest case.
        s.midiAliases = list<MIDIAlias>([this] {
            return MIDIAlias{g_.text(), g_.coin(), g_.maybeInt(), ids(), ids(), g_.maybeInt(), g_.maybeInt()};
        });
        s.dmxAliases = list<DMXAlias>([this] { return DMXAlias{g_.text(), g_.text(), g_.integer(), g_.maybeInt()}; });
        s.oscInEnabled = g_.coin();
        s.oscInPort = port();
        s.oscInTCP = g_.maybeBool();
        s.oscInTCPFraming = g_.maybeText();
        s.applyStateOnEnable = g_.maybeBool();
        s.oscDestinations = list<OSCDestination>(
            [this] { return OSCDestination{g_.text(), g_.text(), port(), g_.maybeText()}; });
        s.startEnabled = g_.coin();
        // The trigger is assigned under a coin toss so that the optional also stays unset for some
        // seeds.
        if (g_.coin()) s.remoteEnableMIDI = trigger();
        if (g_.coin()) s.remoteDisableMIDI = trigger();
        s.remoteEnableOSC = g_.maybeText();
        s.remoteDisableOSC = g_.maybeText();
        if (g_.coin()) s.remoteDMX = RemoteDMX{g_.text(), g_.integer(), g_.integer()};
        s.artnetLegacyBroadcast = g_.maybeBool();
        s.sacnPriority = g_.maybeInt();
        s.sacnIPv4 = g_.maybeBool();
        s.sacnIPv6 = g_.maybeBool();
        s.backupsEnabled = g_.maybeBool();
        s.backupKeep = g_.maybeInt();
        s.videohubEnabled = g_.coin();
        s.videohubHost = g_.text();
        s.videohubs = maybeList<VideohubDef>([this] { return device<VideohubDef>(); });
        s.hyperdecks = maybeList<HyperDeckDef>([this] { return device<HyperDeckDef>(); });
        s.cameras = maybeList<CameraDef>([this] { return device<CameraDef>(); });
        s.ptzCameras = maybeList<PTZDef>([this] {
            return PTZDef{g_.text(), g_.text(), g_.maybeText(), g_.maybeBool(), g_.integer(), g_.integer(),
                          g_.maybeBool()};
        });
        s.eosConsoles = maybeList<EosDef>([this] { return device<EosDef>(); });
        s.gpioBoxes = maybeList<GPIOBoxDef>([this] {
            // Filled by name rather than by braces, which allows onMonitor to be left out.
            GPIOBoxDef b;
            b.name = g_.text();
            b.host = g_.text();
            b.unit = g_.maybeInt();
            b.profile = g_.maybeText();
            b.inputs = g_.maybeInt();
            b.relays = g_.maybeInt();
            b.pollMs = g_.maybeInt();
            b.inputChannels = maybeList<GPIOChannel>([this] { return channel(); });
            b.relayChannels = maybeList<GPIOChannel>([this] { return channel(); });
            b.suspended = g_.maybeBool();
            return b;  // onMonitor never survives a read, so it is never made
        });
        s.helos = maybeList<HeloDef>([this] { return device<HeloDef>(); });
        s.cameraLinks = maybeList<CameraLink>([this] { return link(); });
        s.dmxLossSeconds = g_.maybe(g_.number());
        s.dmxSilentSeconds = g_.maybe(g_.number());
        s.debounceMs = g_.maybeInt();
        s.cameraPatches = maybeList<LegacyCameraPatch>([this] { return patch(); });
        s.midiOutName = g_.text();
        return s;
    }

private:
    // Shared by all the helpers above. Each draw advances it, so the order of calls is part of
    // what a seed means.
    ModelGenerator g_;
};

} // namespace

TEST(Settings, EmptyObjectLeavesEverySettingUnsetAndGivesTheEffectiveDefaults) {
    Settings s = settings("{}");
    // Only the migration marker differs from a new show's settings.
    EXPECT_FALSE(s.mscNoDefault.has_value());
    Settings fresh;
    // A new Settings object starts with the marker set to true, while a file without the key reads
    // as unset. That difference is what tells a new show from an older one, so the reader must not
    // fill in the default.
    EXPECT_EQ(fresh.mscNoDefault, std::optional<bool>(true));
    fresh.mscNoDefault.reset();
    EXPECT_EQ(s, fresh);

    EXPECT_TRUE(s.midiAliases.empty());
    EXPECT_TRUE(s.dmxAliases.empty());
    EXPECT_TRUE(s.oscDestinations.empty());
    EXPECT_FALSE(s.oscInEnabled);
    EXPECT_EQ(s.oscInPort, 57130);
    EXPECT_FALSE(s.startEnabled);
    EXPECT_FALSE(s.videohubEnabled);
    EXPECT_EQ(s.videohubHost, "");
    EXPECT_EQ(s.midiOutName, "Parlane Out");

    // The eff... methods supply the defaults at the time of use and leave the stored optionals
    // unset. Storing them instead would add keys to the next save, which the key check below would
    // catch.
    EXPECT_TRUE(s.effBeaconEnabled());
    EXPECT_EQ(s.effBeaconPort(), 57131);
    EXPECT_FALSE(s.beaconInterfaces.has_value());
    // There is no default device ID to fall back on: unset stays unset here, unlike the format
    // below, which falls back to 127.
    EXPECT_EQ(s.effMSCOutDeviceID(), std::nullopt);
    EXPECT_EQ(s.effMSCOutFormat(), 127);
    EXPECT_FALSE(s.galaxies.has_value());
    EXPECT_TRUE(s.effMidiInEnabled());
    EXPECT_TRUE(s.effOscInTCP());
    EXPECT_EQ(s.effOscInTCPFraming(), "auto");
    EXPECT_TRUE(s.effApplyStateOnEnable());
    EXPECT_FALSE(s.remoteEnableMIDI.has_value());
    EXPECT_FALSE(s.remoteDisableMIDI.has_value());
    EXPECT_EQ(s.effRemoteEnableOSC(), "/parlane/enable");
    EXPECT_EQ(s.effRemoteDisableOSC(), "/parlane/disable");
    EXPECT_FALSE(s.remoteDMX.has_value());
    EXPECT_FALSE(s.effArtnetLegacyBroadcast());
    EXPECT_EQ(s.effSacnPriority(), 100);
    EXPECT_TRUE(s.effSacnIPv4());
    EXPECT_FALSE(s.effSacnIPv6());
    EXPECT_TRUE(s.effBackupsEnabled());
    EXPECT_EQ(s.effBackupKeep(), 50);
    EXPECT_TRUE(s.effVideohubs().empty());
    EXPECT_DOUBLE_EQ(s.effDmxLossSeconds(), 2.5);
    EXPECT_DOUBLE_EQ(s.effDmxSilentSeconds(), 10.0);
    EXPECT_EQ(s.effDebounceMs(), 100);
    EXPECT_FALSE(s.cameraPatches.has_value());

    // A save invents no optional key: only the nine plain ones are written.
    EXPECT_EQ(compact(s), R"({"dmxSlots":[],"midiOutName":"Parlane Out","midiSlots":[],"oscDestinations":[],)"
                          R"("oscInEnabled":false,"oscInPort":57130,"startEnabled":false,"videohubEnabled":false,)"
                          R"("videohubHost":""})");
    EXPECT_EQ(keysOf(s), plainKeys);

    // A new show writes its migration marker from the first save.
    std::set<std::string> freshKeys = plainKeys;
    // With the nine plain keys this makes ten for a new show.
    freshKeys.insert("mscNoDefault");
    EXPECT_EQ(keysOf(Settings{}), freshKeys);
}

TEST(Settings, EveryKeyIsReadAndWrittenBack) {
    // Ties this test to the field list: adding or removing a setting stops the build until the
    // count, and with it the text below, is brought up to date.
    static_assert(std::tuple_size_v<decltype(Settings::jsonFields())> == 43);
    // The scalar values differ from the effective defaults, so a key that is not read shows up as
    // a default in the checks below: backupKeep is 3 rather than 50, and debounceMs is 0 rather
    // than 100, which also proves that a set 0 is not mistaken for unset.
    const std::string text =
        R"({"beaconEnabled":false,"beaconPort":6000,"beaconInterfaces":"eth0, wlan0","mscOutDeviceID":5,)"
        R"("mscNoDefault":true,"mscOutFormat":1,"galaxies":[{"name":"G","host":"10.0.0.2"}],)"
        R"("midiInEnabled":false,"midiSlots":[{"name":"Desk"}],"dmxSlots":[{"name":"FOH"}],)"
        R"("oscInEnabled":true,"oscInPort":9000,"oscInTCP":false,"oscInTCPFraming":"slip",)"
        R"("applyStateOnEnable":false,"oscDestinations":[{"name":"QLab","host":"10.0.0.3","port":53000}],)"
        R"("startEnabled":true,"remoteEnableMIDI":{"kind":"cc","number":7,"value":127},)"
        R"("remoteDisableMIDI":{"kind":"mscCmd","cmd":"ALL_OFF"},"remoteEnableOSC":"/on",)"
        R"("remoteDisableOSC":"/off","remoteDMX":{"universe":1,"channel":512},"artnetLegacyBroadcast":true,)"
        R"("sacnPriority":150,"sacnIPv4":false,"sacnIPv6":true,"backupsEnabled":false,"backupKeep":3,)"
        R"("videohubEnabled":true,"videohubHost":"10.0.0.4","videohubs":[{"name":"Hub","host":"10.0.0.5"}],)"
        R"("hyperdecks":[{"name":"Deck","host":"10.0.0.6"}],"cameras":[{"name":"Cam","host":"10.0.0.7"}],)"
        R"("ptzCameras":[{"name":"PTZ","host":"10.0.0.8"}],"eosConsoles":[{"name":"Eos","host":"10.0.0.9"}],)"
        R"("gpioBoxes":[{"name":"Box","host":"10.0.0.10","inputs":1,"relays":1,"onMonitor":true}],)"
        R"("helos":[{"name":"Helo","host":"10.0.0.11"}],)"
        R"("cameraLinks":[{"id":"6B1B8C52-1C8A-4C59-9E0A-5E1E0B7A2F10","camera":"Cam","param":"iris",)"
        R"("slot":"FOH","channel":1}],"dmxLossSeconds":0.5,"dmxSilentSeconds":30,"debounceMs":0,)"
        R"("cameraPatches":[{"camera":"Cam","slot":"FOH","start":10}],"midiOutName":"Show Out"})";
    Settings s = settings(text);
    // An optional key that was not read would be left out of the output, so a full count shows
    // that none was lost.
    EXPECT_EQ(keysOf(s).size(), 43u);
    ASSERT_EQ(s.midiAliases.size(), 1u);
    EXPECT_EQ(s.midiAliases[0].name, "Desk");
    ASSERT_EQ(s.dmxAliases.size(), 1u);
    // The nets left out of the text get different defaults: "sacn" for a DMX alias, "artnet" for
    // the remote DMX switch.
    EXPECT_EQ(s.dmxAliases[0].net, "sacn");
    ASSERT_TRUE(s.remoteDMX);
    EXPECT_EQ(s.remoteDMX->net, "artnet");
    ASSERT_TRUE(s.remoteDisableMIDI);
    EXPECT_EQ(s.remoteDisableMIDI->kind, RemoteTrigger::Kind::mscCmd);
    // The boxes are read by their own reader, old Monitor flag and all.
    ASSERT_TRUE(s.gpioBoxes && s.gpioBoxes->size() == 1u);
    EXPECT_FALSE((*s.gpioBoxes)[0].onMonitor.has_value());
    // The box has one input and one relay, and both are counted once the old flag is gone: 1 + 1 =
    // 2.
    EXPECT_EQ((*s.gpioBoxes)[0].monitoredCount(), 2);

    EXPECT_FALSE(s.effBeaconEnabled());
    EXPECT_EQ(s.effBeaconPort(), 6000);
    EXPECT_EQ(s.effMSCOutDeviceID(), std::optional<int>(5));
    EXPECT_EQ(s.effMSCOutFormat(), 1);
    EXPECT_FALSE(s.effMidiInEnabled());
    EXPECT_FALSE(s.effOscInTCP());
    EXPECT_EQ(s.effOscInTCPFraming(), "slip");
    EXPECT_FALSE(s.effApplyStateOnEnable());
    EXPECT_EQ(s.effRemoteEnableOSC(), "/on");
    EXPECT_EQ(s.effRemoteDisableOSC(), "/off");
    EXPECT_TRUE(s.effArtnetLegacyBroadcast());
    EXPECT_EQ(s.effSacnPriority(), 150);
    EXPECT_FALSE(s.effSacnIPv4());
    EXPECT_TRUE(s.effSacnIPv6());
    EXPECT_FALSE(s.effBackupsEnabled());
    EXPECT_EQ(s.effBackupKeep(), 3);
    EXPECT_DOUBLE_EQ(s.effDmxLossSeconds(), 0.5);
    EXPECT_DOUBLE_EQ(s.effDmxSilentSeconds(), 30.0);
    EXPECT_EQ(s.effDebounceMs(), 0);
    EXPECT_EQ(s.midiOutName, "Show Out");

    std::string written = compact(s);
    // Equality after a second read shows that nothing was lost, and the next check shows that the
    // written text is already in its final form.
    EXPECT_EQ(settings(written), s);
    EXPECT_EQ(compact(settings(written)), written);
}

TEST(Settings, EffectiveValuesHoldTheirBounds) {
    struct Case {
        const char* text;
        std::optional<int> mscDevice;
        int mscFormat;
        // 64-bit, because these stored integers may span the full range, as the last row shows.
        std::int64_t backupKeep, debounceMs;
    };
    // The device ID and format are held to 0..127, backupKeep to at least 1 and debounceMs to at
    // least 0; 500 and 2500 pass through unchanged. The last row requires bounding before any
    // narrowing to int: 9223372036854775807 cut to 32 bits is -1, which would then be raised to 0
    // instead of giving the expected 127.
    const Case cases[] = {
        {R"({"mscOutDeviceID":-3,"mscOutFormat":200,"backupKeep":0,"debounceMs":-20})", 0, 127, 1, 0},
        {R"({"mscOutDeviceID":300,"mscOutFormat":-5,"backupKeep":-9,"debounceMs":0})", 127, 0, 1, 0},
        {R"({"mscOutDeviceID":0,"mscOutFormat":0,"backupKeep":1,"debounceMs":1})", 0, 0, 1, 1},
        {R"({"mscOutDeviceID":127,"mscOutFormat":127,"backupKeep":500,"debounceMs":2500})", 127, 127, 500, 2500},
        {R"({"mscOutDeviceID":-9223372036854775808,"mscOutFormat":9223372036854775807,)"
         R"("backupKeep":-9223372036854775808,"debounceMs":-9223372036854775808})",
         0, 127, 1, 0},
    };
    for (const auto& c : cases) {
        Settings s = settings(c.text);
        EXPECT_EQ(s.effMSCOutDeviceID(), c.mscDevice) << c.text;
        EXPECT_EQ(s.effMSCOutFormat(), c.mscFormat) << c.text;
        EXPECT_EQ(s.effBackupKeep(), c.backupKeep) << c.text;
        EXPECT_EQ(s.effDebounceMs(), c.debounceMs) << c.text;
        // The stored values stay as they were.
        EXPECT_EQ(settings(compact(s)), s) << c.text;
    }
    // The DMX timeouts are taken as they are.
    Settings t = settings(R"({"dmxLossSeconds":-1,"dmxSilentSeconds":0})");
    // A negative timeout and a zero one are returned as stored, so code using them has to cope
    // with both.
    EXPECT_DOUBLE_EQ(t.effDmxLossSeconds(), -1.0);
    EXPECT_DOUBLE_EQ(t.effDmxSilentSeconds(), 0.0);
}

TEST(Settings, LegacySingleVideohub) {
    struct Case {
        const char* text;
        std::vector<std::string> names, hosts;
    };
    // A list with entries wins over the old pair. An empty list counts like a missing one, so the
    // pair still yields one hub named "videohub". The pair needs both the enabled flag and a host;
    // without either one there is no hub.
    const Case cases[] = {
        {R"({"videohubEnabled":true,"videohubHost":"10.0.0.4"})", {"videohub"}, {"10.0.0.4"}},
        {R"({"videohubEnabled":true,"videohubHost":"10.0.0.4","videohubs":[]})", {"videohub"}, {"10.0.0.4"}},
        {R"({"videohubEnabled":true,"videohubHost":"10.0.0.4","videohubs":[{"name":"Hub","host":"h"}]})",
         {"Hub"},
         {"h"}},
        {R"({"videohubEnabled":true,"videohubHost":""})", {}, {}},
        {R"({"videohubEnabled":false,"videohubHost":"10.0.0.4"})", {}, {}},
    };
    for (const auto& c : cases) {
        Settings s = settings(c.text);
        auto hubs = s.effVideohubs();
        // Fatal, because the loop below indexes names and hosts by the position in hubs.
        ASSERT_EQ(hubs.size(), c.names.size()) << c.text;
        // legacyVideohub() must itself give way to a filled list: in the "Hub" row the pair is
        // enabled and has a host, yet no legacy hub is expected.
        EXPECT_EQ(s.legacyVideohub().has_value(), c.names == std::vector<std::string>{"videohub"}) << c.text;
        for (std::size_t i = 0; i < hubs.size(); ++i) {
            EXPECT_EQ(hubs[i].name, c.names[i]) << c.text;
            EXPECT_EQ(hubs[i].host, c.hosts[i]) << c.text;
            EXPECT_FALSE(hubs[i].mac || hubs[i].followMAC || hubs[i].suspended) << c.text;
        }
        // The legacy pair is written back as it was, and no list is invented.
        auto back = jsonio::write(s);
        EXPECT_EQ(back["videohubEnabled"], s.videohubEnabled) << c.text;
        EXPECT_EQ(back["videohubHost"], s.videohubHost) << c.text;
        // contains() rather than back["videohubs"], since operator[] on a non-const object would
        // insert a null for a missing key. An empty list that was given is written back, so the
        // first two rows differ here though their hubs are equal.
        EXPECT_EQ(back.contains("videohubs"), s.videohubs.has_value()) << c.text;
    }
}

TEST(Settings, AliasesLiveUnderTheirSlotKeysAndUnknownKeysAreDropped) {
    // The C++ field names are not accepted as keys. "Old" stands under midiAliases and dmxAliases
    // and must not reach the settings; the entries under the slot keys must.
    Settings s = settings(R"({"midiAliases":[{"name":"Old"}],"dmxAliases":[{"name":"Old"}],"midiSlots":[{"name":"Desk"}],)"
                          R"("dmxSlots":[{"name":"FOH","net":"artnet","universe":0}],"futureKey":{"a":1},"x":null})");
    ASSERT_EQ(s.midiAliases.size(), 1u);
    EXPECT_EQ(s.midiAliases[0].name, "Desk");
    ASSERT_EQ(s.dmxAliases.size(), 1u);
    EXPECT_EQ(s.dmxAliases[0].universe, 0);
    auto keys = keysOf(s);
    // Equal sets mean that futureKey, x and both alias names are gone after one read and write.
    EXPECT_EQ(keys, plainKeys);

    // A null counts as absent: an optional stays unset, a plain field keeps its default.
    Settings n = settings(R"({"debounceMs":null,"oscInPort":null,"mscNoDefault":null})");
    EXPECT_FALSE(n.debounceMs || n.mscNoDefault);
    EXPECT_EQ(n.oscInPort, 57130);
}

TEST(Settings, WrongTypesAndOutOfRangeNumbersFailTheRead) {
    // The two ends of the port range are accepted; the cases below begin one step outside them.
    EXPECT_EQ(settings(R"({"oscInPort":0})").oscInPort, 0);
    EXPECT_EQ(settings(R"({"oscInPort":65535})").oscInPort, 65535);
    struct Case {
        const char* text;
        const char* path;
    };
    // Ports must be checked before they are narrowed to 16 bits, where 65536 would wrap to 0 and
    // 70000 to 4464. Types are not converted either: 1 is no boolean, "50" no number and 1.5 no
    // integer. Paths lead into nested values with index and key, and a missing required key is
    // named as well, as in cameras[0].host.
    const Case cases[] = {
        {R"({"oscInPort":-1})", "oscInPort"},
        {R"({"oscInPort":65536})", "oscInPort"},
        {R"({"beaconPort":70000})", "beaconPort"},
        {R"({"debounceMs":1.5})", "debounceMs"},
        {R"({"backupKeep":"50"})", "backupKeep"},
        {R"({"oscInEnabled":1})", "oscInEnabled"},
        {R"({"sacnIPv6":"false"})", "sacnIPv6"},
        {R"({"dmxLossSeconds":"2.5"})", "dmxLossSeconds"},
        {R"({"midiOutName":7})", "midiOutName"},
        {R"({"midiSlots":{}})", "midiSlots"},
        {R"({"cameras":[{"name":"Cam"}]})", "cameras[0].host"},
        {R"({"remoteEnableMIDI":{"kind":"sysex"}})", "remoteEnableMIDI.kind"},
        {R"({"oscDestinations":[{"port":99999}]})", "oscDestinations[0].port"},
        {R"({"cameraLinks":[{"id":"nope","camera":"","param":"","slot":"","channel":1}]})", "cameraLinks[0].id"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<Settings>(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error.path, c.path) << c.text;
    }
    // A null as the whole document fails, although a null under a key counts as absent.
    for (const char* notAnObject : {"[]", "null", "true", "\"settings\"", "3"})
        EXPECT_FALSE(decodeText<Settings>(notAnObject).ok()) << notAnObject;
}

TEST(Settings, RandomSettingsRoundTrip) {
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        Settings s = SettingsGenerator(seed).make();
        // Odd seeds use the pretty style and even ones the compact style, so both writers get 200
        // of the 400 runs.
        auto style = seed % 2 ? Style::pretty : Style::compact;
        auto first = encodeText(s, style);
        ASSERT_TRUE(first.ok()) << "seed " << seed << ": " << first.error;
        auto back = decodeText<Settings>(first.text);
        ASSERT_TRUE(back.ok()) << "seed " << seed << ": " << back.error.description() << "\n" << first.text;
        EXPECT_TRUE(*back.value == s) << "seed " << seed << "\n" << first.text;
        // The same bytes again, not just equal values: a setting whose text changed from save to
        // save would fail here even if it compared equal.
        EXPECT_EQ(encodeText(*back.value, style).text, first.text) << "seed " << seed;
        // HasFailure also counts the non-fatal EXPECTs, so the run stops at the first bad seed
        // instead of printing the settings of many.
        if (HasFailure()) return;
    }
}

}  // namespace settings_test
