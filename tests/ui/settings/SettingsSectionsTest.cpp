// The listen, MSC out, show and this-machine sections through their
// controls on the stand-in application: what a typed text stores, what is
// refused and said in a FAULT row, what shows again at the next refresh,
// that filling the controls sends nothing, that this machine's launch
// choice goes only into its own record, and a click-through of each kind of
// control.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/ListenSectionView.h"
#include "ui/settings/MachineSectionView.h"
#include "ui/settings/MscOutView.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/ShowSectionView.h"

#include "model/JsonCodec.h"
#include "model/JsonWriter.h"

#include <QComboBox>
#include <QLayout>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Drives the real settings view on the inherited app. The helpers press keys and buttons, then
// watch app.persisted, the running count of saves, to learn that an edit went through. The view
// belongs to the fixture through this pointer; as a member of the derived class it is destroyed
// before the app it talks to.
struct SettingsSectionsOnHome : mainwindowtest::AppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> view;

    // The tab built, filled from the show and on screen at a sub-tab.
    void open(const std::string& sub) {
        // The order counts: the view has to exist before it can be taken over, and an edit made
        // before the refresh has filled the controls is ignored, as the first test shows.
        app.buildSettingsView();
        view.reset(app.settingsView.data());
        app.refreshSettingsUI();
        view->resize(1040, 660);
        view->show();
        // Keyboard focus goes to the active window, so the keys sent by type() and chooseNext()
        // would not arrive reliably without this wait.
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        app.showSettings(sub);
    }
    // Types into a field as the operator does, ending the edit with Return.
    void type(PlateField* field, const std::string& text) {
        field->setFocus(Qt::MouseFocusReason);
        // Selecting all and deleting first makes the typed text replace the old one. It also makes
        // an empty text work: keyClicks then sends nothing and the field is left cleared.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromStdString(text));
        // Read just before Return, so that the wait below can be ended by this edit and not by an
        // earlier one. A refused value must raise the count too, because the other settings are
        // still saved.
        const int before = app.persisted;
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted > before; })) << "no edit for " << text;
    }
    void click(PlateCheck* chip) {
        const int before = app.persisted;
        QTest::mouseClick(chip, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted > before; }));
    }
    // Chooses the next item of a popup from the keyboard, as the operator.
    void chooseNext(QComboBox* popup) {
        // Down moves a closed popup to its next item as a choice by the user, unlike
        // setCurrentIndex, which is a change by the program. This helper does not wait; the
        // callers wait for the save themselves.
        popup->setFocus(Qt::TabFocusReason);
        QTest::keyClick(popup, Qt::Key_Down);
    }
    // Call it after an edit has added a row, since back() needs a non-empty container.
    const MonRow& lastRow() { return app.rows.back(); }
    // The whole show as text, so that comparing two of them catches a change in any encoded
    // setting, not just in the one under test.
    std::string documentText() { return jsonio::encodeText(app.doc.settings).text; }
};

TEST_F(SettingsSectionsOnHome, AnEditBeforeTheRefillOnlyLogsTheLine) {
    // Built by hand instead of through open(), because open() refreshes and this test needs
    // controls that have not been filled.
    app.buildSettingsView();
    view.reset(app.settingsView.data());
    view->show();
    const std::string before = documentText();
    // setText does not emit editingFinished, so these two lines alone are no edit; the signal and
    // the button press below are.
    app.mscOutSection->mscDevField()->setText("5");
    app.showSection->debounceField()->setText("7");
    Q_EMIT app.mscOutSection->mscDevField()->editingFinished();  // as the field's end of editing sends it
    QTest::mouseClick(app.mscOutSection->applyButton(), Qt::LeftButton);
    // Two equal lines are expected, one for the field's signal and one for the Apply button.
    EXPECT_EQ(app.logLines,
              (std::vector<std::string>(
                  2, "settingsChanged ignored: the settings controls have not been filled from the model yet")));
    // An ignored edit must leave no trace: no save, no row, and a show that still encodes to the
    // same text.
    EXPECT_EQ(app.persisted, 0);
    EXPECT_TRUE(app.rows.empty());
    EXPECT_EQ(documentText(), before);
}

