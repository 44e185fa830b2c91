// Editing the device tables' cells in place, typed into real fields as the
// operator types: what each column stores, refuses or leaves, what is saved
// and applied, the HELO password that follows its HELO's new name, the
// camera-link sheet's cells, and a device row shown again without touching
// a row being typed in.
#include "support/TestSupport.h"
#include "ui/settings/FieldsOnHome.h"

#include "devices/show/HeloPasswords.h"
#include "support/TestPasswords.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsTable.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Types into fields on the home fixture and follows an edit from the cell to the show, the save,
// the hooks that apply it and the monitor's rows. A test builds a cell from an identifier, a row
// tag and a column, focuses it, puts a known show in app.doc and types; the helpers below then
// read back the stored value and the FAULT rows as text. Because the app's rows and counters live
// on across the cases of a test, they are compared with values taken just before typing. TearDown
// takes out the password store, which is set through a static call and would otherwise reach the
// next test.
struct DeviceEditOnHome : settingstest::FieldsOnHome {
    void TearDown() override { HeloPasswords::setStore(nullptr); }
    // A cell as the device tables make it: the kind's identifier, its row
    // and its column; wired to the commits.
    PlateField* cell(const std::string& identifier, int tag, const std::string& column) {
        return field(identifier, tag, column);
    }
};

// One device of every kind, and a MIDI alias whose name no device may take.
ParlaneDocument deviceEditShow() {
    // The hosts lie in 127.0.1.x while the tests type addresses in 127.0.0.x, so a stored host
    // cannot be confused with the one that was there before.
    ParlaneDocument doc;
    auto& s = doc.settings;
    s.midiAliases = {MIDIAlias{.name = "Desk"}};
    // The only device here with a MAC address: clearing it must give "unset" and refusing an edit
    // must leave this address, while the other kinds start from unset.
    s.videohubs = std::vector{VideohubDef{.name = "hub 1", .host = "127.0.1.1", .mac = "00:11:22:33:44:55"}};
    s.hyperdecks = std::vector{HyperDeckDef{.name = "deck 1", .host = "127.0.1.2"}};
    s.ptzCameras = std::vector{PTZDef{.name = "ptz 1", .host = "127.0.1.3"}};
    s.helos = std::vector{HeloDef{.name = "helo 1", .host = "127.0.1.4"}};
    // The unit is 3 so that a refused edit, which keeps 3, differs from an unset one and from the
    // units the cases store.
    s.gpioBoxes = std::vector{GPIOBoxDef{.name = "gpio 1", .host = "127.0.1.5", .unit = 3}};
    s.eosConsoles = std::vector{EosDef{.name = "eos 1", .host = "127.0.1.6"}};
    s.cameras = std::vector{CameraDef{.name = "camera 1", .host = "127.0.1.7"}};
    // No port is given, so the cases start from the type's own default, which they expect to be
    // 25003.
    s.galaxies = std::vector{GalaxyDevice{.name = "galaxy1", .host = "127.0.1.8"}};
    return doc;
}

// The FAULT rows the monitor shows; the first apply adds rows of its own.
std::vector<MonRow> deviceEditFaults(const SettingsApp& app) {
    // The rows are copied in the order the app holds them, which lets callers read the newest
    // fault with back().
    std::vector<MonRow> faults;
    for (const auto& row : app.rows)
        if (row.proto == "FAULT") faults.push_back(row);
    return faults;
}

std::string deviceEditOpt(const std::optional<std::string>& v) { return v ? *v : "unset"; }
std::string deviceEditOpt(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "unset"; }

