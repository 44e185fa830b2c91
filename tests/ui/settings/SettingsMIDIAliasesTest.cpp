// The MIDI alias section through its widgets on the stand-in application,
// with the in-memory MIDI system playing this machine's ports: adding
// aliases, wiring one to a port with TX on until a cue's note reaches it, a
// show wired on another machine, the formats ticked in the pull-down, the
// format sent and the program numbering, and a removal confirmed after the
// list changed. Every control is clicked or chosen as the operator does.
#include "engine/MIDIOut.h"
#include "model/MachineConfig.h"
#include "platform/MidiMemory.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsApp.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct MIDIAliasSection : mainwindowtest::AppOnHome<SettingsApp> {
    std::shared_ptr<platform::MemoryMidiSystem> midi = std::make_shared<platform::MemoryMidiSystem>();
    std::unique_ptr<QWidget> section;

    void SetUp() override {
        // The section and the program's MIDI output share this one system, so a test can read from
        // it what a cue sent.
        app.midiSystem = midi;
        // The program's own virtual source, as start-up makes it.
        app.midiOut = std::make_shared<MIDIOut>(app.doc.settings.midiOutName, midi);
        // A rebuild asked from a button's handler deletes the old section
        // later, as the window's rebuild does.
        app.onRebuild = [this] { build(); };
    }
    void build() {
        // The click that asked for the rebuild may still be running inside a button of the old
        // section, so deleting it at once would destroy that button under its own handler.
        // Releasing it first keeps the reset below from doing just that.
        if (section) section.release()->deleteLater();
        section.reset(app.buildMIDIAliasSection());
        section->resize(1040, section->sizeHint().height());
        section->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));
    }
    // Finds a control by object name and by its "tag" property, the alias's index in the list,
    // since every alias row uses the same object names. A miss is recorded as a test failure and
    // gives null.
    template <class T>
    T* control(const char* name, int tag) {
        for (T* c : section->findChildren<T*>(name))
            if (c->property("tag").toInt() == tag) return c;
        ADD_FAILURE() << "no " << name << " with tag " << tag;
        return nullptr;
    }
    PlateButton* button(const char* name) { return section->findChild<PlateButton*>(name); }
    static std::vector<std::string> items(QComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
        return out;
    }
    // The next or previous item chosen from the keyboard, as the operator.
    static void choose(QComboBox* box, Qt::Key key) {
        box->setFocus(Qt::TabFocusReason);
        // One key press moves the closed pop-up by one item, so each pick in the tests counts from
        // the item shown at that moment.
        QTest::keyClick(box, key);
    }
    // Opens the pull-down with a click and clicks the item of that title.
    void tick(QToolButton* pulldown, const QString& title) {
        bool clicked = false;
        // Runs from the event loop and queues itself again until a menu is the active popup. It
        // refers to itself and to the locals by reference, so it has to finish before this method
        // returns.
        std::function<void()> clickItem = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                QTimer::singleShot(0, clickItem);  // not open yet
                return;
            }
            for (QAction* a : menu->actions())
                if (a->text() == title) {
                    // The action's rectangle is in the menu's own coordinates, which is what the
                    // click on the menu expects.
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    clicked = true;
                    return;
                }
            // No item has that title: the menu is closed so that it does not stay open, and the
            // wait below fails because nothing was clicked.
            menu->close();
        };
        // Queued before the click on the pull-down, because an open menu may run its own event
        // loop and hold that click until it closes.
        QTimer::singleShot(0, clickItem);
        QTest::mouseClick(pulldown, Qt::LeftButton);
        // The menu has to be gone as well as clicked, or the next call could take the old popup
        // for its own.
        ASSERT_TRUE(testsupport::waitUntil([&] { return clicked && !QApplication::activePopupWidget(); }))
            << "no item " << title.toStdString();
    }
};