TEST_F(SettingsSectionsOnHome, TheMSCDeviceIDTypedIsStoredOrRefusedInAFaultRow) {
    open("aliases");
    struct Case {
        const char* typed;
        std::optional<std::int64_t> stored;
        const char* fault;
    };
    // The cases share one app and build on each other. The first stores 5, the four refused ones
    // keep it and name it in their text, "007" replaces it with 7, and the empty text clears it.
    // That is why the last refusal ends in "not set" instead of a number.
    const Case cases[] = {
        {" 5 ", 5, nullptr},
        {"128", 5, "\u201c128\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays at 5."},
        {"-1", 5, "\u201c-1\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays at 5."},
        {"5a", 5, "\u201c5a\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays at 5."},
        {"+5", 5, "\u201c+5\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays at 5."},
        {"007", 7, nullptr},
        {"", std::nullopt, nullptr},
        {"x", std::nullopt, "\u201cx\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays not set."},
    };
    PlateField* field = app.mscOutSection->mscDevField();
    for (const auto& c : cases) {
        // Remembers where this edit's rows begin, so that faults from earlier cases are not
        // counted again.
        const std::size_t rows = app.rows.size();
        type(field, c.typed);
        EXPECT_EQ(app.doc.settings.mscOutDeviceID, c.stored) << '"' << c.typed << '"';
        std::vector<MonRow> faults;
        // An edit also adds its summary row, so the new rows are filtered by their proto.
        for (std::size_t i = rows; i < app.rows.size(); ++i)
            if (app.rows[i].proto == "FAULT") faults.push_back(app.rows[i]);
        if (c.fault) {
            // An ASSERT, because the lines below index faults[0].
            ASSERT_EQ(faults.size(), 1u) << '"' << c.typed << '"';
            EXPECT_EQ(faults[0].source, "—");
            EXPECT_EQ(faults[0].message, c.fault);
            EXPECT_EQ(faults[0].triggered, "");
            // A refused text does not stay in the field: after "128" it reads "5" again, and after
            // "x" it is empty because nothing is stored.
            EXPECT_EQ(field->text().toStdString(), c.stored ? std::to_string(*c.stored) : "");
        } else {
            // The message after << is evaluated only when the expectation fails, so faults[0] is
            // read only if there is one.
            EXPECT_TRUE(faults.empty()) << '"' << c.typed << "\" " << faults[0].message;
        }
        // The rest of the edit still applies and is summed up.
        EXPECT_EQ(lastRow().message.rfind("settings applied: ", 0), 0u);
    }
}

// Unlike the device ID, a number out of range is moved to the nearest end of 1–127: "0" stores 1
// and "300" stores 127. A text that is no number stores nothing, and the default 127 is shown.
TEST_F(SettingsSectionsOnHome, TheFormatIsClampedAndALetterShowsTheDefaultAgain) {
    open("aliases");
    struct Case {
        const char* typed;
        std::optional<std::int64_t> stored;
        const char* shownAfterRefresh;
    };
    for (const auto& c : {Case{"0", 1, "1"}, Case{"300", 127, "127"}, Case{"12", 12, "12"}, Case{"q", {}, "127"}}) {
        type(app.mscOutSection->mscFmtField(), c.typed);
        EXPECT_EQ(app.doc.settings.mscOutFormat, c.stored) << c.typed;
        // The field is compared after a refresh, when it is filled from the stored value and no
        // longer holds what was typed.
        app.refreshSettingsUI();
        EXPECT_EQ(app.mscOutSection->mscFmtField()->text().toStdString(), c.shownAfterRefresh);
    }
}

