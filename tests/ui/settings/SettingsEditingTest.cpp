// Editing the alias fields and the destination cells in place, typed into
// real fields as the operator types: what each stores, refuses or leaves;
// a rename carried into cues, camera links, pins and MIDI wiring of that
// kind only; a name another entry has refused; the row of a cell that takes
// the focus selected alone.
#include "support/TestSupport.h"
#include "ui/settings/FieldsOnHome.h"

#include "ui/plate/PlateField.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The tests type into real fields wired to the settings code and compare the show, the machine's
// own settings, the event rows and the save count with what the edit should leave. A field is made
// from an identifier, an entry index and, for a destination cell, a column; it is then focused and
// typed into, which also commits the text. All the state hangs on the fixture's app, so a test
// fills the show before it types. Some tests call the rename, focus or fault-reporting step
// directly instead of through a field.
struct AliasEditOnHome : settingstest::FieldsOnHome {};

// A show with a MIDI alias, four DMX aliases on the nets a file can hold and
// one OSC destination.
ParlaneDocument aliasEditShow() {
    // Returned by value, so each table case can start from an untouched show. The entries'
    // positions matter, because the cases address them by index: MIDI alias 0, DMX aliases 0 to 3
    // and destination 0.
    ParlaneDocument doc;
    auto& s = doc.settings;
    // Channel 3, receive list 1 and transmit ID 9 differ from what the accepted inputs store, so a
    // refused edit, which keeps the old value, can be told from one that cleared or replaced it.
    s.midiAliases = {
        MIDIAlias{.name = "Desk", .defaultChannel = 3, .mscRxDeviceIDs = MSCAddress::IDList{1}, .mscTxDeviceID = 9}};
    // No universe is given, so the refused inputs "abc" and "" that expect 1 rely on the default
    // universe of an alias. The four net spellings are there because the allowed range depends on
    // how the net is read.
    s.dmxAliases = {DMXAlias{.name = "house", .net = "sacn"}, DMXAlias{.name = "node", .net = "artnet"},
                    DMXAlias{.name = "upper", .net = "SACN"}, DMXAlias{.name = "other", .net = "e131"}};
    s.oscDestinations = {OSCDestination{.name = "FOH", .host = "127.0.0.1", .port = 53000}};
    return doc;
}

// An empty optional becomes the word "unset", which cannot be mistaken for a stored number such as
// 0.
std::string aliasEditOpt(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "unset"; }

// What the show holds for an identifier or column, as text.
std::string aliasEditStored(const Settings& s, const std::string& key, std::size_t i) {
    // The key is the identifier of an alias field or the column of a destination cell. The index
    // is not checked, so it must lie within the list concerned. An unknown key ends in "?", which
    // matches no expected value and so fails the case that used it.
    if (key == "aliasname") return s.midiAliases[i].name;
    if (key == "aliasmsctx") return aliasEditOpt(s.midiAliases[i].mscTxDeviceID);
    // The brackets mark a list that is present, so a stored list never reads the same as "unset",
    // the show-wide fallback.
    if (key == "aliasmscrx")
        return s.midiAliases[i].mscRxDeviceIDs ? "[" + MSCAddress::idsText(s.midiAliases[i].mscRxDeviceIDs) + "]"
                                               : "unset";
    if (key == "aliaschan") return aliasEditOpt(s.midiAliases[i].defaultChannel);
    if (key == "dmxname") return s.dmxAliases[i].name;
    if (key == "dmxuni") return std::to_string(s.dmxAliases[i].universe);
    if (key == "d-name") return s.oscDestinations[i].name;
    if (key == "d-host") return s.oscDestinations[i].host;
    if (key == "d-port") return std::to_string(s.oscDestinations[i].port);
    return "?";
}