TEST_F(MIDIAliasSection, AddingNamesEachNewAliasByANameNothingOfTheShowHas) {
    build();
    bool emptyShown = false;
    for (auto* label : section->findChildren<QLabel*>())
        emptyShown |= label->text() == "no MIDI aliases — add one" && label->isVisible();
    // The label counts only while it is visible, so a hidden one with the right text would not
    // pass.
    EXPECT_TRUE(emptyShown);

    QTest::mouseClick(button("addMIDIAlias"), Qt::LeftButton);
    ASSERT_EQ(app.doc.settings.midiAliases.size(), 1u);
    // The whole alias is compared, so every field but the name has to keep its default.
    EXPECT_EQ(app.doc.settings.midiAliases[0], MIDIAlias{.name = "alias 1"});
    EXPECT_EQ(app.persisted, 1);
    EXPECT_EQ(app.rebuilds, 1);
    // Adding an alias writes nothing to the machine's record.
    EXPECT_TRUE(app.machine.midiBindings.empty());
    EXPECT_EQ(control<PlateField>("aliasname", 0)->text(), "alias 1");

    // An OSC destination already called "alias 2" keeps its name to itself.
    app.doc.settings.oscDestinations.push_back({.name = "alias 2", .host = "127.0.0.1", .port = 9000});
    QTest::mouseClick(button("addMIDIAlias"), Qt::LeftButton);
    ASSERT_EQ(app.doc.settings.midiAliases.size(), 2u);
    // With "alias 1" in the list and "alias 2" taken by the OSC destination, the first free name
    // is "alias 3".
    EXPECT_EQ(app.doc.settings.midiAliases[1].name, "alias 3");
    EXPECT_EQ(app.rebuilds, 2);
    EXPECT_EQ(control<PlateField>("aliasname", 1)->text(), "alias 3");
}

TEST_F(MIDIAliasSection, WiredOutWithTXOnACuesNoteReachesThePortAndOnlyTheMachineRecordIsSaved) {
    const auto synth = midi->addDestination("Synth");
    midi->addSource("Keys In");
    build();
    QTest::mouseClick(button("addMIDIAlias"), Qt::LeftButton);
    ASSERT_EQ(app.doc.settings.midiAliases.size(), 1u);
    // Counted after the alias was added, since adding saves the show once by itself.
    const int saved = app.persisted;

    QComboBox* out = control<QComboBox>("aliasout", 0);
    // The dash is item 0 and shown first, so one press of Down picks "Synth".
    EXPECT_EQ(items(out), (std::vector<std::string>{"—", "Synth"}));
    choose(out, Qt::Key_Down);
    QTest::mouseClick(control<PlateCheck>("aliastx", 0), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.machine.midiBindings["alias 1"].tx; }));
    QComboBox* in = control<QComboBox>("aliasin", 0);
    choose(in, Qt::Key_Down);
    QTest::mouseClick(control<PlateCheck>("aliasrx", 0), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.machine.midiBindings["alias 1"].rx; }));

    const MIDIBinding wired{.inPort = "Keys In", .outPort = "Synth", .rx = true, .tx = true};
    EXPECT_EQ(app.machine.midiBindings.at("alias 1"), wired);
    // Loading afresh shows that the wiring was written to disk and reads back equal, not only that
    // it was changed in memory.
    EXPECT_EQ(MachineConfig::load().midiBindings.at("alias 1"), wired) << "the record on disk";
    EXPECT_EQ(app.persisted, saved) << "wiring is this machine's, not the show's";
    // The four picks are the out port, TX, the in port and RX, so fewer than four calls would mean
    // that one of them was not applied.
    EXPECT_GE(std::count(app.hooksCalled.begin(), app.hooksCalled.end(), "refreshDeviceStatus"), 4)
        << "each pick applies";

    // Atomic, so that the callback may set it from another thread while this one waits.
    std::atomic<bool> done{false};
    app.execute({action::MidiNoteOn{.note = 60, .velocity = 100, .channel = 1, .device = "alias 1"}}, "cue 1", true,
                [&](const std::vector<std::string>&) { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done.load(); }));
    // Channels count from 1 in the action and from 0 on the wire: channel 1 gives the status byte
    // 0x90, followed by note 60 and velocity 100. No other message may have gone to the port.
    EXPECT_EQ(midi->sentTo(synth), (std::vector<Bytes>{{0x90, 60, 100}}));

    // "—" unwires the port; the switches stay.
    choose(out, Qt::Key_Up);
    // The unwired port is stored as no value, not as an empty name or the dash itself.
    EXPECT_EQ(app.machine.midiBindings.at("alias 1").outPort, std::nullopt);
    EXPECT_TRUE(app.machine.midiBindings.at("alias 1").tx);
}

