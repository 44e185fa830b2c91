// A grab of the MIDI alias section for review, under
// <build>/grabs/settings/, at night and at the text scale 1.25: one alias
// wired to this machine's ports and one wired on another machine, each with
// its MSC line, whose device-ID field and formats pull-down stand under the
// row's "in" pop-up.
#include "engine/MIDIOut.h"
#include "platform/MidiMemory.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsApp.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

struct MIDIAliasGrab : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::shared_ptr<platform::MemoryMidiSystem> midi = std::make_shared<platform::MemoryMidiSystem>();
    std::unique_ptr<QWidget> section;

    template <class T>
    T* control(const char* name, int tag) {
        for (T* c : section->findChildren<T*>(name))
            if (c->property("tag").toInt() == tag) return c;
        ADD_FAILURE() << "no " << name << " with tag " << tag;
        return nullptr;
    }
    // A control's left and right edges in the section.
    QPair<int, int> span(QWidget* w) {
        const QPoint left = w->mapTo(section.get(), QPoint(0, 0));
        return {left.x(), left.x() + w->width()};
    }
};

TEST_F(MIDIAliasGrab, TheMSCLinesInPartStandsUnderTheRowsInPopup) {
    Plate::setMode(Plate::Mode::night);
    Plate::setScale(1.25);
    Plate::applyPalette();
    midi->addSource("Ion Xe MIDI 1");
    midi->addDestination("Ion Xe MIDI 1");
    app.midiSystem = midi;
    app.midiOut = std::make_shared<MIDIOut>(app.doc.settings.midiOutName, midi);
    app.doc.settings.midiAliases = {MIDIAlias{.name = "Desk",
                                              .mscRxDeviceIDs = MSCAddress::IDList{1, 3, 4, 5, 9},
                                              .mscRxFormats = MSCAddress::IDList{1, 127},
                                              .mscTxDeviceID = 1,
                                              .mscTxFormat = 1},
                                    MIDIAlias{.name = "Sound", .pcBase1 = true, .defaultChannel = 2}};
    app.machine.midiBindings = {
        {"Desk", MIDIBinding{.inPort = "Ion Xe MIDI 1", .outPort = "Ion Xe MIDI 1", .rx = true, .tx = true}},
        {"Sound", MIDIBinding{.inPort = "QLab In", .outPort = "QLab Out", .rx = true}}};
    section.reset(app.buildMIDIAliasSection());
    section->resize(std::max(1040, section->sizeHint().width()), section->sizeHint().height());
    section->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));

    for (int tag : {0, 1}) {
        const auto in = span(control<QComboBox>("aliasin", tag));
        EXPECT_EQ(span(control<PlateField>("aliasmscrx", tag)).first, in.first) << tag;
        EXPECT_NEAR(span(control<QToolButton>("aliasmscformats", tag)).second, in.second, 1) << tag;
    }
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "settings";
    std::filesystem::create_directories(dir);
    const auto path = dir / "midi-aliases-night-1.25.png";
    EXPECT_TRUE(section->grab().save(QString::fromStdString(path.string()))) << path;
}

}  // namespace