// What the show holds for a column of row 0, as text.
std::string deviceEditStored(const Settings& s, const std::string& column) {
    // Takes what follows the first hyphen, so "vh-host" gives "host". The part before it selects
    // the list further down.
    const auto field = column.substr(column.find('-') + 1);
    const auto pick = [&](const auto& list) -> std::string {
        // Both the optional list and its first element must exist. Call this only on a show that
        // has the column's device list filled, as deviceEditShow does.
        const auto& d = list->front();
        if (field == "name") return d.name;
        if (field == "host") return d.host;
        // The lambda is instantiated for every device type passed to it, so the mac member may be
        // named only where the type has one; a plain if would not compile for a type without it.
        if constexpr (requires { d.mac; })
            if (field == "mac") return deviceEditOpt(d.mac);
        // No case expects "?", so a column this helper does not know makes its case fail instead
        // of passing unnoticed.
        return "?";
    };
    // These two columns are answered before the prefixes are tried, because pick knows only name,
    // host and mac and would return "?" for a port or a unit.
    if (column == "g-port") return std::to_string(s.galaxies->front().port);
    if (column == "gpio-unit") return deviceEditOpt(s.gpioBoxes->front().unit);
    // This cannot catch the GPIO columns: "gpio-host" has a p where "g-" needs its hyphen, so the
    // order of these tests is free.
    if (column.starts_with("g-")) return pick(s.galaxies);
    if (column.starts_with("vh-")) return pick(s.videohubs);
    if (column.starts_with("hdk-")) return pick(s.hyperdecks);
    if (column.starts_with("ptz-")) return pick(s.ptzCameras);
    if (column.starts_with("helo-")) return pick(s.helos);
    if (column.starts_with("gpio-")) return pick(s.gpioBoxes);
    if (column.starts_with("eos-")) return pick(s.eosConsoles);
    if (column.starts_with("cam-")) return pick(s.cameras);
    return "?";
}