TEST_F(SettingsSectionsOnHome, TheOSCInPortChangesOnlyToAUsablePortAndTheRowSaysIt) {
    open("listen");
    // OSC in is off in a fresh show; it is switched on so that the summary row names the port it
    // listens on.
    click(app.listenSection->oscInCheck());
    const std::uint16_t before = app.doc.settings.oscInPort;
    // Too large for 16 bits, empty, zero, and a leading space, which this field does not trim
    // although the device ID field does. Each keeps the earlier port instead of clearing it.
    for (const char* unusable : {"70000", "", "0", " 9000"}) {
        type(app.listenSection->oscInPortField(), unusable);
        EXPECT_EQ(app.doc.settings.oscInPort, before) << '"' << unusable << '"';
    }
    // Chosen at run time, so that the test does not depend on one fixed port being free on the
    // machine.
    const int port = testsupport::freeUdpPort();
    type(app.listenSection->oscInPortField(), std::to_string(port));
    EXPECT_EQ(app.doc.settings.oscInPort, port);
    EXPECT_TRUE(app.doc.settings.oscInEnabled);
    // The colon before and the separator after the number pin the whole port: 5713 would not be
    // found inside ":57130 · ".
    EXPECT_NE(lastRow().message.find("OSC-in on :" + std::to_string(port) + " · "), std::string::npos)
        << lastRow().message;
}

TEST_F(SettingsSectionsOnHome, TimesAndTheDebounceStoreByTheirRules) {
    open("show");
    struct Case {
        PlateField* field;
        const char* typed;
        // A getter rather than a value, because the setting has to be read after the case's text
        // was typed.
        std::function<std::optional<double>()> stored;
        std::optional<double> expected;
    };
    auto* show = app.showSection.data();
    // A reference to the live settings, so the getters below see each edit as it is stored.
    const auto& s = app.doc.settings;
    const auto loss = [&] { return s.dmxLossSeconds; };
    const auto silent = [&] { return s.dmxSilentSeconds; };
    // The debounce is a whole number; it is turned into a double so that one expected type serves
    // the three fields, and not set stays not set.
    const auto debounce = [&] { return s.debounceMs ? std::optional<double>(double(*s.debounceMs)) : std::nullopt; };
    // Seconds below the minimum (0.1 for loss, 0.5 for silent) or not finite are stored as not
    // set, while the debounce is clamped to 0–10000. The last case matters further down: " 30 " is
    // trimmed and leaves 30 stored, which the end of the test expects in the field.
    const Case cases[] = {
        {show->dmxLossField(), "0.05", loss, {}},      {show->dmxLossField(), "0.1", loss, 0.1},
        {show->dmxLossField(), "inf", loss, {}},       {show->dmxLossField(), " nan ", loss, {}},
        {show->dmxSilentField(), "0.4", silent, {}},   {show->dmxSilentField(), "0.5", silent, 0.5},
        {show->dmxSilentField(), "inf", silent, {}},   {show->debounceField(), "20000", debounce, 10000},
        {show->debounceField(), "-5", debounce, 0},    {show->debounceField(), "", debounce, {}},
        {show->debounceField(), " 30 ", debounce, 30},
    };
    for (const auto& c : cases) {
        type(c.field, c.typed);
        EXPECT_EQ(c.stored(), c.expected) << c.field->objectName().toStdString() << " \"" << c.typed << '"';
    }
    // What is not set shows its default again at the next refresh, offered
    // as the suggestion that goes when the field is entered.
    type(show->dmxLossField(), "inf");
    // Until this refresh the field may still hold the typed "inf"; filling it from the unset value
    // brings the default 2.5.
    app.refreshSettingsUI();
    EXPECT_EQ(show->dmxLossField()->text(), "2.5");
    EXPECT_EQ(show->dmxLossField()->suggestedValue, QString("2.5"));
    EXPECT_EQ(show->debounceField()->text(), "30");
}

TEST_F(SettingsSectionsOnHome, ClearedFieldsShowTheirDefaultsAgain) {
    // Set before open(), whose refresh copies them into the controls. The values differ from the
    // defaults, so the default text at the end cannot be a leftover.
    app.doc.settings.beaconPort = 6000;
    app.doc.settings.backupKeep = 9;
    app.doc.settings.dmxSilentSeconds = 30;
    open("show");
    auto* show = app.showSection.data();
    EXPECT_EQ(show->beaconPortField()->text(), "6000");
    for (auto* field : {show->beaconPortField(), show->backupKeepField(), show->dmxSilentField()}) type(field, "");
    // The || asks each optional whether it holds a value, so a stored 0 would fail here as well.
    EXPECT_FALSE(app.doc.settings.beaconPort || app.doc.settings.backupKeep || app.doc.settings.dmxSilentSeconds);
    app.refreshSettingsUI();
    EXPECT_EQ(show->beaconPortField()->text(), "57131");
    EXPECT_EQ(show->backupKeepField()->text(), "50");
    EXPECT_EQ(show->dmxSilentField()->text(), "10");
}