TEST_F(AliasEditOnHome, EachFieldStoresRefusesOrLeavesWhatIsTyped) {
    // The shared tail of the fault for a bad transmit ID; the cases put the typed text in curly
    // quotes before it, as in “128” is not an MSC device ID.
    const std::string notID = " is not an MSC device ID — use 0–127, or empty for the show-wide one";
    struct Case {
        std::string identifier, column;
        int tag;
        // What is stored and what the field shows are given separately: a cleared ID is "unset" in
        // the show but an empty text in the field. The fault is only the start of the expected
        // row, and an empty one means that no row may appear.
        std::string typed, stored, shown, fault;
        bool saved;
    };
    // Out-of-range input is treated differently by field. A channel is clamped to 1–16, so 17
    // becomes 16, and text that is no number clears it. A universe is clamped to 1–63999 on sACN
    // and 0–32767 on Art-Net, while "abc" leaves it as it was, unsaved. A transmit ID or port out
    // of range is refused with a fault. An empty port keeps 53000 and still counts as a save.
    const Case cases[] = {
        {"aliasmsctx", "", 0, "007", "7", "7", "", true},
        {"aliasmsctx", "", 0, " 5 ", "5", "5", "", true},
        {"aliasmsctx", "", 0, "127", "127", "127", "", true},
        {"aliasmsctx", "", 0, "", "unset", "", "", true},
        {"aliasmsctx", "", 0, "+5", "9", "9", "\u201C+5\u201D" + notID, false},
        {"aliasmsctx", "", 0, "128", "9", "9", "\u201C128\u201D" + notID, false},
        {"aliasmscrx", "", 0, "1,3,112-114", "[1, 3, 112-114]", "1, 3, 112-114", "", true},
        {"aliasmscrx", "", 0, "", "unset", "", "", true},
        {"aliasmscrx", "", 0, "200", "[1]", "1", MSCAddress::parseIDs("200").error->message(), false},
        {"aliaschan", "", 0, "0", "1", "1", "", true},
        {"aliaschan", "", 0, "-3", "1", "1", "", true},
        {"aliaschan", "", 0, "17", "16", "16", "", true},
        {"aliaschan", "", 0, "x", "unset", "", "", true},
        {"aliaschan", "", 0, "", "unset", "", "", true},
        {"dmxuni", "", 0, "0", "1", "1", "", true},
        {"dmxuni", "", 0, "64000", "63999", "63999", "", true},
        {"dmxuni", "", 0, "abc", "1", "1", "", false},
        {"dmxuni", "", 0, "", "1", "1", "", false},
        {"dmxuni", "", 1, "-5", "0", "0", "", true},
        {"dmxuni", "", 1, "40000", "32767", "32767", "", true},
        {"dmxuni", "", 2, "0", "1", "1", "", true},              // "SACN" is sACN
        {"dmxuni", "", 3, "40000", "32767", "32767", "", true},  // "e131" runs as Art-Net
        {"d-port", "d-port", 0, "9000", "9000", "9000", "", true},
        {"d-port", "d-port", 0, "99999", "53000", "53000",
         "\u201C99999\u201D is not a UDP port — use 1–65535. FOH stays on port 53000.", false},
        {"d-port", "d-port", 0, "0", "53000", "53000", "\u201C0\u201D is not a UDP port", false},
        {"d-port", "d-port", 0, "", "53000", "53000", "", true},
        {"d-host", "d-host", 0, "  127.0.0.2 ", "127.0.0.2", "127.0.0.2", "", true},
        {"d-name", "d-name", 0, " Desk OSC ", "FOH", "FOH", "\u201CDesk OSC\u201D", false},  // see below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier + " " + std::to_string(c.tag) + " \"" + c.typed + "\"");
        // Destination cells share the identifier "destcell" and are told apart by their column,
        // whereas an alias field is known by its identifier alone. A filled column therefore
        // decides both which field is made and which key reads the stored value back.
        const bool cell = !c.column.empty();
        PlateField* f = field(cell ? "destcell" : c.identifier, c.tag, c.column);
        // The field left last commits once more as it loses the focus: the
        // show is set afresh after that.
        focus(f);
        app.doc = aliasEditShow();
        // This makes the name case a refusal: " Desk OSC " is trimmed before it is compared, so it
        // meets the MIDI alias, and the fault quotes it without the blanks.
        if (c.column == "d-name") app.doc.settings.midiAliases[0].name = "Desk OSC";  // a taken name
        // Both counts are taken after the focus has moved and the show was replaced, so whatever
        // the previous field did on losing the focus is not charged to this case.
        const auto rows = app.rows.size();
        const int saved = app.persisted;
        type(f, c.typed);
        const std::string key = cell ? c.column : c.identifier;
        EXPECT_EQ(aliasEditStored(app.doc.settings, key, static_cast<std::size_t>(c.tag)), c.stored);
        EXPECT_EQ(f->text().toStdString(), c.shown);
        // Only whether a save happened is compared here, not how many; the exact count for one
        // edit is checked in the last test.
        EXPECT_EQ(app.persisted > saved, c.saved);
        if (c.fault.empty()) {
            EXPECT_EQ(app.rows.size(), rows);
        } else {
            ASSERT_EQ(app.rows.size(), rows + 1);
            EXPECT_EQ(app.rows.back().proto, "FAULT");
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. A short expectation such as “0” is not a UDP port thus accepts a longer
            // message.
            EXPECT_EQ(app.rows.back().message.rfind(c.fault, 0), 0u) << app.rows.back().message;
        }
    }
}