TEST_F(DeviceEditOnHome, EachDeviceCellStoresRefusesOrLeavesWhatIsTyped) {
    const std::string notMAC = " is not a MAC address — six hex pairs, like e8:9f:80:01:f9:69";
    const std::string notUnit = " is not a Modbus unit id — a number from 0 to 255 (most boxes answer to 1)";
    const std::string mac = "e8:9f:80:01:f9:69";
    struct Case {
        // Here stored is the show's value and shown is the field's text after the commit. They
        // differ for an unset value, which is stored as nothing and shown as an empty cell: unit 1
        // gives "unset" and "".
        std::string identifier, column, typed, stored, shown;
        std::string source, fault;  // the FAULT row, if any
        bool saved;                 // saved and applied
    };
    // A MAC address is stored in one form however it is typed: dashes become colons, capitals
    // become small letters and a lone digit gets its zero, so E8-9F-80-1-F9-69 turns into
    // e8:9f:80:01:f9:69. The refused ones have five pairs. An empty GALAXY port changes nothing
    // yet is still saved and applied, whereas a blank name restores the cell with neither.
    const Case cases[] = {
        // MAC addresses, each refusal from its kind's word.
        {"galcell", "g-mac", "E8-9F-80-1-F9-69", mac, mac, "", "", true},
        {"vhcell", "vh-mac", "E8-9F-80-1-F9-69", mac, mac, "", "", true},
        {"hdkcell", "hdk-mac", " E8-9F-80-1-F9-69 ", mac, mac, "", "", true},
        {"ptzcell", "ptz-mac", "e8:9F:80:1:f9:69", mac, mac, "", "", true},
        {"helocell", "helo-mac", "E8:9F:80:01:F9:69", mac, mac, "", "", true},
        {"eoscell", "eos-mac", "E8-9F-80-1-F9-69", mac, mac, "", "", true},
        {"camcell", "cam-mac", "E8-9F-80-1-F9-69", mac, mac, "", "", true},
        {"vhcell", "vh-mac", "", "unset", "", "", "", true},
        {"galcell", "g-mac", "e8:9f:80:01:f9", "unset", "", "galaxy", "\u201Ce8:9f:80:01:f9\u201D" + notMAC, false},
        {"vhcell", "vh-mac", "e8:9f:80:01:f9", "00:11:22:33:44:55", "00:11:22:33:44:55", "videohub",
         "\u201Ce8:9f:80:01:f9\u201D" + notMAC, false},
        {"hdkcell", "hdk-mac", "e8:9f:80:01:f9", "unset", "", "hyperdeck", "\u201Ce8:9f:80:01:f9\u201D" + notMAC,
         false},
        {"ptzcell", "ptz-mac", "e8:9f:80:01:f9 ", "unset", "", "ptz camera", "\u201Ce8:9f:80:01:f9\u201D" + notMAC,
         false},
        {"helocell", "helo-mac", "e8:9f:80:01:f9", "unset", "", "helo", "\u201Ce8:9f:80:01:f9\u201D" + notMAC, false},
        {"eoscell", "eos-mac", "e8:9f:80:01:f9", "unset", "", "eos console", "\u201Ce8:9f:80:01:f9\u201D" + notMAC,
         false},
        {"camcell", "cam-mac", "e8:9f:80:01:f9", "unset", "", "camera", "\u201Ce8:9f:80:01:f9\u201D" + notMAC, false},
        // Every host, of every kind, without its stray blanks.
        {"galcell", "g-host", "  127.0.0.1 ", "127.0.0.1", "127.0.0.1", "", "", true},
        {"vhcell", "vh-host", " 127.0.0.1:9990\t", "127.0.0.1:9990", "127.0.0.1:9990", "", "", true},
        {"hdkcell", "hdk-host", " 127.0.0.2 ", "127.0.0.2", "127.0.0.2", "", "", true},
        {"ptzcell", "ptz-host", "\t127.0.0.3", "127.0.0.3", "127.0.0.3", "", "", true},
        {"helocell", "helo-host", "127.0.0.4  ", "127.0.0.4", "127.0.0.4", "", "", true},
        {"gpiocell", "gpio-host", " 127.0.0.5:502 ", "127.0.0.5:502", "127.0.0.5:502", "", "", true},
        {"eoscell", "eos-host", "\u00A0127.0.0.6\u00A0", "127.0.0.6", "127.0.0.6", "", "", true},
        {"camcell", "cam-host", " 127.0.0.7 ", "127.0.0.7", "127.0.0.7", "", "", true},
        // The GALAXY's port: only a usable one is stored; the cell shows
        // the stored one again either way, and a refusal says why.
        {"galcell", "g-port", "25004", "25004", "25004", "", "", true},
        {"galcell", "g-port", "0", "25003", "25003", "galaxy1",
         "\u201C0\u201D is not a UDP port — use 1–65535. galaxy1 stays on port 25003.", false},
        {"galcell", "g-port", "99999", "25003", "25003", "galaxy1", "\u201C99999\u201D is not a UDP port", false},
        {"galcell", "g-port", "", "25003", "25003", "", "", true},
        // A GPIO box's unit.
        {"gpiocell", "gpio-unit", "1", "unset", "", "", "", true},
        {"gpiocell", "gpio-unit", "0", "0", "0", "", "", true},
        {"gpiocell", "gpio-unit", "255", "255", "255", "", "", true},
        {"gpiocell", "gpio-unit", "", "unset", "", "", "", true},
        {"gpiocell", "gpio-unit", "256", "3", "3", "gpio", "\u201C256\u201D" + notUnit, false},
        {"gpiocell", "gpio-unit", "x", "3", "3", "gpio", "\u201Cx\u201D" + notUnit, false},
        // Names: blanks restore the cell, another alias's name is refused.
        {"vhcell", "vh-name", " Stage ", "Stage", "Stage", "", "", true},
        {"galcell", "g-name", "FOH galaxy", "FOH galaxy", "FOH galaxy", "", "", true},
        {"gpiocell", "gpio-name", "doors", "doors", "doors", "", "", true},
        {"eoscell", "eos-name", "   ", "eos 1", "eos 1", "", "", false},
        {"ptzcell", "ptz-name", "", "ptz 1", "ptz 1", "", "", false},
        {"hdkcell", "hdk-name", "Desk", "deck 1", "deck 1", "deck 1", "\u201CDesk\u201D", false},
        {"camcell", "cam-name", "hub 1", "camera 1", "camera 1", "camera 1", "\u201Chub 1\u201D", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column + " \"" + c.typed + "\"");
        PlateField* f = cell(c.identifier, 0, c.column);
        // The cell left last commits once more as it loses the focus: the
        // show is set afresh after that.
        focus(f);
        app.doc = deviceEditShow();
        // The app is shared by the cases, so its rows and save count keep growing. They are noted
        // here, after the fresh show is in place, and only the difference is judged.
        const auto rows = deviceEditFaults(app).size();
        const int saved = app.persisted;
        app.hooksCalled.clear();
        type(f, c.typed);
        EXPECT_EQ(deviceEditStored(app.doc.settings, c.column), c.stored);
        EXPECT_EQ(f->text().toStdString(), c.shown);
        // Only whether a save happened is checked, not how many, so an edit that saves twice
        // passes as well.
        EXPECT_EQ(app.persisted > saved, c.saved);
        EXPECT_EQ(!app.hooksCalled.empty(), c.saved);
        const auto faults = deviceEditFaults(app);
        if (c.fault.empty()) {
            // A blank name is put back without a word: it is neither saved nor reported.
            EXPECT_EQ(faults.size(), rows);
        } else {
            // Stops the test when no row was added, since back() on an empty vector is undefined.
            ASSERT_EQ(faults.size(), rows + 1);
            EXPECT_EQ(faults.back().source, c.source);
            // A search that may match only at position 0 makes this a test of the beginning. That
            // is why the name cases can give just the quoted name, “Desk”, and leave out the rest
            // of the sentence.
            EXPECT_EQ(faults.back().message.rfind(c.fault, 0), 0u) << faults.back().message;
        }
    }
}