TEST_F(SettingsSectionsOnHome, AFreshShowShowsItsDefaultsAndTheFirstEditStoresThem) {
    open("listen");
    auto* listen = app.listenSection.data();
    auto* show = app.showSection.data();
    auto* msc = app.mscOutSection.data();
    EXPECT_EQ(listen->oscInPortField()->text(), "57130");
    EXPECT_EQ(listen->oscInCheck()->labelText(), "OFF");
    EXPECT_EQ(listen->oscInTCPCheck()->labelText(), "ON");
    EXPECT_EQ(listen->oscInFramingPopup()->currentText(), "framing: auto");
    EXPECT_EQ(listen->midiInCheck()->labelText(), "ON");
    // The device ID has no default number. It shows an empty field with a placeholder, and the
    // first edit below therefore leaves it unset.
    EXPECT_EQ(msc->mscDevField()->text(), "");
    EXPECT_EQ(msc->mscDevField()->placeholderText(), "not set");
    EXPECT_EQ(msc->mscFmtField()->text(), "127");
    EXPECT_EQ(show->startPopup()->currentIndex(), 0);
    EXPECT_TRUE(show->applyStateCheck()->toggledOn());
    EXPECT_TRUE(show->beaconCheck()->toggledOn());
    EXPECT_TRUE(show->backupCheck()->toggledOn());
    const std::pair<PlateField*, const char*> shown[] = {{show->beaconPortField(), "57131"},
                                                         {show->backupKeepField(), "50"},
                                                         {show->dmxLossField(), "2.5"},
                                                         {show->dmxSilentField(), "10"},
                                                         {show->debounceField(), "100"}};
    for (const auto& [field, text] : shown) EXPECT_EQ(field->text().toStdString(), text);

    // One press reads the controls of all the sections, not just MSC out's, so the defaults shown
    // above become stored values.
    QTest::mouseClick(msc->applyButton(), Qt::LeftButton);
    const auto& s = app.doc.settings;
    EXPECT_EQ(s.mscOutFormat, 127);
    EXPECT_EQ(s.beaconPort, 57131);
    EXPECT_EQ(s.backupKeep, 50);
    EXPECT_EQ(s.dmxLossSeconds, 2.5);
    EXPECT_EQ(s.dmxSilentSeconds, 10);
    EXPECT_EQ(s.debounceMs, 100);
    EXPECT_EQ(s.oscInTCPFraming, "auto");
    EXPECT_EQ(s.oscInTCP, true);
    EXPECT_EQ(s.midiInEnabled, true);
    EXPECT_EQ(s.applyStateOnEnable, true);
    EXPECT_EQ(s.mscOutDeviceID, std::nullopt);
    // All of that is a single edit with a single save, however many settings it fills in.
    EXPECT_EQ(app.persisted, 1);
}

TEST_F(SettingsSectionsOnHome, FramingWithNoItemIsAutoAndTheTCPSwitchGreysItAtTheNextRefresh) {
    app.doc.settings.oscInTCPFraming = "slip";
    open("listen");
    auto* listen = app.listenSection.data();
    EXPECT_EQ(listen->oscInFramingPopup()->currentText(), "SLIP");
    EXPECT_TRUE(listen->oscInFramingPopup()->isEnabled());
    // TCP is on when unset, so one click switches it off. The framing word has to survive, ready
    // for when TCP is switched on again.
    click(listen->oscInTCPCheck());
    EXPECT_EQ(app.doc.settings.oscInTCP, false);
    EXPECT_EQ(app.doc.settings.oscInTCPFraming, "slip");
    EXPECT_TRUE(listen->oscInFramingPopup()->isEnabled());  // until the next refresh
    app.refreshSettingsUI();
    EXPECT_FALSE(listen->oscInFramingPopup()->isEnabled());
    EXPECT_EQ(listen->oscInFramingPopup()->currentText(), "SLIP");

    // Index -1 leaves the popup without a selected item. The next edit still reads the greyed
    // popup, and no item counts as "auto", which replaces the stored "slip".
    listen->oscInFramingPopup()->setCurrentIndex(-1);
    QTest::mouseClick(app.mscOutSection->applyButton(), Qt::LeftButton);
    EXPECT_EQ(app.doc.settings.oscInTCPFraming, "auto");
}