TEST_F(AliasEditOnHome, AFieldBeyondItsListOrACellOfAnotherColumnCommitsNothing) {
    app.doc = aliasEditShow();
    const auto before = app.doc;
    struct Case {
        std::string identifier, column;
        int tag;
    };
    // The show has one MIDI alias, four DMX aliases and one destination, so indices 1, 4 and 1 are
    // the first beyond each list, and -1 lies before it. The remaining cases have a valid index
    // but a column or identifier for which typed text is not committed.
    const Case cases[] = {{"aliasmsctx", "", 1},      {"dmxuni", "", 4},          {"dmxname", "", -1},
                          {"destcell", "d-port", 1},  {"destcell", "d-port", -1}, {"destcell", "", 0},
                          {"destcell", "d-iface", 0}, {"othercell", "d-port", 0}};
    for (const auto& c : cases) {
        PlateField* f = field(c.identifier, c.tag, c.column);
        focus(f);
        // "5" would be accepted as a device ID, a universe or a port, so an unchanged show proves
        // that the target was rejected and not the text.
        type(f, "5");
    }
    // The whole show is compared, so an edit that landed in some other entry would be noticed too.
    EXPECT_EQ(app.doc, before);
    EXPECT_EQ(app.persisted, 0);
    EXPECT_TRUE(app.rows.empty());
}

TEST_F(AliasEditOnHome, ADMXAliasRenamedTakesItsCuesLinksAndPinAlong) {
    auto& s = app.doc.settings;
    // The reference points into the application's document and stays good because the edits change
    // that document in place; assigning the alias list or the entries does not replace the
    // settings object.
    s.dmxAliases = {DMXAlias{.name = "universe 1"}};
    CueEntry level;
    // The name is used once in a trigger and once in an action, in separate cues, so a rename that
    // visited only one of the two places would be caught.
    level.trigger = trigger::DmxLevel{.slot = "universe 1", .channel = 1};
    CueEntry set;
    set.actions = {action::DmxSet{.slot = "universe 1", .channel = 2, .value = 255}};
    app.doc.entries = {level, set};
    s.cameraLinks = std::vector{CameraLink{.camera = "Cam A", .param = "iris", .slot = "universe 1"},
                                CameraLink{.camera = "Cam B", .param = "gain", .slot = "universe 1", .channel = 2}};
    app.machine.slotInterfaces["universe 1"] = "lo";

    PlateField* name = field("dmxname", 0);
    focus(name);
    type(name, "  house  ");

    EXPECT_EQ(s.dmxAliases[0].name, "house");
    EXPECT_EQ(name->text(), "house");
    ASSERT_FALSE(app.rows.empty());
    EXPECT_EQ(app.rows.back().proto, "system");
    // The two cue messages are the level trigger and the set action, and the two link fields are
    // the slots of Cam A and Cam B. The blanks typed around "house" are gone from the message as
    // well.
    EXPECT_EQ(app.rows.back().message,
              "renamed alias 'universe 1' to 'house' — 2 cue message(s) and 2 camera link field(s) followed");
    EXPECT_EQ(app.doc.entries[0].trigger.aliasName(), "house");
    EXPECT_EQ(app.doc.entries[1].actions[0].aliasName(), "house");
    EXPECT_EQ((*s.cameraLinks)[0].slot, "house");
    EXPECT_EQ((*s.cameraLinks)[1].slot, "house");
    EXPECT_EQ((*s.cameraLinks)[0].camera, "Cam A");
    // Nothing else is called "universe 1", so the pin moves and the old key must be gone, not left
    // beside the new one.
    EXPECT_EQ(app.machine.slotInterfaces, (std::map<std::string, std::string>{{"house", "lo"}}));
    // Loading the machine's settings afresh shows that the moved pin was written to storage and
    // did not change in memory only.
    EXPECT_EQ(MachineConfig::load().slotInterfaces, app.machine.slotInterfaces);
    EXPECT_GE(app.persisted, 1);
    EXPECT_EQ(app.linkSheetReloads, 1);

    // Its own name again, with a blank: nothing more is written.
    const auto rows = app.rows.size();
    const int saved = app.persisted;
    type(name, "house ");
    EXPECT_EQ(name->text(), "house");
    EXPECT_EQ(app.rows.size(), rows);
    EXPECT_EQ(app.persisted, saved);

    // An alias nothing names: its pin moves, no row is written.
    s.dmxAliases.push_back(DMXAlias{.name = "spare"});
    app.machine.slotInterfaces["spare"] = "eth9";
    PlateField* spare = field("dmxname", 1);
    focus(spare);
    type(spare, "reserve");
    EXPECT_EQ(s.dmxAliases[1].name, "reserve");
    EXPECT_EQ(app.machine.slotInterfaces, (std::map<std::string, std::string>{{"house", "lo"}, {"reserve", "eth9"}}));
    // The count was taken before this rename: the row sums up references that followed, and with
    // none there is nothing to report, even though the alias and its pin both changed.
    EXPECT_EQ(app.rows.size(), rows);
}