// The switch is turned off first, so an edit that turned following on along with the new address
// would be seen.
TEST_F(DeviceEditOnHome, AStoredMACLeavesTheFollowSwitchAsItWas) {
    app.doc = deviceEditShow();
    (*app.doc.settings.ptzCameras)[0].followMAC = false;
    PlateField* f = cell("ptzcell", 0, "ptz-mac");
    focus(f);
    type(f, "E8-9F-80-1-F9-69");
    EXPECT_EQ((*app.doc.settings.ptzCameras)[0].mac, "e8:9f:80:01:f9:69");
    EXPECT_EQ((*app.doc.settings.ptzCameras)[0].followMAC, false);
}

TEST_F(DeviceEditOnHome, ACellOutsideItsListOrOfAnotherTableCommitsNothing) {
    app.doc = deviceEditShow();
    app.doc.settings.cameraLinks = std::vector{CameraLink{.camera = "camera 1", .param = "iris", .slot = "u"}};
    // The sheet has two rows but the show has one link: row 0 stands for link 0 and row 1 for
    // index 4, which does not exist.
    app.sheetLinkIndices = {0, 4};
    // Copied once the links are in place, so that the comparison at the end covers the whole
    // document and not just the fields typed at.
    const auto before = app.doc;
    struct Case {
        std::string identifier, column;
        int tag;
    };
    // The misses are of several sorts: a row past the list or below zero, a known column in
    // another kind's table, a column that edits nothing, an empty column and an identifier that
    // belongs to no table. For the links, row 1 leads to a missing link and row 2 lies past the
    // sheet.
    const Case cases[] = {
        {"vhcell", "vh-host", 1},    {"galcell", "g-port", 1},    {"gpiocell", "gpio-unit", 1},
        {"galcell", "vh-host", 0},   {"vhcell", "g-host", 0},     {"vhcell", "vh-port", 0},
        {"vhcell", "", 0},           {"othercell", "vh-host", 0}, {"vhcell", "vh-host", -1},
        {"clcell", "cl-channel", 1}, {"clcell", "cl-lo", 2},      {"clcell", "cl-lost", -1},
        {"gpiocell", "gpio-mac", 0},
    };
    for (const auto& c : cases) {
        PlateField* f = cell(c.identifier, c.tag, c.column);
        focus(f);
        // "7" would do as a host, a port, a unit or a channel, so an edit that comes to nothing
        // here was stopped by where its cell is and not by its text.
        type(f, "7");
    }
    // Lists the show does not have: a cell of theirs changes nothing.
    app.doc.settings.hyperdecks.reset();
    app.doc.settings.galaxies.reset();
    PlateField* deck = cell("hdkcell", 0, "hdk-host");
    focus(deck);
    type(deck, "7");
    PlateField* galaxy = cell("galcell", 0, "g-port");
    focus(galaxy);
    type(galaxy, "7");
    // The two lists were taken away by the test itself, so they are taken out of the expected show
    // too; any other difference comes from a commit.
    auto expected = before;
    expected.settings.hyperdecks.reset();
    expected.settings.galaxies.reset();
    EXPECT_EQ(app.doc, expected);
    // The counts can be absolute, as no edit in this test may commit. Even a refusal would fail
    // it, because it would add a row.
    EXPECT_EQ(app.persisted, 0);
    EXPECT_TRUE(app.hooksCalled.empty());
    EXPECT_TRUE(app.rows.empty());
}

