// The listen, MSC out, show and this-machine sections' decisions without
// widgets: what a fresh show shows, what each typed text stores (clamped,
// refused with a FAULT text, or not set), and that what the controls cannot
// say is kept as stored.
#include "ui/settings/ListenSectionUI.h"
#include "ui/settings/MachineSectionUI.h"
#include "ui/settings/MscOutUI.h"
#include "ui/settings/ShowSectionUI.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// These tests work on plain structs. fill() copies the settings into what the controls would show,
// a test changes that as an operator would, and read() writes it back. Here only fill() runs, on
// settings nobody has touched.
TEST(SettingsSectionsUI, AFreshShowShowsEveryDefault) {
    const Settings fresh;
    ListenSectionUI listen;
    listen.fill(fresh);
    EXPECT_FALSE(listen.oscIn.on);
    EXPECT_EQ(listen.port.text, "57130");
    EXPECT_TRUE(listen.tcp.on);
    EXPECT_EQ(listen.framing.title(), "framing: auto");
    EXPECT_TRUE(listen.framingEnabled);
    EXPECT_TRUE(listen.midiIn.on);

    MscOutUI msc;
    msc.fill(fresh);
    EXPECT_EQ(msc.device.text, "");
    EXPECT_EQ(msc.device.placeholder, "not set");
    // With no default to offer there is no suggestion, unlike the format below, whose 127 is both
    // shown and suggested.
    EXPECT_EQ(msc.device.suggested, std::nullopt);
    EXPECT_EQ(msc.format.text, "127");
    EXPECT_EQ(msc.format.suggested, "127");

    ShowSectionUI show;
    show.fill(fresh);
    EXPECT_EQ(show.start.selected, 0);
    EXPECT_TRUE(show.applyState.on);
    EXPECT_TRUE(show.beacon.on);
    EXPECT_TRUE(show.backups.on);
    // Holds a reference to the field inside show, so the loop checks the filled fields themselves
    // without copying them.
    struct Shown {
        const SettingsField& field;
        const char* text;
    };
    for (const auto& [field, text] : {Shown{show.beaconPort, "57131"}, Shown{show.backupKeep, "50"},
                                      Shown{show.loss, "2.5"}, Shown{show.silent, "10"}, Shown{show.debounce, "100"}}) {
        EXPECT_EQ(field.text, text);
        EXPECT_EQ(field.suggested, text);  // offered again when the field is emptied
    }
    // No interface is stored, so nothing follows the first item.
    EXPECT_EQ(show.beaconInterfaces.items, std::vector<std::string>{"all interfaces"});
    EXPECT_EQ(show.beaconInterfaces.selected, 0);

    MachineSectionUI here;
    here.fill(MachineConfig{}, "· off");
    EXPECT_FALSE(here.login.on);
    EXPECT_EQ(here.launchMode.selected, 0);
    EXPECT_EQ(here.status, "· off");
}

TEST(SettingsSectionsUI, TheOSCInPortChangesOnlyToAUsablePort) {
    struct Case {
        const char* text;
        std::uint16_t stored;
    };
    // A plus sign is accepted, but a leading space, a decimal point, a negative number, zero, or a
    // number above 65535 leaves the port as it was.
    const Case cases[] = {{"57131", 57131}, {"+9000", 9000}, {"70000", 8000}, {"", 8000},
                          {"0", 8000},      {" 9000", 8000}, {"-1", 8000},    {"9000.0", 8000}};
    for (const auto& c : cases) {
        Settings s;
        // Differs from the default 57130, so a refused text that kept the port can be told from
        // one that reset it.
        s.oscInPort = 8000;
        ListenSectionUI listen;
        listen.fill(s);
        // Has to come after fill(), which would overwrite the typed text, and before read(), which
        // stores it.
        listen.port.text = c.text;
        listen.read(s);
        EXPECT_EQ(s.oscInPort, c.stored) << '"' << c.text << '"';
    }
}

TEST(SettingsSectionsUI, FramingFollowsItsItemAndTheTCPSwitchGreysIt) {
    struct Case {
        int selected;
        const char* word;
    };
    // Positions outside the list are covered as well: -1, no selection, reads as the first word,
    // and 7, past the end, as the last.
    for (const auto& c : {Case{-1, "auto"}, Case{0, "auto"}, Case{1, "slip"}, Case{2, "lengthPrefixed"},
                          Case{3, "unframed"}, Case{7, "unframed"}}) {
        Settings s;
        ListenSectionUI listen;
        listen.fill(s);
        listen.framing.selected = c.selected;
        listen.read(s);
        EXPECT_EQ(s.oscInTCPFraming, c.word) << c.selected;
    }
    // A word the popup cannot show selects its first item; the TCP switch
    // off greys the popup but keeps the word.
    Settings s;
    s.oscInTCPFraming = "weird";
    s.oscInTCP = false;
    ListenSectionUI listen;
    listen.fill(s);
    EXPECT_EQ(listen.framing.selected, 0);
    EXPECT_FALSE(listen.framingEnabled);
    // The switch is still off here: the greyed popup goes on selecting the item of the stored
    // word.
    s.oscInTCPFraming = "slip";
    listen.fill(s);
    EXPECT_EQ(listen.framing.selected, 1);
    // Booleans are stored as set, never left unset.
    listen.read(s);
    EXPECT_EQ(s.oscInTCP, false);
    EXPECT_EQ(s.midiInEnabled, true);
}