TEST_F(AliasEditOnHome, ARenameReachesOnlyItsOwnKindAndLeavesTheSharedPinToTheOther) {
    // An older show whose DMX alias and destination share a name, and so a
    // pin: renaming the alias leaves the destination's OSC step and its pin.
    auto& s = app.doc.settings;
    s.dmxAliases = {DMXAlias{.name = "Desk"}};
    s.oscDestinations = {OSCDestination{.name = "Desk", .host = "127.0.0.1", .port = 53000}};
    CueEntry cue;
    // Both actions name "Desk", one as a DMX slot and one as an OSC destination. A rename has to
    // go by the kind of name a step holds, since the text alone cannot separate them.
    cue.actions = {action::DmxSet{.slot = "Desk", .channel = 1, .value = 10},
                   action::OscSend{.dest = "Desk", .address = "/go", .args = {}}};
    app.doc.entries = {cue};
    app.machine.slotInterfaces["Desk"] = "lo";

    PlateField* dmx = field("dmxname", 0);
    focus(dmx);
    type(dmx, "house");
    EXPECT_EQ(app.doc.entries[0].actions[0].aliasName(), "house");
    EXPECT_EQ(app.doc.entries[0].actions[1].aliasName(), "Desk");
    EXPECT_EQ(app.rows.back().message, "renamed alias 'Desk' to 'house' — 1 cue message(s) followed");
    // The destination is still called "Desk" and needs the pin, so the renamed alias gets a copy.
    // Moving it would silently take the interface choice from the destination.
    EXPECT_EQ(app.machine.slotInterfaces, (std::map<std::string, std::string>{{"Desk", "lo"}, {"house", "lo"}}));

    // Now the destination, alone with its name: its pin moves.
    PlateField* dest = field("destcell", 0, "d-name");
    focus(dest);
    type(dest, "FOH");
    EXPECT_EQ(s.oscDestinations[0].name, "FOH");
    EXPECT_EQ(dest->text(), "FOH");
    EXPECT_EQ(app.doc.entries[0].actions[0].aliasName(), "house");
    EXPECT_EQ(app.doc.entries[0].actions[1].aliasName(), "FOH");
    // By now no other entry is called "Desk", so the same kind of rename moves the pin and drops
    // the old key. The "house" pin made earlier is left alone.
    EXPECT_EQ(app.machine.slotInterfaces, (std::map<std::string, std::string>{{"FOH", "lo"}, {"house", "lo"}}));
    EXPECT_EQ(MachineConfig::load().slotInterfaces, app.machine.slotInterfaces);
}