TEST_F(SettingsSectionsOnHome, FillingTheControlsSendsNothing) {
    open("show");
    app.showSection->dmxLossField()->setFocus();
    // Waits until the field really has the focus, so the refreshes below are tried on a field the
    // operator is in. It is refilled all the same and shows 4 at the end.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.showSection->dmxLossField()->hasFocus(); }));
    app.doc.settings.dmxLossSeconds = 4;
    app.doc.settings.startEnabled = true;
    app.doc.settings.oscInEnabled = true;
    for (int i = 0; i < 3; ++i) app.refreshSettingsUI();
    // Gives an edit that was merely queued the chance to run; without this the zero counts below
    // could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.persisted, 0);
    EXPECT_TRUE(app.rows.empty());
    EXPECT_EQ(app.showSection->dmxLossField()->text(), "4");
    EXPECT_EQ(app.showSection->startPopup()->currentIndex(), 1);
    EXPECT_EQ(app.listenSection->oscInCheck()->labelText(), "ON");
}

TEST_F(SettingsSectionsOnHome, TheLaunchChoiceGoesOnlyIntoThisMachinesRecordAndIsSyncedBeforeTheShowIsSaved) {
    open("show");
    // The first edit of a fresh show stores its defaults and so changes the document. Doing that
    // here keeps it out of the later comparison, and brings the save count to 1.
    QTest::mouseClick(app.mscOutSection->applyButton(), Qt::LeftButton);  // the shown defaults stored first
    const std::string document = documentText();
    EXPECT_TRUE(app.loginSyncs.empty());

    click(app.machineSection->loginCheck());
    EXPECT_EQ(app.machine.launchAtLogin, true);
    // The recorded flag is true when the login entry is to be removed, so switching the launch on
    // records false.
    ASSERT_EQ(app.loginSyncs, std::vector<bool>{false});
    EXPECT_EQ(app.persistedAtLoginSync, std::vector<int>{1});  // before this edit's save of the show
    EXPECT_EQ(app.persisted, 2);
    // Loaded afresh from the store, which proves the record was written and not just changed in
    // memory.
    EXPECT_EQ(MachineConfig::load().launchAtLogin, true);

    chooseNext(app.machineSection->launchModePopup());
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted == 3; }));
    EXPECT_EQ(app.machine.startInMenuBar, true);
    EXPECT_EQ(MachineConfig::load().startInMenuBar, true);
    // A change of launch mode syncs again, with the entry kept.
    EXPECT_EQ(app.loginSyncs, (std::vector<bool>{false, false}));
    EXPECT_EQ(documentText(), document);  // the show gains nothing

    // Nothing changed: no sync, but the record is still saved.
    QTest::mouseClick(app.mscOutSection->applyButton(), Qt::LeftButton);
    EXPECT_EQ(app.loginSyncs.size(), 2u);
    click(app.machineSection->loginCheck());
    EXPECT_EQ(app.loginSyncs.back(), true);  // switched off: the entry is removed
    EXPECT_EQ(MachineConfig::load().launchAtLogin, false);

    app.loginStatus = "· registered — Parlane will launch when you log in";
    app.refreshSettingsUI();
    EXPECT_EQ(app.loginStatusLabel->text().toStdString(), app.loginStatus);
    EXPECT_EQ(app.loginStatusLabel->toolTip(), app.loginStatusLabel->text());
}