TEST(SettingsSectionsUI, TheMSCDeviceIDTakesDigitsOnlyAndSaysWhatItRefuses) {
    struct Case {
        const char* typed;
        // The ID stored before the edit and the one expected after it; a refused text leaves both
        // the same.
        std::optional<std::int64_t> before, after;
        const char* fault;  // nullptr: none
    };
    // Spaces and tabs around the digits are dropped, so " -1 " is quoted as "-1" in its fault. A
    // text of blanks counts as empty and clears the ID without a fault. The twenty nines do not
    // fit in 64 bits and must be refused, not wrapped into some valid number.
    const Case cases[] = {
        {" 5 ", std::nullopt, 5, nullptr},
        {"007", std::nullopt, 7, nullptr},
        {"127", 3, 127, nullptr},
        {"\t0\t", 3, 0, nullptr},
        {"", 3, std::nullopt, nullptr},
        {"  ", 3, std::nullopt, nullptr},
        {"128", std::nullopt, std::nullopt,
         "\u201c128\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays not set."},
        {" -1 ", 3, 3, "\u201c-1\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays at 3."},
        {"5a", 3, 3, "\u201c5a\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays at 3."},
        {"+5", 3, 3, "\u201c+5\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays at 3."},
        {"99999999999999999999", 3, 3,
         "\u201c99999999999999999999\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays at 3."},
    };
    for (const auto& c : cases) {
        Settings s;
        s.mscOutDeviceID = c.before;
        MscOutUI msc;
        msc.fill(s);
        msc.device.text = c.typed;
        // The fault text is returned rather than shown, and is empty when the ID was accepted or
        // cleared.
        const auto fault = msc.read(s);
        EXPECT_EQ(s.mscOutDeviceID, c.after) << '"' << c.typed << '"';
        if (c.fault) {
            EXPECT_EQ(fault, c.fault);
            // The field shows the kept ID again.
            EXPECT_EQ(msc.device.text, c.before ? std::to_string(*c.before) : "");
        } else {
            EXPECT_EQ(fault, std::nullopt) << '"' << c.typed << '"';
        }
    }
}

TEST(SettingsSectionsUI, TheMSCFormatIsClampedOrNotSet) {
    struct Case {
        const char* typed;
        std::optional<std::int64_t> stored;
    };
    // The range is 1–127, so "0" and "-4" become 1 and "300" becomes 127. Spaces are not trimmed
    // here: " 5" is not set, although the device ID takes it.
    const Case cases[] = {{"0", 1},  {"-4", 1}, {"1", 1},   {"300", 127}, {"+5", 5},
                          {"x", {}}, {"", {}},  {" 5", {}}, {"5.0", {}}};
    for (const auto& c : cases) {
        Settings s;
        // Starting from a stored 60 shows that an unreadable text clears the format instead of
        // keeping the old one.
        s.mscOutFormat = 60;
        MscOutUI msc;
        msc.fill(s);
        msc.format.text = c.typed;
        // The format has no fault of its own; a text it cannot use is dropped silently.
        EXPECT_EQ(msc.read(s), std::nullopt);
        EXPECT_EQ(s.mscOutFormat, c.stored) << '"' << c.typed << '"';
        msc.fill(s);
        EXPECT_EQ(msc.format.text, std::to_string(c.stored.value_or(127)));
    }
}