TEST_F(MIDIAliasSection, AShowWiredElsewhereShowsItsPortsNotPresentAndPickingOneKeepsIt) {
    midi->addSource("Local Desk");
    midi->addSource("");  // a port without a name
    midi->addDestination("Local Synth");
    midi->addDestination(app.doc.settings.midiOutName);  // another program taking the program's own name
    app.doc.settings.midiAliases = {MIDIAlias{.name = "Desk"}, MIDIAlias{.name = "Spare"}};
    app.machine.midiBindings["Desk"] = MIDIBinding{.inPort = "Tour Desk", .outPort = "Tour Synth", .rx = true};
    // Makes sure the program's own source really is there. Without this, its absence from the
    // pop-up below could merely mean that it did not exist.
    bool ownSourceThere = false;
    for (const auto ref : midi->sources()) ownSourceThere |= midi->displayName(ref) == app.doc.settings.midiOutName;
    ASSERT_TRUE(ownSourceThere) << "the program's own source is among this machine's sources";
    build();

    QComboBox* in = control<QComboBox>("aliasin", 0);
    QComboBox* out = control<QComboBox>("aliasout", 0);
    // Present ports follow the dash, the nameless one as "?", and the wired port this machine
    // lacks comes last with its mark, where it stays selected.
    EXPECT_EQ(items(in), (std::vector<std::string>{"—", "Local Desk", "?", "Tour Desk  (not present)"}))
        << "the program's own source is never listed";
    EXPECT_EQ(in->currentText(), "Tour Desk  (not present)");
    // The destination that bears the program's own name is left out too.
    EXPECT_EQ(items(out), (std::vector<std::string>{"—", "Local Synth", "Tour Synth  (not present)"}));
    EXPECT_EQ(out->currentText(), "Tour Synth  (not present)");
    EXPECT_EQ(control<PlateCheck>("aliasrx", 0)->state(), Qt::Checked);
    EXPECT_EQ(control<PlateCheck>("aliastx", 0)->state(), Qt::Unchecked);
    // This machine has no binding for the second alias: no ports, both off.
    EXPECT_EQ(control<QComboBox>("aliasin", 1)->currentText(), "—");
    EXPECT_EQ(control<PlateCheck>("aliasrx", 1)->state(), Qt::Unchecked);
    // Showing an alias that has no binding must not create one.
    EXPECT_FALSE(app.machine.midiBindings.count("Spare"));

    // The pop-up starts at item 3, so Up picks "?" at item 2 and Down returns to the missing port.
    // That item is still there after the other pick, and its name is stored without the mark.
    choose(in, Qt::Key_Up);
    EXPECT_EQ(app.machine.midiBindings.at("Desk").inPort, "?");
    choose(in, Qt::Key_Down);
    EXPECT_EQ(app.machine.midiBindings.at("Desk").inPort, "Tour Desk") << "picking the missing port keeps it";
    EXPECT_EQ(app.machine.midiBindings.at("Desk").outPort, "Tour Synth");
}

// The stored name itself contains the text of the mark, so the item shows it twice. Cutting the
// item's text at the first mark would store "Box"; the full name "Box  (not present) 2" has to
// come back.
TEST_F(MIDIAliasSection, APortWhoseNameHoldsTheMarkIsKeptExactlyWhenPickedAgain) {
    midi->addDestination("Synth");
    app.doc.settings.midiAliases = {MIDIAlias{.name = "Odd"}};
    app.machine.midiBindings["Odd"] = MIDIBinding{.outPort = "Box  (not present) 2", .tx = true};
    build();
    QComboBox* out = control<QComboBox>("aliasout", 0);
    EXPECT_EQ(out->currentText(), "Box  (not present) 2  (not present)");
    choose(out, Qt::Key_Up);
    EXPECT_EQ(app.machine.midiBindings.at("Odd").outPort, "Synth");
    choose(out, Qt::Key_Down);
    EXPECT_EQ(app.machine.midiBindings.at("Odd").outPort, "Box  (not present) 2");
}