TEST_F(SettingsSectionsOnHome, NumbersReadAndShowAlikeUnderADecimalComma) {
    // A null locale only asks for the current one. The answer is copied into a string because a
    // later setlocale call may overwrite the returned buffer.
    const std::string saved = std::setlocale(LC_ALL, nullptr) ? std::setlocale(LC_ALL, nullptr) : "C";
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8")) << "de_DE.UTF-8 is not installed (locales-all)";
    open("show");
    // The point is the decimal sign whatever the locale: "2.75" is stored, while "12,5" is no
    // number, is stored as not set, and shows the default 10 after the refresh.
    type(app.showSection->dmxLossField(), "2.75");
    type(app.showSection->dmxSilentField(), "12,5");
    EXPECT_EQ(app.doc.settings.dmxLossSeconds, 2.75);
    EXPECT_EQ(app.doc.settings.dmxSilentSeconds, std::nullopt);
    app.refreshSettingsUI();
    EXPECT_EQ(app.showSection->dmxLossField()->text(), "2.75");
    EXPECT_EQ(app.showSection->dmxSilentField()->text(), "10");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(SettingsSectionsOnHome, ARebuildKeepsTheSubTabAndMakesEveryControlAnew) {
    open("show");
    // A QPointer becomes null if its widget is destroyed, so the comparison after the rebuild
    // cannot use a dangling address.
    QPointer<QWidget> oldLoss = app.showSection->dmxLossField();
    const auto chips = app.houseToggles.size();
    EXPECT_EQ(chips, 10u);  // three of them the network page's
    app.buildSettingsView();
    // The new view gets its own owner, while the fixture's pointer keeps holding the old one. Both
    // exist side by side during the checks.
    std::unique_ptr<QWidget> rebuilt(app.settingsView.data());
    app.refreshSettingsUI();
    // Index 4 is the sub-tab opened as "show" above; its page must be visible and its button
    // marked after the rebuild.
    EXPECT_EQ(app.settingsSubTab, 4);
    EXPECT_FALSE(app.settingsGroupViews[4]->isHidden());
    EXPECT_EQ(app.settingsSubTabs[4]->kind(), PlateButton::Kind::prominent);
    EXPECT_EQ(app.houseToggles.size(), chips);  // emptied and made again
    EXPECT_NE(app.showSection->dmxLossField(), oldLoss.data());
    // The controls must hang in the new tree, and the app's own pointers must lead to the same
    // widgets as the sections' getters.
    EXPECT_TRUE(rebuilt->isAncestorOf(app.showSection->dmxLossField()));
    EXPECT_TRUE(rebuilt->isAncestorOf(app.loginCheck));
    EXPECT_EQ(app.oscInPortField, app.listenSection->oscInPortField());
    view.reset();
}

TEST_F(SettingsSectionsOnHome, ClickThroughEveryNewKindOfControl) {
    // An interface this machine is assumed not to have, stored before the popup is filled, so that
    // it is listed as not present.
    app.doc.settings.beaconInterfaces = "eth7";
    open("show");
    auto* show = app.showSection.data();
    // A chip: one click stores its new state.
    click(show->beaconCheck());
    EXPECT_EQ(app.doc.settings.beaconEnabled, false);
    EXPECT_EQ(show->beaconCheck()->labelText(), "OFF");
    // A popup: the operator's choice stores it.
    const int before = app.persisted;
    chooseNext(show->startPopup());
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted > before; }));
    EXPECT_TRUE(app.doc.settings.startEnabled);
    // A field: its end of editing stores it.
    type(show->backupKeepField(), "12");
    EXPECT_EQ(app.doc.settings.backupKeep, 12);
    // MSC out's Apply: the same edit as any control.
    const std::size_t rows = app.rows.size();
    QTest::mouseClick(app.mscOutSection->applyButton(), Qt::LeftButton);
    // Exactly one row: the summary, with no fault beside it.
    EXPECT_EQ(app.rows.size(), rows + 1);
    EXPECT_EQ(lastRow().message.rfind("settings applied: ", 0), 0u);
    // "Login Items…" opens the desktop's list, and is no edit.
    const int saves = app.persisted;
    QTest::mouseClick(app.machineSection->loginItemsButton(), Qt::LeftButton);
    EXPECT_EQ(app.loginItemsOpened, 1);
    EXPECT_EQ(app.persisted, saves);
    // The beacon's popup stores its own choice and says so.
    QComboBox* via = show->beaconInterfacesPopup();
    // It lists this machine's interfaces, and the stored one it lacks last.
    const int listed = via->count();
    // At least the "all interfaces" item and the absent eth7.
    ASSERT_GE(listed, 2);
    EXPECT_EQ(via->currentText(), "eth7  (not present)");
    EXPECT_EQ(via->currentIndex(), listed - 1);
    via->setFocus(Qt::TabFocusReason);
    // Home picks the first item, "all interfaces", which is stored as no value at all.
    QTest::keyClick(via, Qt::Key_Home);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app.doc.settings.beaconInterfaces; }));
    EXPECT_EQ(lastRow().message, "Watchkeep beacon: sent via every active interface");
    // Once eth7 is no longer stored nothing keeps it in the list, so the popup loses that item.
    EXPECT_EQ(via->count(), listed - 1);
    EXPECT_EQ(via->currentText(), "all interfaces");
}

}  // namespace