TEST_F(DeviceEditOnHome, AHELOsPasswordFollowsItsNewNameBeforeItsClientStarts) {
    auto passwords = std::make_shared<testsupport::TestPasswords>();
    // Passwords are kept under the HELO's name, so a rename that did not move the entry would
    // leave the renamed device without one.
    passwords->kept["helo 1"] = "s3cret";
    HeloPasswords::setStore(passwords);
    app.doc = deviceEditShow();
    // Stays empty if the hook never runs or finds no password, so the comparison below fails in
    // both cases.
    std::optional<std::string> keptAtApply;
    // Looks into the store at the moment the HELO clients are reconciled. Had the password been
    // moved only after that, the lookup under "Booth" would find nothing, although the store would
    // look right once typing is over.
    app.onHook = [&](const std::string& hook) {
        if (hook == "reconcileHELO") keptAtApply = passwords->password("Booth");
    };

    PlateField* f = cell("helocell", 0, "helo-name");
    focus(f);
    // Typed with blanks around it: the password has to be moved to the name as stored, "Booth",
    // and not to the text as typed.
    type(f, " Booth ");
    EXPECT_EQ((*app.doc.settings.helos)[0].name, "Booth");
    EXPECT_EQ(f->text(), "Booth");
    // Comparing the whole map also shows that the entry under the old name is gone.
    EXPECT_EQ(passwords->kept, (std::map<std::string, std::string>{{"Booth", "s3cret"}}));
    EXPECT_EQ(keptAtApply, "s3cret");
    EXPECT_GE(app.persisted, 1);
    EXPECT_TRUE(deviceEditFaults(app).empty());

    // A store that cannot take the new name: the row says so, the name
    // changes all the same and the password stays where it was.
    passwords->refused = {"Stage left"};
    const int saved = app.persisted;
    type(f, "Stage left");
    EXPECT_EQ((*app.doc.settings.helos)[0].name, "Stage left");
    const auto faults = deviceEditFaults(app);
    // Exactly one, because the first rename was checked to leave no fault behind.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults.back().source, "helo");
    EXPECT_EQ(faults.back().message,
              "the password saved for HELO 'Booth' could not follow it to 'Stage left' — the keyring is locked. Save "
              "it again: Password…");
    EXPECT_GT(app.persisted, saved);
    // A failed move must not lose the password: it is still there under the name the HELO had
    // before this rename.
    EXPECT_EQ(passwords->kept, (std::map<std::string, std::string>{{"Booth", "s3cret"}}));
    // Goes through the rows of every protocol, not only the faults, so that the password itself is
    // not shown anywhere on the monitor.
    for (const auto& row : app.rows) EXPECT_EQ(row.message.find("s3cret"), std::string::npos);
}

TEST_F(DeviceEditOnHome, ARenamedCameraShowsAgainInTheLinkSheetAndTheCueTable) {
    app.doc = deviceEditShow();
    // A cue names no camera: the rename carries nothing, and the cue table
    // is shown again all the same.
    app.doc.entries = {CueEntry{}};
    // Emptied first, so that rows found here after typing can only come from the cue table being
    // shown again.
    app.cueDisplayRows.clear();
    const int sheets = app.linkSheetReloads;
    PlateField* f = cell("camcell", 0, "cam-name");
    focus(f);
    type(f, "wide");
    EXPECT_EQ(app.doc.settings.cameras->front().name, "wide");
    EXPECT_GT(app.linkSheetReloads, sheets);
    EXPECT_FALSE(app.cueDisplayRows.empty());
}