TEST(SettingsSectionsUI, ShowFieldsStoreByTheirOwnRules) {
    // The values also serve as indexes into the fields array below, so both must list the fields
    // in the same order.
    enum Which { beaconPort, backupKeep, loss, silent, debounce };
    struct Case {
        Which which;
        const char* typed;
        // A double holds the whole numbers used here exactly, so one type can stand for all five
        // settings.
        std::optional<double> stored;  // not set when empty
    };
    // The rules differ by field. The port and the backup count refuse spaces, while the times and
    // the debounce trim them. The backup count is stored unclamped, even -3, and the debounce is
    // moved into 0–10000. "1e400" is beyond what a double can hold and is treated like "inf".
    const Case cases[] = {
        {beaconPort, "57140", 57140},
        {beaconPort, "0", {}},
        {beaconPort, "65536", {}},
        {beaconPort, " 57140", {}},
        {beaconPort, "", {}},
        {backupKeep, "-3", -3},
        {backupKeep, "+20", 20},
        {backupKeep, " 20", {}},
        {backupKeep, "many", {}},
        {loss, "0.05", {}},
        {loss, "0.1", 0.1},
        {loss, " 2.5\t", 2.5},
        {loss, "inf", {}},
        {loss, "nan", {}},
        {loss, "1e400", {}},
        {loss, "2,5", {}},
        {silent, "0.4", {}},
        {silent, "0.5", 0.5},
        {silent, "+30", 30},
        {silent, "inf", {}},
        {silent, "", {}},
        {debounce, "20000", 10000},
        {debounce, "-5", 0},
        {debounce, " 250 ", 250},
        {debounce, "", {}},
        {debounce, "1.5", {}},
    };
    for (const auto& c : cases) {
        // Fresh settings for each case, so a value left by an earlier one cannot pass for this
        // one's result.
        Settings s;
        ShowSectionUI show;
        show.fill(s);
        SettingsField* fields[] = {&show.beaconPort, &show.backupKeep, &show.loss, &show.silent, &show.debounce};
        fields[c.which]->text = c.typed;
        show.read(s);
        std::optional<double> stored;
        // The whole-number settings are converted to double one by one, with an unset one staying
        // unset; the two times already have that type.
        switch (c.which) {
            case beaconPort:
                stored = s.beaconPort ? std::optional<double>(*s.beaconPort) : std::nullopt;
                break;
            case backupKeep:
                stored = s.backupKeep ? std::optional<double>(double(*s.backupKeep)) : std::nullopt;
                break;
            case loss:
                stored = s.dmxLossSeconds;
                break;
            case silent:
                stored = s.dmxSilentSeconds;
                break;
            case debounce:
                stored = s.debounceMs ? std::optional<double>(double(*s.debounceMs)) : std::nullopt;
                break;
        }
        EXPECT_EQ(stored, c.stored) << c.which << " \"" << c.typed << '"';
    }
}

TEST(SettingsSectionsUI, ClearedFieldsShowTheirDefaultsAgainAndChipsAreAlwaysStored) {
    Settings s;
    s.beaconPort = 6000;
    s.backupKeep = 9;
    s.dmxLossSeconds = 1;
    s.dmxSilentSeconds = 20;
    s.debounceMs = 5;
    ShowSectionUI show;
    show.fill(s);
    // A whole number of seconds is shown without decimals.
    EXPECT_EQ(show.loss.text, "1");
    for (auto* f : {&show.beaconPort, &show.backupKeep, &show.loss, &show.silent, &show.debounce}) f->text = "";
    show.applyState.on = show.beacon.on = show.backups.on = false;
    show.start.selected = 1;
    show.read(s);
    // True if even one of the five still holds a value, be it 0.
    EXPECT_FALSE(s.beaconPort || s.backupKeep || s.dmxLossSeconds || s.dmxSilentSeconds || s.debounceMs);
    EXPECT_EQ(s.applyStateOnEnable, false);
    EXPECT_EQ(s.beaconEnabled, false);
    EXPECT_EQ(s.backupsEnabled, false);
    EXPECT_TRUE(s.startEnabled);
    // The same struct is filled again, so the emptied texts must be replaced by the defaults.
    show.fill(s);
    EXPECT_EQ(show.beaconPort.text, "57131");
    EXPECT_EQ(show.backupKeep.text, "50");
    EXPECT_EQ(show.loss.text, "2.5");
    EXPECT_EQ(show.silent.text, "10");
    EXPECT_EQ(show.debounce.text, "100");
    // The beacon's interfaces are not the section's to write.
    s.beaconInterfaces = "eth0, eth1";
    show.fill(s);
    // The stored text is kept as a single item, commas included, and is not split into two
    // interfaces.
    EXPECT_EQ(show.beaconInterfaces.items, (std::vector<std::string>{"all interfaces", "eth0, eth1"}));
    EXPECT_EQ(show.beaconInterfaces.selected, 1);
    show.read(s);
    EXPECT_EQ(s.beaconInterfaces, "eth0, eth1");
    // The first item stands for no stored choice. An index outside the list gives the same answer,
    // so it cannot read past the end.
    EXPECT_EQ(show.beaconChoice(0), std::nullopt);
    EXPECT_EQ(show.beaconChoice(1), "eth0, eth1");
    EXPECT_EQ(show.beaconChoice(5), std::nullopt);
}

TEST(SettingsSectionsUI, TheLaunchChoiceReadsTheChipAndTheSecondItem) {
    MachineConfig machine;
    machine.launchAtLogin = true;
    machine.startInMenuBar = true;
    MachineSectionUI here;
    here.fill(machine, "· registered — Parlane will launch when you log in");
    EXPECT_TRUE(here.login.on);
    EXPECT_EQ(here.launchMode.selected, 1);
    EXPECT_TRUE(here.read().login && here.read().menuBar);
    // Only the second item means the menu bar; no selection reads as the first.
    here.launchMode.selected = -1;
    here.login.on = false;
    EXPECT_FALSE(here.read().login || here.read().menuBar);
}

}  // namespace