namespace {

TEST_F(SettingsSectionsOnHome, AHouseToggleAndAWiredFieldAreEditsOfTheSettings) {
    open("network");
    const auto before = app.houseToggles.size();
    auto [chip, row] = app.houseToggle("a page's own switch", "its tip");
    // The row comes back without an owner here, so the test takes it over and deletes it at its
    // end.
    std::unique_ptr<QWidget> owner(row);
    EXPECT_EQ(app.houseToggles.size(), before + 1);
    EXPECT_EQ(app.houseToggles.back(), chip);
    EXPECT_EQ(chip->toolTip(), "its tip");
    EXPECT_EQ(chip->width(), 52);
    EXPECT_EQ(chip->labelText(), "OFF");
    auto* field = new PlateField;
    // Adding the field to the row's layout makes it a child of the row, which then deletes it.
    row->layout()->addWidget(field);
    app.wireSettingsField(field);
    row->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(row));
    click(chip);
    EXPECT_EQ(chip->labelText(), "ON");
    const int saves = app.persisted;
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    // Return in an unchanged field is still an edit, and it must save exactly once.
    EXPECT_EQ(app.persisted, saves + 1);
}

}  // namespace

namespace {

TEST_F(SettingsSectionsOnHome, EveryEditSavesThisMachinesRecordAndSaysWhenItCannot) {
    open("aliases");
    // The record's store cannot be written: its folder's place is taken by
    // a file.
    const auto folder = platform::UserDefaults::standardPath().parent_path();
    // With a plain file where the folder should be, no file can be created below that path and
    // each write fails.
    std::filesystem::remove_all(folder);
    { std::ofstream(folder) << "in the way"; }
    // Counts over all rows since the start, so the expected number grows by one with each press.
    const auto faults = [&] {
        return std::count_if(app.rows.begin(), app.rows.end(), [](const MonRow& r) {
            return r.proto == "FAULT" && r.message.rfind("this machine's settings could not be saved", 0) == 0;
        });
    };
    const auto applied = [&] {
        return std::count_if(app.rows.begin(), app.rows.end(),
                             [](const MonRow& r) { return r.message.rfind("settings applied: ", 0) == 0; });
    };
    for (int press = 1; press <= 2; ++press) {  // nothing changed: still saved, and still said
        QTest::mouseClick(app.mscOutSection->applyButton(), Qt::LeftButton);
        // The show's save and the summary are there as soon as the click returns; only the fault
        // has to be waited for.
        EXPECT_EQ(app.persisted, press);
        EXPECT_EQ(applied(), press);
        // Said by the main loop once the write, off the main thread, failed.
        EXPECT_TRUE(testsupport::waitUntil([&] { return faults() == press; }));
    }
    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
    QTest::mouseClick(app.mscOutSection->applyButton(), Qt::LeftButton);
    defaults.flush();  // the write done and its outcome told
    // Still the two faults from before: with the folder back, the third write adds none.
    EXPECT_EQ(faults(), 2);
}

}  // namespace
