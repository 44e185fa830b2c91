// The remote page's widgets, clicked through as an operator would: typing an
// address lights Apply and Apply stores it; choosing a kind shows its fields
// at once and the typed note reaches the show; the DMX line's refusal shows
// the kept remote; the LISTEN button asks for the jump. And a picture of the
// page for review.
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateTestSupport.h"
#include "ui/settings/RemotePageView.h"
#include "ui/settings/RemoteRowView.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The page as its owner drives it: every change is read into the show's
// settings at once, and Apply's state follows the typing.
struct RemotePageClicks : platetest::Plated {
    Settings settings;
    // Collects the faults of all changes since the test began, so a size check counts every
    // refusal so far and not just the last one.
    std::vector<std::string> faults;
    int jumps = 0;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    // Not owned here: the page is a child of `host` and is deleted with it. After `host` is
    // replaced this pointer is stale until open() runs again.
    RemotePageView* page = nullptr;

    // Settings a test wants shown must be set before this call, since the fill happens here.
    void open() {
        page = new RemotePageView(host.get());
        // Stores first and refreshes afterwards. Apply's state is a comparison with the settings,
        // so the other order would leave the button lit for an address that has just been stored.
        page->onChange = [this] {
            auto f = page->read(settings);
            faults.insert(faults.end(), f.begin(), f.end());
            page->refreshApplyState(settings);
        };
        // Typing refreshes the button without reading the page, so nothing is stored until a
        // change is finished or Apply is clicked.
        page->onAddressTyped = [this] { page->refreshApplyState(settings); };
        page->onJumpToOSCInPort = [this] { ++jumps; };
        page->fill(settings);
        host->resize(1040, 320);
        host->show();
    }

    // Picks an item as a user would. The ASSERT returns from this helper alone, so after a missing
    // title the test goes on with the old choice.
    static void choose(QComboBox* box, const QString& title) {
        const int i = box->findText(title);
        ASSERT_GE(i, 0) << title.toStdString();
        box->setCurrentIndex(i);
        // Qt sends activated() for a user's choice but not for setCurrentIndex(), so it is emitted
        // by hand.
        Q_EMIT box->activated(i);
    }