TEST_F(AliasEditOnHome, ACameraLinkFollowsInTheFieldOfTheRenamedKindOnly) {
    // A camera and a DMX alias of one name (an older show): each rename
    // reaches its own field of the link, and only a camera's rename the
    // link sheet's camera or the pin's absence.
    auto& s = app.doc.settings;
    s.dmxAliases = {DMXAlias{.name = "X"}};
    s.cameras = std::vector{CameraDef{}};
    (*s.cameras)[0].name = "X";
    s.cameraLinks = std::vector{CameraLink{.camera = "X", .param = "iris", .slot = "X"}};
    app.linkSheetCamera = "X";
    app.machine.slotInterfaces["X"] = "lo";

    // The rename is called directly with its kind, without a field. The blanks around the new name
    // show that trimming is part of the rename itself.
    app.renameAlias("X", " Cam 1 ", AliasReferences::NameKind::camera);
    EXPECT_EQ((*s.cameraLinks)[0].camera, "Cam 1");
    EXPECT_EQ((*s.cameraLinks)[0].slot, "X");
    EXPECT_EQ(app.linkSheetCamera, "Cam 1");
    // A camera's name does not own the interface pin, so the entry under "X" stays for the DMX
    // alias. The next rename, of the alias, is the one that moves it.
    EXPECT_EQ(app.machine.slotInterfaces, (std::map<std::string, std::string>{{"X", "lo"}}));
    EXPECT_EQ(app.rows.back().message, "renamed alias 'X' to 'Cam 1' — 1 camera link field(s) followed");

    app.renameAlias("X", "house", AliasReferences::NameKind::dmxAlias);
    EXPECT_EQ((*s.cameraLinks)[0].camera, "Cam 1");
    EXPECT_EQ((*s.cameraLinks)[0].slot, "house");
    EXPECT_EQ(app.linkSheetCamera, "Cam 1");
    EXPECT_EQ(app.machine.slotInterfaces, (std::map<std::string, std::string>{{"house", "lo"}}));
    // One reload for each of the two renames, as each changed a field of the link that the sheet
    // shows.
    EXPECT_EQ(app.linkSheetReloads, 2);
}

TEST_F(AliasEditOnHome, AMIDIAliasRenamedTakesItsWiringOnThisMachine) {
    auto& s = app.doc.settings;
    s.midiAliases = {MIDIAlias{.name = "alias 1"}, MIDIAlias{.name = "alias 2"}};
    CueEntry cue;
    cue.actions = {action::MidiNoteOut{.note = 60, .device = "alias 1"}};
    app.doc.entries = {cue};
    const MIDIBinding wiring{.outPort = "Synth In", .tx = true};
    app.machine.midiBindings["alias 1"] = wiring;

    PlateField* first = field("aliasname", 0);
    focus(first);
    type(first, "keys");
    EXPECT_EQ(s.midiAliases[0].name, "keys");
    EXPECT_EQ(app.doc.entries[0].actions[0].aliasName(), "keys");
    // The wiring is compared as a whole under its new key, so its port and its transmit flag must
    // both survive the rename.
    EXPECT_EQ(app.machine.midiBindings, (std::map<std::string, MIDIBinding>{{"keys", wiring}}));
    EXPECT_EQ(MachineConfig::load().midiBindings, app.machine.midiBindings);

    // Without wiring, none is written.
    PlateField* second = field("aliasname", 1);
    focus(second);
    type(second, "pads");
    EXPECT_EQ(s.midiAliases[1].name, "pads");
    // An alias that had no wiring must not gain an empty entry under its new name.
    EXPECT_EQ(app.machine.midiBindings, (std::map<std::string, MIDIBinding>{{"keys", wiring}}));

    // Two aliases of one name (an older show): the one renamed takes a copy,
    // the other keeps its wiring.
    s.midiAliases.push_back(MIDIAlias{.name = "keys"});
    type(second, "keys");  // taken: refused
    EXPECT_EQ(s.midiAliases[1].name, "pads");
    focus(first);
    type(first, "piano");
    // The third alias is still called "keys", so the wiring stays there and "piano" gets a copy,
    // by the same rule as for a shared interface pin.
    EXPECT_EQ(app.machine.midiBindings, (std::map<std::string, MIDIBinding>{{"keys", wiring}, {"piano", wiring}}));
}