TEST_F(DeviceEditOnHome, TheLinkSheetsCellsStoreIntoTheLinkTheirRowShows) {
    const std::string notEnd = " is not a number — leave it blank for the setting's own end";
    const std::string notLost = " is not a number — leave it blank to hold the last value";
    struct Case {
        std::string column, typed;
        // A case lists all four values though it types into one column, so an edit landing in a
        // neighbouring value fails as well: after "-2.5" in cl-lo the channel is still 40 and hi
        // still unset.
        std::string channel, lo, hi, lost;  // link 1 afterwards
        std::string shown;                  // the cell's text after a refusal
        std::string fault;
    };
    // A refused channel puts 40 back into its cell, but a refused end or loss value leaves the
    // typed text there. So "NAN" stays in the cell in capitals while its fault quotes “nan”.
    const Case cases[] = {
        {"cl-channel", "512", "512", "unset", "unset", "unset", "", ""},
        {"cl-channel", " 12 ", "12", "unset", "unset", "unset", "", ""},
        {"cl-channel", "0", "40", "unset", "unset", "unset", "40", "a DMX channel is 1–512 — 40 kept"},
        {"cl-channel", "513", "40", "unset", "unset", "unset", "40", "a DMX channel is 1–512 — 40 kept"},
        {"cl-channel", "", "40", "unset", "unset", "unset", "40", "a DMX channel is 1–512 — 40 kept"},
        {"cl-lo", "-2.5", "40", "-2.5", "unset", "unset", "", ""},
        {"cl-hi", "1e2", "40", "unset", "100", "unset", "", ""},
        {"cl-lo", "", "40", "unset", "unset", "unset", "", ""},
        {"cl-hi", "x", "40", "unset", "unset", "unset", "x", "\u201Cx\u201D" + notEnd},
        {"cl-lost", "1e2", "40", "unset", "unset", "100", "", ""},
        {"cl-lost", "HOLD", "40", "unset", "unset", "unset", "", ""},
        {"cl-lost", "-", "40", "unset", "unset", "unset", "", ""},
        {"cl-lost", "inf", "40", "unset", "unset", "unset", "inf", "\u201Cinf\u201D" + notLost},
        {"cl-lost", "NAN", "40", "unset", "unset", "unset", "NAN", "\u201Cnan\u201D" + notLost},
    };
    const auto opt = [](const std::optional<double>& v) {
        if (!v) return std::string("unset");
        std::ostringstream out;
        out << *v;
        return out.str();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column + " \"" + c.typed + "\"");
        PlateField* f = cell("clcell", 0, c.column);
        // The focus moves before the show is replaced, since the cell of the previous case commits
        // once more on losing it and would otherwise write into the fresh links.
        focus(f);
        app.doc = deviceEditShow();
        // Row 0 of the sheet shows the second link; the first stays as it is.
        app.doc.settings.cameraLinks =
            std::vector{CameraLink{.camera = "camera 1", .param = "iris", .slot = "u", .channel = 7, .lo = 1},
                        CameraLink{.camera = "camera 1", .param = "gain", .slot = "u", .channel = 40}};
        // Row and link index differ on purpose. Code that used the row as an index would write
        // into the first link, whose channel 7 and lower end 1 are compared with a copy below.
        app.sheetLinkIndices = {1, 0};
        app.cueDisplayRows.clear();
        // A copy and not a reference, as it must keep the values from before the edit.
        const auto first = app.doc.settings.cameraLinks->front();
        const auto rows = deviceEditFaults(app).size();
        const int saved = app.persisted;
        const int sheets = app.linkSheetReloads;
        app.hooksCalled.clear();
        type(f, c.typed);

        // Looked up only after typing, so that it shows the show as the edit left it.
        const auto& link = (*app.doc.settings.cameraLinks)[1];
        EXPECT_EQ(std::to_string(link.channel), c.channel);
        EXPECT_EQ(opt(link.lo), c.lo);
        EXPECT_EQ(opt(link.hi), c.hi);
        EXPECT_EQ(opt(link.onLost), c.lost);
        EXPECT_EQ(app.doc.settings.cameraLinks->front(), first);
        // Only a stored value is saved, applied and shown in the cue
        // table's link rows; the sheet shows the stored value again also
        // after a refused one, but a refused channel is put back in its cell
        // at once.
        const bool stored = c.fault.empty();
        // Worked through: a stored 512 reloads the sheet, a refused "x" in cl-hi reloads it too,
        // and only a refused channel must not.
        EXPECT_EQ(app.linkSheetReloads > sheets, stored || c.column != "cl-channel");
        EXPECT_EQ(app.persisted > saved, stored);
        EXPECT_EQ(!app.hooksCalled.empty(), stored);
        EXPECT_EQ(!app.cueDisplayRows.empty(), stored);
        const auto faults = deviceEditFaults(app);
        if (stored) {
            EXPECT_EQ(faults.size(), rows);
        } else {
            EXPECT_EQ(f->text().toStdString(), c.shown);
            ASSERT_EQ(faults.size(), rows + 1);
            EXPECT_EQ(faults.back().source, "—");
            // Compared in full, unlike the device cells' faults, so the cases above carry the
            // complete sentence.
            EXPECT_EQ(faults.back().message, c.fault);
        }
    }
}

