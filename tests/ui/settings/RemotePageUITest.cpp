// The remote page as a whole: what a refill shows, what reading the controls
// stores, the DMX line's refusals (the stored remote kept, the FAULT text
// quoting what was typed) and when the OSC Apply button lights.
#include "ui/settings/RemotePageUI.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

namespace {

// Fills a remote field by field with no check, so a test can store a spelling such as "SACN" that
// choosing sACN in the pop-up would not produce.
RemoteDMX remoteDMXOf(std::string net, std::int64_t universe, std::int64_t channel) {
    RemoteDMX r;
    r.net = std::move(net);
    r.universe = universe;
    r.channel = channel;
    return r;
}

// One typed DMX line. `net` is the pop-up's index, 0 for Art-Net and 1 for sACN, and `uni` and
// `ch` are the raw texts. `stored` is the remote before the read, `out` the one after it. A line
// turned off and a line refused while nothing was stored both leave `out` empty, so `fault` is
// what tells them apart.
struct RemoteDMXCase {
    const char* what;
    int net;
    std::string uni, ch;
    std::optional<RemoteDMX> stored;
    std::optional<RemoteDMX> out;
    std::optional<std::string> fault;
};

TEST(RemoteDMXLine, TypedLineMakesTheRemoteOrIsRefused) {
    const auto kept = remoteDMXOf("sacn", 2, 9);
    // Spells out `kept` as the fault text shows it, with the net's display name instead of the
    // stored "sacn". The two must be changed together.
    const std::string keptTail = " The DMX remote stays on sACN universe 2 channel 9.";
    // The universe's range depends on the net: 0 passes for Art-Net but is refused for sACN, and
    // 32768 is one past Art-Net's top. An empty or blank field means off and gives no fault, even
    // when a remote was stored. The last two rows cover the net's spelling: "SACN" survives while
    // the pop-up still says sACN, and choosing Art-Net replaces it with "artnet".
    const std::vector<RemoteDMXCase> cases{
        {"sACN", 1, "1", "5", std::nullopt, remoteDMXOf("sacn", 1, 5), std::nullopt},
        {"Art-Net universe 0", 0, "0", "512", std::nullopt, remoteDMXOf("artnet", 0, 512), std::nullopt},
        {"blanks trimmed", 0, " 12", "3 ", kept, remoteDMXOf("artnet", 12, 3), std::nullopt},
        {"plus sign", 1, "+7", "+1", std::nullopt, remoteDMXOf("sacn", 7, 1), std::nullopt},
        {"empty universe turns it off", 1, "", "5", kept, std::nullopt, std::nullopt},
        {"blank channel turns it off", 1, "4", "  ", kept, std::nullopt, std::nullopt},
        {"unreadable universe", 1, "1a", "5", kept, kept, "\u201c1a\u201d is not a sACN universe \u2014 use 1\u201363999." + keptTail},
        {"sACN universe 0", 1, "0", "5", kept, kept, "\u201c0\u201d is not a sACN universe \u2014 use 1\u201363999." + keptTail},
        {"sACN universe 64000", 1, "64000", "5", kept, kept,
         "\u201c64000\u201d is not a sACN universe \u2014 use 1\u201363999." + keptTail},
        {"Art-Net universe 32768", 0, "32768", "5", std::nullopt, std::nullopt,
         "\u201c32768\u201d is not a Art-Net universe \u2014 use 0\u201332767. The DMX remote stays off."},
        {"negative universe", 0, "-1", "1", kept, kept, "\u201c-1\u201d is not a Art-Net universe \u2014 use 0\u201332767." + keptTail},
        {"channel 0", 1, "1", "0", kept, kept, "\u201c0\u201d is not a DMX channel \u2014 use 1\u2013512." + keptTail},
        {"channel 513", 1, "1", "513", kept, kept, "\u201c513\u201d is not a DMX channel \u2014 use 1\u2013512." + keptTail},
        {"channel with a letter", 1, "1", "5x", kept, kept, "\u201c5x\u201d is not a DMX channel \u2014 use 1\u2013512." + keptTail},
        {"stored net kept as written", 1, "3", "4", remoteDMXOf("SACN", 1, 1), remoteDMXOf("SACN", 3, 4), std::nullopt},
        {"net changed", 0, "3", "4", remoteDMXOf("SACN", 1, 1), remoteDMXOf("artnet", 3, 4), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto r = readRemoteDMX(c.net, c.uni, c.ch, c.stored);
        EXPECT_EQ(r.remote, c.out) << c.what;
        // The whole sentence is compared, so a change of wording, dash or quotation mark in the
        // fault text fails here.
        EXPECT_EQ(r.fault, c.fault) << c.what;
    }
}

TEST(RemotePageFill, ShowsTheStoredRemote) {
    RemotePageUI page;
    Settings s;
    s.remoteDMX = remoteDMXOf("SACN", 4, 12);
    s.remoteEnableOSC = "/desk/live";
    page.fill(s);
    EXPECT_EQ(page.dmxNetPopup.title(), "sACN") << "the net is compared by what it means";
    EXPECT_EQ(page.dmxUniField.text, "4");
    EXPECT_EQ(page.dmxChField.text, "12");
    EXPECT_EQ(page.enableOSCField.text, "/desk/live");
    // No disable address was set in `s`, so the field shows the default one.
    EXPECT_EQ(page.disableOSCField.text, "/parlane/disable");
    EXPECT_FALSE(page.applyEnabled);

    // The same page is filled again, so this also proves that a fill clears what the previous one
    // left: the pop-up goes back from sACN to Art-Net and both number fields are emptied.
    s.remoteDMX.reset();
    page.fill(s);
    EXPECT_EQ(page.dmxNetPopup.title(), "Art-Net");
    EXPECT_EQ(page.dmxUniField.text, "");
    EXPECT_EQ(page.dmxChField.text, "");
}

TEST(RemotePageRead, UnrelatedEditKeepsWhatTheControlsCannotShow) {
    Settings s;
    RemoteTrigger odd;
    // Lower-case "go_off" is not one of the command pop-up's regular items, so reading the pop-up
    // must not turn it into GO_OFF.
    odd.kind = RemoteTrigger::Kind::mscCmd;
    odd.cmd = "go_off";
    RemoteTrigger far;
    far.kind = RemoteTrigger::Kind::note;
    far.number = 60;
    // One past the last regular channel item, "ch 16".
    far.channel = 17;
    s.remoteEnableMIDI = odd;
    s.remoteDisableMIDI = far;
    s.remoteDMX = remoteDMXOf("SACN", 1, 5);
    s.remoteEnableOSC = "/a";
    RemotePageUI page;
    page.fill(s);
    // read() writes into the settings it is given, so it gets a copy and `s` stays as the
    // reference to compare with.
    Settings back = s;
    EXPECT_TRUE(page.read(back).empty());
    EXPECT_EQ(back.remoteEnableMIDI, s.remoteEnableMIDI);
    EXPECT_EQ(back.remoteDisableMIDI, s.remoteDisableMIDI);
    EXPECT_EQ(back.remoteDMX, s.remoteDMX);
    EXPECT_EQ(back.remoteEnableOSC, "/a");
    EXPECT_EQ(back.remoteDisableOSC, "/parlane/disable") << "the shown default is stored by the first edit";
}

TEST(RemotePageRead, RefusedDMXKeepsTheRemoteAndTheRestIsStored) {
    Settings s;
    s.remoteDMX = remoteDMXOf("artnet", 1, 5);
    RemotePageUI page;
    page.fill(s);
    // Above the top channel of 512. The net and universe stay valid, so the single fault expected
    // below can come from the channel alone.
    page.dmxChField.text = "600";
    // Both addresses are edited before the same read, to show that a refused DMX line does not
    // hold back the rest of the page.
    page.enableOSCField.text = "  /desk/live ";
    page.disableOSCField.text = "";
    const auto faults = page.read(s);
    // Stops the test here on a wrong count, since the next line indexes the first fault.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("\u201c600\u201d"), std::string::npos);
    EXPECT_EQ(s.remoteDMX, remoteDMXOf("artnet", 1, 5));
    EXPECT_EQ(page.dmxChField.text, "5") << "the refused line shows the kept remote again";
    EXPECT_EQ(s.remoteEnableOSC, "/desk/live");
    // An emptied field is stored as no address at all, not as an empty string or a copy of the
    // default.
    EXPECT_EQ(s.remoteDisableOSC, std::nullopt);
}

// A field shows what it now stands for: blanks trimmed off, an emptied
// field the default address that answers in its place.
TEST(RemotePageRead, AddressFieldsShowTheAddressesInForce) {
    Settings s;
    // A stored address other than the default, so blanking the field has something to remove.
    s.remoteDisableOSC = "/desk/dark";
    RemotePageUI page;
    page.fill(s);
    page.enableOSCField.text = "  /desk/live\t";
    page.disableOSCField.text = " \t ";
    EXPECT_TRUE(page.read(s).empty());
    EXPECT_EQ(page.enableOSCField.text, "/desk/live");
    EXPECT_EQ(page.disableOSCField.text, "/parlane/disable");
    EXPECT_EQ(s.remoteDisableOSC, std::nullopt);
    // Must come after read(): it compares the fields with the settings, which now hold the new
    // addresses.
    page.refreshApplyState(s);
    EXPECT_FALSE(page.applyEnabled);
}

// Apply compares what a field stands for with the address in force. Both sides fall back to the
// default when empty, and blanks around the typed text do not count.
TEST(RemotePageApply, LightsExactlyWhenAnAddressDiffers) {
    struct ApplyCase {
        const char* what;
        std::optional<std::string> storedEnable;
        std::string enableText, disableText;
        bool lit;
    };
    // With nothing stored, " /parlane/enable" plus a tab trims to the default and stays dark,
    // while "/parlane/Enable" differs by case and lights. With "/desk/live" stored, an emptied
    // field stands for the default, which is a change, so it lights too.
    const std::vector<ApplyCase> cases{
        {"empty field, none stored", std::nullopt, "", "", false},
        {"default typed, none stored", std::nullopt, "/parlane/enable", "/parlane/disable", false},
        {"blanks around the default", std::nullopt, " /parlane/enable\t", "", false},
        {"capital letter", std::nullopt, "/parlane/Enable", "", true},
        {"new address", std::nullopt, "/desk/live", "", true},
        {"stored address shown", "/desk/live", "/desk/live", "", false},
        {"stored address cleared", "/desk/live", "", "", true},
        {"disable differs", std::nullopt, "", "/desk/dark", true},
    };
    for (const auto& c : cases) {
        Settings s;
        s.remoteEnableOSC = c.storedEnable;
        RemotePageUI page;
        // The texts are set without a fill first, so an empty string here is really an empty field
        // and not the default address a fill would show.
        page.enableOSCField.text = c.enableText;
        page.disableOSCField.text = c.disableText;
        page.refreshApplyState(s);
        EXPECT_EQ(page.applyEnabled, c.lit) << c.what;
    }
}

TEST(RemotePageApply, ApplyStoresTheAddressAndDarkens) {
    Settings s;
    RemotePageUI page;
    page.fill(s);
    page.enableOSCField.text = "/desk/live";
    page.refreshApplyState(s);
    // Without this, the dark button at the end would prove nothing, as it could have been dark all
    // along.
    ASSERT_TRUE(page.applyEnabled);
    EXPECT_TRUE(page.read(s).empty());
    page.refreshApplyState(s);
    EXPECT_EQ(s.remoteEnableOSC, "/desk/live");
    EXPECT_FALSE(page.applyEnabled);
}

TEST(RemotePageFill, NumbersAlikeUnderAGermanLocale) {
    // Checked before the C++ locale is touched: std::locale throws for a name the system does not
    // know, while this ends the test with a readable message.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the test needs the de_DE.UTF-8 locale";
    const auto before = std::locale::global(std::locale("de_DE.UTF-8"));
    Settings s;
    // Five digits, because German formatting groups thousands: a stream using the global locale
    // could write 12345 as "12.345", which would not read back as a universe.
    s.remoteDMX = remoteDMXOf("artnet", 12345, 500);
    RemotePageUI page;
    page.fill(s);
    EXPECT_EQ(page.dmxUniField.text, "12345");
    Settings back = s;
    // EXPECT rather than ASSERT, because an early return would skip the two lines that restore the
    // locale and leave later tests in this process running under the German one.
    EXPECT_TRUE(page.read(back).empty());
    std::locale::global(before);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(back.remoteDMX, s.remoteDMX);
}

}  // namespace