TEST_F(AliasEditOnHome, ANameAnotherAliasOrDeviceHasIsRefusedAndTheFieldShowsTheStoredName) {
    auto& s = app.doc.settings;
    s.midiAliases = {MIDIAlias{.name = "Desk"}};
    s.dmxAliases = {DMXAlias{.name = "house"}};
    s.oscDestinations = {OSCDestination{.name = "FOH", .host = "127.0.0.1", .port = 53000}};
    s.gpioBoxes = std::vector{GPIOBoxDef{}};
    (*s.gpioBoxes)[0].name = "Relays";
    // A pin and a wiring are set for two of the names under test, so that a refused rename which
    // still touched the machine's settings would show in the comparison after the loop.
    app.machine.slotInterfaces["house"] = "lo";
    app.machine.midiBindings["Desk"] = MIDIBinding{.tx = true};
    const auto before = app.doc;
    const auto machineBefore = app.machine;

    struct Case {
        std::string identifier, column, typed, stored, quoted, noun;
    };
    // Each typed name belongs to an entry of another kind, so uniqueness has to hold across the
    // kinds and not just within one list. The noun names the kind of the entry that already has
    // it.
    const Case cases[] = {
        {"dmxname", "", "FOH", "house", "FOH", "an OSC destination"},
        {"aliasname", "", " house ", "Desk", "house", "a DMX alias"},
        {"destcell", "d-name", "Relays", "FOH", "Relays", "a GPIO box"},
        {"destcell", "d-name", "Desk", "FOH", "Desk", "a MIDI alias"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier + " \"" + c.typed + "\"");
        PlateField* f = field(c.identifier, 0, c.column);
        focus(f);
        const auto rows = app.rows.size();
        type(f, c.typed);
        EXPECT_EQ(f->text().toStdString(), c.stored);
        ASSERT_EQ(app.rows.size(), rows + 1);
        // The row's source is the name the edited entry keeps, not the one that was typed: typing
        // "FOH" into the alias "house" reports under "house".
        EXPECT_EQ(app.rows.back().source, c.stored);
        EXPECT_EQ(app.rows.back().proto, "FAULT");
        EXPECT_EQ(app.rows.back().message, "\u201C" + c.quoted + "\u201D is already the name of " + c.noun +
                                               " — give this one a name no other alias or device of the show has");
    }
    // Compared once after the loop, so none of the four refusals may have left a trace in the
    // show, the machine's settings or the save count.
    EXPECT_EQ(app.doc, before);
    EXPECT_EQ(app.machine, machineBefore);
    EXPECT_EQ(app.persisted, 0);

    // An empty name stores nothing either; the field shows the stored one.
    PlateField* dest = field("destcell", 0, "d-name");
    focus(dest);
    // Blanks only are trimmed to an empty name, which is no name at all; the field has to go back
    // to the stored one.
    type(dest, "   ");
    EXPECT_EQ(dest->text(), "FOH");
    EXPECT_EQ(app.doc, before);
}