TEST_F(DeviceEditOnHome, ASheetRowStandsForTheLinkItShows) {
    app.doc.settings.cameraLinks = std::vector<CameraLink>(3);
    // Row 2 points at index 5 while there are three links, as it may when the list has become
    // shorter than when the sheet was filled.
    app.sheetLinkIndices = {2, 0, 5};
    struct Case {
        int row;
        // An index into the show's links. Zero is a real answer, as row 1 shows, so having no link
        // needs the empty optional.
        std::optional<std::size_t> link;
    };
    const Case cases[] = {{0, 2}, {1, 0}, {2, {}}, {3, {}}, {-1, {}}};
    for (const auto& c : cases) EXPECT_EQ(app.sheetLink(c.row), c.link) << c.row;
    // The sheet's indices are left as they are: row 0 still says 2, and the missing list alone
    // must make the answer empty.
    app.doc.settings.cameraLinks.reset();
    EXPECT_EQ(app.sheetLink(0), std::nullopt);
}

TEST_F(DeviceEditOnHome, ADeviceRowsStateIsShownAgainUnlessItIsBeingTypedIn) {
    // The row's follow and state cells are filled again after an edit; its
    // fields keep what they show.
    std::vector<std::string> hosts = {"127.0.0.1", "127.0.0.2"};
    // The callbacks read hosts by reference, so changing the vector later changes what a refill
    // would write but not what the cells show now. That gap is how the checks below tell a
    // refilled cell from an untouched one.
    auto* table = new SettingsTableView(
        {{"vh-host", "host", 120}, {"vh-state", "state", 120}}, [&] { return int(hosts.size()); },
        [&](int row, const std::string&) { return QString::fromStdString(hosts[std::size_t(row)]); },
        [&](SettingsTableView& t, int row, const std::string& column, QWidget* reusable) -> QWidget* {
            if (column == "vh-state") {
                // The cast gives null both when there is no widget to reuse and when it is not a
                // label, so a new label is made just in those cases and a refresh keeps the old
                // one.
                auto* label = qobject_cast<QLabel*>(reusable);
                if (!label) label = new QLabel;
                label->setText(QString::fromStdString(hosts[std::size_t(row)]));
                return label;
            }
            auto* f = t.editableCell(reusable, "vhcell", {});
            f->setText(QString::fromStdString(hosts[std::size_t(row)]));
            return f;
        },
        "hosts");
    // Adding the table to the layout makes it a child of the host widget, which then owns and
    // deletes it.
    host->layout()->addWidget(table);
    // The casts are unchecked and rely on the column: the callback above puts a field under
    // "vh-host" and a label under "vh-state".
    const auto field = [&](int row) { return static_cast<PlateField*>(table->cellWidget(row, "vh-host"))->text(); };
    const auto state = [&](int row) { return static_cast<QLabel*>(table->cellWidget(row, "vh-state"))->text(); };

    hosts = {"127.0.0.9", "127.0.0.8"};
    app.refreshDeviceRow(table, 1);
    EXPECT_EQ(state(0), "127.0.0.1");
    EXPECT_EQ(state(1), "127.0.0.8");
    EXPECT_EQ(field(1), "127.0.0.2");

    // Rows outside the table, and no table at all, do nothing.
    app.refreshDeviceRow(table, 2);
    app.refreshDeviceRow(table, -1);
    app.refreshDeviceRow(nullptr, 0);

    // The operator is typing in row 0: nothing of it is filled again.
    auto* typing = static_cast<PlateField*>(table->cellWidget(0, "vh-host"));
    focus(typing);
    // Typed without Return, so the edit stays open while the row is refreshed.
    QTest::keyClicks(typing, "x");
    const QString typed = typing->text();
    app.refreshDeviceRow(table, 0);
    EXPECT_EQ(typing->text(), typed);
    EXPECT_EQ(state(0), "127.0.0.1");
    // Return ends the typing, after which the same call fills the state cell that it left alone
    // before.
    QTest::keyClick(typing, Qt::Key_Return);
    app.refreshDeviceRow(table, 0);
    EXPECT_EQ(state(0), "127.0.0.9");
}

}  // namespace