TEST_F(MIDIAliasSection, TheMSCLineShowsTheStoredAddressAndItsPicksSaveTheShow) {
    app.doc.settings.midiAliases = {MIDIAlias{.name = "Desk",
                                              .defaultChannel = 3,
                                              .mscRxDeviceIDs = MSCAddress::IDList{1, 3, 4, 5, 9},
                                              .mscTxDeviceID = 7,
                                              .mscTxFormat = 0x07}};
    build();
    // Neighbouring IDs are joined to a range: 3, 4 and 5 read "3-5", while 1 and 9 stand alone.
    EXPECT_EQ(control<PlateField>("aliasmscrx", 0)->text(), "1, 3-5, 9");
    EXPECT_EQ(control<PlateField>("aliasmsctx", 0)->text(), "7");
    EXPECT_EQ(control<PlateField>("aliaschan", 0)->text(), "3");
    QComboBox* txFormat = control<QComboBox>("aliasmsctxformat", 0);
    EXPECT_EQ(txFormat->currentText(), "show format") << "07 is not in the format table";

    QToolButton* formats = control<QToolButton>("aliasmscformats", 0);
    EXPECT_EQ(formats->text(), "any format");
    tick(formats, "7F All-types");
    // No stored list means any format; the first tick replaces that with a list of one.
    EXPECT_EQ(app.doc.settings.midiAliases[0].mscRxFormats, MSCAddress::IDList{127});
    tick(formats, "01 Lighting (General)");
    // The list is kept in rising order, not in the order of ticking: 1 was ticked after 127 and
    // stands before it. The button shows the same numbers in hexadecimal, 127 as 7F.
    EXPECT_EQ(app.doc.settings.midiAliases[0].mscRxFormats, (MSCAddress::IDList{1, 127}));
    EXPECT_EQ(formats->text(), "01, 7F");
    std::vector<QString> ticked;
    for (QAction* a : formats->menu()->actions())
        if (a->isChecked()) ticked.push_back(a->text());
    EXPECT_EQ(ticked, (std::vector<QString>{"01 Lighting (General)", "7F All-types"}));
    tick(formats, "any format");
    // Picking "any format" removes the list altogether, which is a different value from an empty
    // list.
    EXPECT_EQ(app.doc.settings.midiAliases[0].mscRxFormats, std::nullopt);
    EXPECT_EQ(formats->text(), "any format");
    EXPECT_EQ(app.persisted, 3);

    // The pop-up stands on its first item, "show format", so Down picks format 01 and Up goes back
    // to storing no format.
    choose(txFormat, Qt::Key_Down);
    EXPECT_EQ(app.doc.settings.midiAliases[0].mscTxFormat, 0x01);
    choose(txFormat, Qt::Key_Up);
    EXPECT_EQ(app.doc.settings.midiAliases[0].mscTxFormat, std::nullopt);
    choose(control<QComboBox>("aliaspc", 0), Qt::Key_Down);
    EXPECT_TRUE(app.doc.settings.midiAliases[0].pcBase1);
    // Three ticks and three pop-up picks, each saved once.
    EXPECT_EQ(app.persisted, 6);
    EXPECT_TRUE(app.hooksCalled.empty()) << "the show's picks save without applying";
    EXPECT_TRUE(app.machine.midiBindings.empty());
}