    // Replaces the field's text and ends the edit with Return.
    static void typeAndFinish(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        // Clears the field separately because keyClicks() with an empty text sends no key, and the
        // old text would stay when a test types "".
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST_F(RemotePageClicks, TypedAddressLightsApplyAndApplyStoresIt) {
    look(Plate::Mode::night, 1.25);
    open();
    EXPECT_FALSE(page->applyButton()->isEnabled());
    page->enableOSCField()->setFocus();
    page->enableOSCField()->selectAll();
    // The text is selected, so the first key replaces the shown default instead of adding to it.
    QTest::keyClicks(page->enableOSCField(), "/desk/live");
    EXPECT_TRUE(page->applyButton()->isEnabled());
    EXPECT_EQ(settings.remoteEnableOSC, std::nullopt) << "typing alone stores nothing";
    // Takes the same path as any other change: the click reaches onChange, which reads the page
    // into `settings` and then refreshes the button.
    QTest::mouseClick(page->applyButton(), Qt::LeftButton);
    EXPECT_EQ(settings.remoteEnableOSC, "/desk/live");
    EXPECT_FALSE(page->applyButton()->isEnabled());
}

TEST_F(RemotePageClicks, AppliedAddressesShowTrimmedOrAsTheDefault) {
    look(Plate::Mode::night, 1.25);
    // Set before open(), so the page starts out showing it and clearing the field is a real
    // change.
    settings.remoteDisableOSC = "/desk/dark";
    open();
    page->enableOSCField()->setFocus();
    page->enableOSCField()->selectAll();
    QTest::keyClicks(page->enableOSCField(), "  /desk/live  ");
    page->disableOSCField()->setFocus();
    page->disableOSCField()->selectAll();
    QTest::keyClick(page->disableOSCField(), Qt::Key_Backspace);
    // One click stores both addresses, the trimmed one and the emptied one.
    QTest::mouseClick(page->applyButton(), Qt::LeftButton);
    EXPECT_EQ(settings.remoteEnableOSC, "/desk/live");
    EXPECT_EQ(settings.remoteDisableOSC, std::nullopt);
    // The read also writes back into the fields, so the typed blanks are gone and the emptied
    // field shows the default.
    EXPECT_EQ(page->enableOSCField()->text(), "/desk/live");
    EXPECT_EQ(page->disableOSCField()->text(), "/parlane/disable");
    EXPECT_FALSE(page->applyButton()->isEnabled());
}

TEST_F(RemotePageClicks, ChosenKindShowsItsFieldsAndTheNoteIsStored) {
    look(Plate::Mode::night, 1.25);
    open();
    auto* row = page->enableRow();
    // isVisibleTo() asks whether the field would show if the host did, so the answer comes from
    // the row's own hiding and not from the state of the window.
    EXPECT_FALSE(row->numField()->isVisibleTo(host.get()));
    choose(row->kindPopup(), "MIDI note");
    EXPECT_TRUE(row->numField()->isVisibleTo(host.get()));
    EXPECT_TRUE(row->chPopup()->isVisibleTo(host.get()));
    EXPECT_FALSE(row->cueField()->isVisibleTo(host.get()));
    EXPECT_EQ(settings.remoteEnableMIDI, std::nullopt) << "no number yet: no trigger";
    // The channel is chosen while the number is still empty, so the trigger first appears when 60
    // is finished, and it must then carry this earlier choice.
    choose(row->chPopup(), "ch 1");
    typeAndFinish(row->numField(), "60");
    // The lines below dereference the trigger, so the test stops here if there is none.
    ASSERT_TRUE(settings.remoteEnableMIDI);
    EXPECT_EQ(settings.remoteEnableMIDI->kind, RemoteTrigger::Kind::note);
    EXPECT_EQ(settings.remoteEnableMIDI->number, 60);
    EXPECT_EQ(settings.remoteEnableMIDI->channel, 1);

    choose(page->disableRow()->kindPopup(), "MSC GO cue");
    EXPECT_TRUE(page->disableRow()->cueCap()->isVisibleTo(host.get()));
    typeAndFinish(page->disableRow()->cueField(), " 12 ");
    ASSERT_TRUE(settings.remoteDisableMIDI);
    EXPECT_EQ(settings.remoteDisableMIDI->cue, "12");
}

TEST_F(RemotePageClicks, DMXLineStoresOrRefusesWithTheKeptRemoteShown) {
    look(Plate::Mode::day, 1.5);
    open();
    // The line is filled in step by step, and each step is read at once. While the universe or the
    // channel is still empty the line means off, which is no fault, so `faults` is still empty
    // once all three are in.
    choose(page->dmxNetPopup(), "sACN");
    typeAndFinish(page->dmxUniField(), "1");
    typeAndFinish(page->dmxChField(), "5");
    RemoteDMX expected;
    expected.net = "sacn";
    expected.universe = 1;
    expected.channel = 5;
    EXPECT_EQ(settings.remoteDMX, expected);
    EXPECT_TRUE(faults.empty());
    // Past sACN's top universe, 63999. The stored remote must survive and its 1 must come back
    // into the field.
    typeAndFinish(page->dmxUniField(), "70000");
    EXPECT_EQ(settings.remoteDMX, expected);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("\u201c70000\u201d"), std::string::npos) << faults[0];
    EXPECT_EQ(page->dmxUniField()->text(), "1");
    typeAndFinish(page->dmxChField(), "");
    EXPECT_EQ(settings.remoteDMX, std::nullopt) << "an empty field turns the DMX remote off";
}

TEST_F(RemotePageClicks, ListenButtonAsksForTheJumpAndStatusIsPlainText) {
    look(Plate::Mode::night, 1.25);
    open();
    QTest::mouseClick(page->listenButton(), Qt::LeftButton);
    EXPECT_EQ(jumps, 1);
    // The tags are there on purpose. A QLabel left to detect the format by itself would render
    // them as bold text instead of showing them.
    page->showOSCStatus("<b>OSC-in is off</b>");
    EXPECT_EQ(page->statusLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page->statusLabel()->toolTip(), "<b>OSC-in is off</b>");
}

// Makes four pictures, night and day at two scales, and checks the layout on the way.
TEST_F(RemotePageClicks, GrabShowsBothRowsWithTheirPopupsLinedUp) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        for (const double scale : {1.25, 1.5}) {
            // Set before the widgets are built, so the page is created under this mode and scale.
            look(mode, scale);
            // Deletes the last pass's page together with its host; open() then builds a new one
            // from the settings below.
            host = std::make_unique<QWidget>();
            // A CC trigger with a value and a GO trigger with a list between them show the number,
            // value, channel, cue and list controls, so the picture covers the widest rows.
            RemoteTrigger cc;
            cc.kind = RemoteTrigger::Kind::cc;
            cc.number = 7;
            cc.value = 127;
            cc.channel = 16;
            RemoteTrigger go;
            go.kind = RemoteTrigger::Kind::mscGo;
            go.cue = "12";
            go.list = "1.5";
            settings.remoteEnableMIDI = cc;
            settings.remoteDisableMIDI = go;
            settings.remoteEnableOSC = "/desk/live";
            RemoteDMX dmx;
            dmx.net = "sacn";
            dmx.universe = 1;
            dmx.channel = 5;
            settings.remoteDMX = dmx;
            open();
            page->showOSCStatus("listening on :53000");
            // Replaces the fixed height from open() with what the page asks for at this scale,
            // plus a little room.
            host->resize(1040, page->sizeHint().height() + 16);
            // Lets the pending layout run, since the positions compared below and the picture
            // depend on it.
            QCoreApplication::processEvents();
            // Both kind pop-ups start at the same x.
            const auto x = [&](RemoteRowView* row) { return row->kindPopup()->mapTo(host.get(), QPoint()).x(); };
            EXPECT_EQ(x(page->enableRow()), x(page->disableRow()));
            EXPECT_TRUE(page->enableRow()->kindPopup()->isVisibleTo(host.get()));
            EXPECT_TRUE(page->disableRow()->kindPopup()->isVisibleTo(host.get()));
            EXPECT_TRUE(page->enableRow()->valField()->isVisibleTo(host.get()));
            EXPECT_TRUE(page->disableRow()->listField()->isVisibleTo(host.get()));
            auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "settings";
            std::filesystem::create_directories(dir);
            // The night page at the smaller scale becomes "remote-page-night-1.25.png". Comparing
            // the doubles exactly works because 1.25 and 1.5 have exact binary forms.
            const std::string name = std::string("remote-page-") + (mode == Plate::Mode::day ? "day" : "night") +
                                     "-" + (scale == 1.5 ? "1.5" : "1.25") + ".png";
            EXPECT_TRUE(platetest::grabOf(*host).save(QString::fromStdString((dir / name).string())));
        }
    }
}

}  // namespace