TEST_F(AliasEditOnHome, ACellTakingTheFocusSelectsItsRowAlone) {
    auto* table = new QTableView;
    // The model is a child of the table, and adding the table to the host's layout hands it to the
    // host, so neither is deleted here.
    auto* model = new QStandardItemModel(3, 2, table);
    table->setModel(model);
    // This mode allows several rows at once. With row 0 selected beforehand, the test can tell
    // replacing the selection from adding to it.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    host->layout()->addWidget(table);
    table->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    auto* cell = field("destcell", 2, "d-name", table);
    table->setIndexWidget(model->index(2, 0), cell);
    // Its tag is 5 in a table of three rows, yet it sits in row 1. If the code took the row from
    // the cell's position and not from its tag, row 1 would become selected.
    auto* beyond = field("destcell", 5, "d-name", table);
    table->setIndexWidget(model->index(1, 1), beyond);
    auto selected = [&] {
        std::vector<int> rows;
        for (const auto& index : table->selectionModel()->selectedRows()) rows.push_back(index.row());
        return rows;
    };

    QTest::mouseClick(cell, Qt::LeftButton);
    // The focus change may be delivered only after the click returns, so the test waits for it
    // before it reads the selection.
    ASSERT_TRUE(testsupport::waitUntil([&] { return cell->hasFocus(); }));
    EXPECT_EQ(selected(), std::vector<int>{2});

    // A cell whose tag is no row of its table leaves the selection alone
    // (asked directly: the view itself may drop its selection as the focus
    // moves between its own widgets), and so does a field outside a table.
    app.controlTextDidBeginEditing(beyond);
    EXPECT_EQ(selected(), std::vector<int>{2});
    // Its tag 0 would be a valid row of the table above, so only the missing table around the
    // field keeps row 0 from being selected.
    app.controlTextDidBeginEditing(field("destcell", 0, "d-name"));
    EXPECT_EQ(selected(), std::vector<int>{2});
}

TEST_F(AliasEditOnHome, ARemovedNameThatCuesStillUseIsAFault) {
    CueEntry cue;
    cue.trigger = trigger::EosCue{.device = "Eos 1"};
    // The log action names no device, so the count in the fault comes from the three triggers
    // alone.
    cue.actions = {action::LogMessage{.text = "x"}};
    CueEntry more;
    more.trigger = trigger::EosCue{.device = "Eos 1"};
    CueEntry third;
    third.trigger = trigger::EosCue{.device = "Eos 1"};
    app.doc.entries = {cue, more, third};

    // Undefined but used by no cue, so there is nothing to report. The fault needs both
    // conditions: a name that is not defined and a cue that still uses it.
    app.reportRemovedAliasStillNamed("Eos 2");
    EXPECT_TRUE(app.rows.empty());
    app.reportRemovedAliasStillNamed("Eos 1");
    ASSERT_EQ(app.rows.size(), 1u);
    EXPECT_EQ(app.rows.back().proto, "FAULT");
    EXPECT_EQ(app.rows.back().message,
              "no alias named 'Eos 1' — 3 cue message(s) target it (Settings → define it, or rename an existing "
              "alias to match)");
    // Defined again: no fault.
    app.doc.settings.eosConsoles = std::vector{EosDef{}};
    (*app.doc.settings.eosConsoles)[0].name = "Eos 1";
    // The three cues still use the name, but it is defined now, so the row count stays at the one
    // from before.
    app.reportRemovedAliasStillNamed("Eos 1");
    EXPECT_EQ(app.rows.size(), 1u);
    EXPECT_EQ(app.knownAliasNames(), std::set<std::string>{"Eos 1"});
}

}  // namespace

// Return commits the text, and the later loss of focus must not commit the same edit again, or one
// bad entry would be reported twice and one good entry saved twice.
TEST_F(AliasEditOnHome, AFieldCommittedByReturnCommitsNoMoreAsItLosesTheFocus) {
    app.doc = aliasEditShow();
    PlateField* device = field("aliasmsctx", 0);
    PlateField* other = field("aliaschan", 0);
    focus(device);
    const auto rows = app.rows.size();
    const int saved = app.persisted;

    type(device, "5");  // stored, saved once
    focus(other);
    // Exactly one save after both events, the Return and the loss of focus.
    EXPECT_EQ(app.persisted, saved + 1);
    EXPECT_EQ(app.doc.settings.midiAliases[0].mscTxDeviceID, 5);

    focus(device);
    type(device, "300");  // refused once: one FAULT row, the field shows the stored ID
    focus(other);
    // Counted from before the first edit, so this also shows that the accepted "5" wrote no row.
    ASSERT_EQ(app.rows.size(), rows + 1);
    EXPECT_EQ(app.rows.back().proto, "FAULT");
    EXPECT_EQ(device->text(), "5");
    EXPECT_EQ(app.persisted, saved + 1);

    focus(device);
    type(device, "300");  // typed again: refused again
    // Only a second commit of the same edit is held back. Typing the same bad text anew is a new
    // edit and brings its own fault.
    EXPECT_EQ(app.rows.size(), rows + 2);
}