TEST_F(MIDIAliasSection, AConfirmedRemovalRemovesOnlyTheAliasItAskedAbout) {
    // One change made while the question is open: meanwhile edits the list between asking and
    // confirming, left holds the names expected afterwards, and removed tells whether the removal
    // may go through.
    struct Case {
        std::string name;
        std::function<void(std::vector<MIDIAlias>&)> meanwhile;
        std::vector<std::string> left;
        bool removed;
    };
    // The question is about "Sound" at index 1. An alias added behind it does not matter, but
    // after the renaming index 1 holds another name, and after the removal it lies past the end,
    // so an index alone would not be enough.
    const std::vector<Case> cases = {
        {"nothing changed", [](auto&) {}, {"Desk"}, true},
        {"an alias added", [](auto& l) { l.push_back({.name = "alias 3"}); }, {"Desk", "alias 3"}, true},
        {"the alias renamed", [](auto& l) { l[1].name = "Lights"; }, {"Desk", "Lights"}, false},
        {"the alias removed", [](auto& l) { l.pop_back(); }, {"Desk"}, false},
    };
    for (const auto& c : cases) {
        app.doc.settings.midiAliases = {MIDIAlias{.name = "Desk"}, MIDIAlias{.name = "Sound"}};
        app.machine.midiBindings = {{"Desk", MIDIBinding{.outPort = "A", .tx = true}},
                                    {"Sound", MIDIBinding{.outPort = "B", .tx = true}}};
        // All the cases share one application, so an earlier case's question and rows are cleared
        // before they could be taken for this one's.
        app.sheet.reset();
        app.rows.clear();
        build();
        // Taken after build(), so the differences below come from the question and its answer
        // alone.
        const int saved = app.persisted, rebuilt = app.rebuilds;
        // The button asks about the last alias in the list.
        QTest::mouseClick(button("removeMIDIAlias"), Qt::LeftButton);
        ASSERT_TRUE(app.sheet) << c.name;
        EXPECT_EQ(app.sheet->caption, "confirm removal");
        EXPECT_EQ(app.sheet->message,
                  "MIDI alias “Sound” — cues that target it will fault until another alias takes the name");
        EXPECT_EQ(app.sheet->note, "there is no undo — the document saves immediately");
        EXPECT_EQ(app.sheet->confirmTitle, "Remove");
        EXPECT_EQ(app.persisted, saved) << "asking changes nothing";

        c.meanwhile(app.doc.settings.midiAliases);
        app.sheet->action();
        std::vector<std::string> left;
        for (const auto& a : app.doc.settings.midiAliases) left.push_back(a.name);
        EXPECT_EQ(left, c.left) << c.name;
        // A refused removal leaves the wiring too, even in the case where the alias itself has
        // gone from the list.
        EXPECT_EQ(app.machine.midiBindings.count("Sound"), c.removed ? 0u : 1u) << c.name;
        EXPECT_EQ(app.machine.midiBindings.count("Desk"), 1u) << c.name;
        EXPECT_EQ(app.persisted, saved + (c.removed ? 1 : 0)) << c.name;
        EXPECT_EQ(app.rebuilds, rebuilt + (c.removed ? 1 : 0)) << c.name;
        if (!c.removed) {
            ASSERT_FALSE(app.rows.empty()) << c.name;
            EXPECT_EQ(app.rows.back().message,
                      "MIDI alias “Sound” was not removed — the list changed while the "
                      "question was open; nothing was changed");
        }
    }
}

// Wiring is found by alias name, so two aliases called "Desk" share one binding. Removing one of
// them must leave the binding for the other.
TEST_F(MIDIAliasSection, RemovingKeepsTheWiringAnotherAliasOfTheSameNameUses) {
    app.doc.settings.midiAliases = {MIDIAlias{.name = "Desk"}, MIDIAlias{.name = "Desk"}};
    app.machine.midiBindings = {{"Desk", MIDIBinding{.outPort = "A", .tx = true}}};
    build();
    QTest::mouseClick(button("removeMIDIAlias"), Qt::LeftButton);
    ASSERT_TRUE(app.sheet);
    app.sheet->action();
    EXPECT_EQ(app.doc.settings.midiAliases.size(), 1u);
    EXPECT_EQ(app.machine.midiBindings.count("Desk"), 1u);

    app.doc.settings.midiAliases.clear();
    build();
    // The earlier question is cleared, so a sheet found after the click could only be a new one.
    app.sheet.reset();
    QTest::mouseClick(button("removeMIDIAlias"), Qt::LeftButton);
    EXPECT_FALSE(app.sheet) << "nothing to ask about";
}

}  // namespace
