// The device tables as the operator meets them, through the real start-up
// and window on a temporary home: a Videohub added, named and addressed in
// its row, the cue that routed on its default name following the new one,
// and its removal asked first; the default names of new PTZ cameras, hubs
// and GALAXY processors; a camera taken away with the links that name it; a
// GPIO box's kind switched on its chip; and a HELO password saved, refused
// and forgotten without ever being shown, logged or written.
#include "shell/DevicePages.h"
#include "shell/ShellTestSupport.h"

#include "devices/show/HeloPasswords.h"
#include "support/TestPasswords.h"
#include "ui/plate/GPIOKindCellView.h"
#include "ui/plate/PlateCheck.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

using namespace devicepages;

namespace {

// Each test hands launch() a show; the running application works on that document, and saved()
// reads the same file back from showPath. Tests therefore check both what the application holds in
// memory and what reached the disk.
struct DeviceTablesEndToEnd : shelltest::Home {
    std::filesystem::path showPath;
    std::unique_ptr<AppDelegate> app;

    void TearDown() override {
        // The application goes first, while the test's password store is still set. The store is
        // set for the whole process, so it is then taken out and one test's passwords do not reach
        // the next.
        app.reset();
        HeloPasswords::setStore(nullptr);
    }

    // The show as this home's last document, through the real start-up.
    void launch(const ParlaneDocument& d) {
        // A test may launch more than once. The old application is destroyed before the next
        // document is written, so two never run over the same home.
        app.reset();
        showPath = lastDocument(d);
        app = makeApp();
        app->applicationDidFinishLaunching();
        ASSERT_TRUE(app->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    }
    // Flushes pending saves before loading, so the file holds the latest edit. A load that fails
    // is recorded and gives an empty document. This returns a value, so it uses EXPECT: the ASSERT
    // macros compile only in functions returning void.
    ParlaneDocument saved() const {
        app->flushSaves();
        auto loaded = DocStore::load(showPath);
        EXPECT_TRUE(loaded.ok()) << showPath;
        return loaded.ok() ? *loaded.document : ParlaneDocument{};
    }
    // Reads the bytes as they are. A file that cannot be opened gives an empty string, so a search
    // proving that some text is absent says something only once the file is known to have content.
    static std::string fileText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::string allRows() const {
        std::string s;
        for (const auto& r : app->rows) s += r.source + " | " + r.proto + " | " + r.message + "\n";
        return s;
    }
    // All three fields must match exactly, but the row may stand anywhere in the list. Waiting on
    // a row therefore works only for a text that has not been logged earlier in the same launch.
    bool hasRow(const std::string& source, const std::string& proto, const std::string& message) const {
        for (const auto& r : app->rows)
            if (r.source == source && r.proto == proto && r.message == message) return true;
        return false;
    }
    static void click(QAbstractButton* button) {
        // A null button fails here instead of crashing in mouseClick. The ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The sheet asking to remove, its message, and the answer given.
    std::string answerRemoval(const char* removeButton, const QString& answer) {
        // When the button or the sheet is missing, a text in parentheses comes back in place of
        // the message, so the caller's comparison fails and prints the reason.
        PlateButton* remove = namedButton(*app, removeButton);
        if (!remove) return std::string("(no button ") + removeButton + ")";
        QTest::mouseClick(remove, Qt::LeftButton);
        if (!testsupport::waitUntil([&] { return app->confirmSheet && app->confirmSheet->isVisible(); }))
            return "(no sheet)";
        HouseSheet* sheet = app->confirmSheet;
        // The texts are copied before the answer is pressed, because the sheet goes away with the
        // answer.
        const std::string message = sheetText(sheet, "message");
        EXPECT_EQ(sheetText(sheet, "caption"), "confirm removal");
        QAbstractButton* press = titled(sheet, answer);
        EXPECT_TRUE(press) << answer.toStdString();
        if (press) QTest::mouseClick(press, Qt::LeftButton);
        // Waits until the sheet pointer is null, so a second removal in the same test cannot pick
        // up the sheet just answered.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !app->confirmSheet; }));
        return message;
    }
};

}  // namespace

TEST_F(DeviceTablesEndToEnd, AVideohubAddedNamedAndAddressedInItsRowThenRemovedOnlyOnRemove) {
    ParlaneDocument d;
    CueEntry route;
    route.name = "Route camera 2";
    route.trigger = trigger::OscAddress{.address = "/route"};
    // The route names "hub 1" before any hub exists. That is the default name the first added hub
    // takes, so renaming the hub must change this cue too.
    route.actions = {action::VideohubRoute{.output = 1, .input = 2, .device = "hub 1"}};
    d.entries = {route};
    launch(d);
    ASSERT_TRUE(showPage(*app, "Video", "Blackmagic Design"));

    // "+ Add Videohub": the new row's name cell is in edit, its text selected.
    click(namedButton(*app, "addVideohub"));
    ASSERT_TRUE(app->doc.settings.videohubs);
    ASSERT_EQ(app->doc.settings.videohubs->size(), 1u);
    EXPECT_EQ(app->doc.settings.videohubs->front().name, "hub 1");
    ASSERT_TRUE(app->vhTable);
    PlateField* name = textCell(app->vhTable, 0, "vh-name");
    ASSERT_TRUE(name);
    // Focus may arrive after the click has returned, so it is waited for. The keys typed below go
    // over the selected "hub 1" and replace it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == name; }));
    EXPECT_EQ(name->selectedText().toStdString(), "hub 1");
    EXPECT_EQ(app->vhTable->selectedRow(), 0);

    // The alias typed over it, then the address.
    QTest::keyClicks(name, "Stage");
    QTest::keyClick(name, Qt::Key_Return);
    // The address cell is looked up only after Return has ended the name edit, so no cell pointer
    // from before the rename has to stay valid.
    PlateField* host = textCell(app->vhTable, 0, "vh-host");
    ASSERT_TRUE(host);
    typeAndReturn(host, "127.0.0.1:9990");

    const ParlaneDocument stored = saved();
    ASSERT_TRUE(stored.settings.videohubs);
    ASSERT_EQ(stored.settings.videohubs->size(), 1u);
    EXPECT_EQ(stored.settings.videohubs->front().name, "Stage");
    EXPECT_EQ(stored.settings.videohubs->front().host, "127.0.0.1:9990");
    ASSERT_EQ(stored.entries.size(), 1u);
    ASSERT_EQ(stored.entries[0].actions.size(), 1u);
    // get_if gives null when the step is of another kind, so the assertion below also proves that
    // the rename left it a Videohub route.
    const auto* step = std::get_if<action::VideohubRoute>(&stored.entries[0].actions[0]);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->device, "Stage") << "the cue's route follows the hub's new name";

    // "- Remove" asks; Cancel keeps the hub, in the show and in its file.
    ASSERT_EQ(app->vhTable->selectedRow(), 0);
    const std::string asked = "Videohub \u201cStage\u201d \u2014 its connection closes and routes naming it will fault";
    EXPECT_EQ(answerRemoval("removeVideohub", "Cancel"), asked);
    ASSERT_TRUE(app->doc.settings.videohubs);
    EXPECT_EQ(app->doc.settings.videohubs->size(), 1u);
    // A list missing from the file counts as size 0 here, so the check fails with a number instead
    // of reading an empty optional.
    EXPECT_EQ(saved().settings.videohubs.value_or(std::vector<VideohubDef>{}).size(), 1u);

    // "Remove" takes it away, leaving an empty list in the file.
    app->vhTable->selectRow(0);
    EXPECT_EQ(answerRemoval("removeVideohub", "Remove"), asked);
    const ParlaneDocument after = saved();
    // The list is optional, and absent is not the same as empty: after the last hub goes it must
    // still be present with no elements. Cameras behave the other way, as the camera removal test
    // shows.
    ASSERT_TRUE(after.settings.videohubs) << "an emptied Videohub list is kept, empty";
    EXPECT_TRUE(after.settings.videohubs->empty());
    EXPECT_TRUE(hasRow("\u2014", "system", "removed Videohub 'Stage'")) << allRows();
    EXPECT_EQ(app->vhTable->model()->rowCount(), 0);
}

TEST_F(DeviceTablesEndToEnd, NewDevicesTakeNamesNoAliasOrDeviceHasYet) {
    // One row of the table: `show` prepares the settings before the launch, the next three fields
    // lead to the add button, and `names` turns the resulting devices into strings to compare with
    // `expected`.
    struct Case {
        const char* what;
        std::function<void(Settings&)> show;
        const char* category;
        const char* maker;
        const char* add;
        std::function<std::vector<std::string>(const Settings&)> names;
        std::vector<std::string> expected;
    };
    const auto ptzNames = [](const Settings& s) {
        std::vector<std::string> out;
        for (const auto& p : s.ptzCameras.value_or(std::vector<PTZDef>{})) out.push_back(p.name);
        return out;
    };
    // Name and address are joined with "@", so a hub without an address ends in a bare "@", as in
    // "hub 2@".
    const auto hubNames = [](const Settings& s) {
        std::vector<std::string> out;
        for (const auto& h : s.videohubs.value_or(std::vector<VideohubDef>{})) out.push_back(h.name + "@" + h.host);
        return out;
    };
    const auto cameraNames = [](const Settings& s) {
        std::vector<std::string> out;
        for (const auto& c : s.cameras.value_or(std::vector<CameraDef>{})) out.push_back(c.name);
        return out;
    };
    const auto galaxyNames = [](const Settings& s) {
        std::vector<std::string> out;
        for (const auto& g : s.galaxies.value_or(std::vector<GalaxyDevice>{}))
            out.push_back(g.name + "@" + g.host + ":" + std::to_string(g.port));
        return out;
    };
    // The default number follows the count of devices, and a name already taken gets a further "
    // 2". With one camera "ptz 2" in the show, the new one would be "ptz 2" again, so it becomes
    // "ptz 2 2". Names held by OSC destinations and DMX aliases count as taken too, which gives
    // "hub 1 2" and "camera 1 2".
    const std::vector<Case> cases = {
        {"a PTZ camera beside one named ptz 2",
         [](Settings& s) { s.ptzCameras = std::vector{PTZDef{.name = "ptz 2"}}; },
         "Video",
         "PTZOptics",
         "addPTZCamera",
         ptzNames,
         {"ptz 2", "ptz 2 2"}},
        {"the first GALAXY", [](Settings&) {}, "Audio", "", "addGalaxy", galaxyNames, {"galaxy1@127.0.0.1:25003"}},
        {"a hub beside the single hub of an older show",
         [](Settings& s) {
             // This show has only the single-hub fields and no list. Adding a hub must first move
             // that one into the list as "videohub" with its address, so the new one is second and
             // is named "hub 2".
             s.videohubEnabled = true;
             s.videohubHost = "127.0.0.1:9990";
         },
         "Video",
         "Blackmagic Design",
         "addVideohub",
         hubNames,
         {"videohub@127.0.0.1:9990", "hub 2@"}},
        {"a hub whose default name an OSC destination has",
         [](Settings& s) { s.oscDestinations = {OSCDestination{.name = "hub 1", .host = "127.0.0.1", .port = 9000}}; },
         "Video",
         "Blackmagic Design",
         "addVideohub",
         hubNames,
         {"hub 1 2@"}},
        {"a camera whose default name a DMX alias has",
         [](Settings& s) { s.dmxAliases = {DMXAlias{.name = "camera 1", .net = "sacn", .universe = 1}}; },
         "Video",
         "Blackmagic Design",
         "addCamera",
         cameraNames,
         {"camera 1 2"}},
    };
    // Every case launches afresh with its own document, so no device from an earlier case affects
    // the numbering. The trace names the case in a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParlaneDocument d;
        c.show(d.settings);
        launch(d);
        ASSERT_TRUE(showPage(*app, c.category, c.maker));
        click(namedButton(*app, c.add));
        EXPECT_EQ(c.names(app->doc.settings), c.expected);
        EXPECT_EQ(c.names(saved().settings), c.expected);
        // Runs for each hub case, but only the single-hub case starts with the flag set; there the
        // add has to clear it, in memory and in the file.
        if (std::string(c.add) == "addVideohub") {
            EXPECT_FALSE(app->doc.settings.videohubEnabled) << "the single hub is one of the list now";
            EXPECT_FALSE(saved().settings.videohubEnabled);
        }
    }
}

TEST_F(DeviceTablesEndToEnd, ACameraGoesWithTheLinksThatNameIt) {
    ParlaneDocument d;
    d.settings.cameras = std::vector{CameraDef{.name = "camera 1"}};
    d.settings.dmxAliases = {DMXAlias{.name = "cams", .net = "sacn", .universe = 9}};
    d.settings.cameraLinks =
        std::vector{CameraLink{.camera = "camera 1", .param = "gain", .slot = "cams", .channel = 1},
                    CameraLink{.camera = "camera 1", .param = "wb", .slot = "cams", .channel = 2}};
    launch(d);
    ASSERT_TRUE(showPage(*app, "Video", "Blackmagic Design"));
    ASSERT_TRUE(app->camTable);
    app->camTable->selectRow(0);
    EXPECT_EQ(answerRemoval("removeCamera", "Remove"),
              "camera \u201ccamera 1\u201d \u2014 and the 2 links that name it");

    // Removing the last camera leaves both optionals without a value, not holding empty lists.
    EXPECT_FALSE(app->doc.settings.cameras);
    EXPECT_FALSE(app->doc.settings.cameraLinks);
    const ParlaneDocument stored = saved();
    EXPECT_FALSE(stored.settings.cameras);
    EXPECT_FALSE(stored.settings.cameraLinks);
    // The raw text is searched because an empty list left in the file would still show its key.
    // The quotes are part of the search, so only the whole key matches.
    const std::string file = fileText(showPath);
    EXPECT_EQ(file.find("\"cameras\""), std::string::npos) << file;
    EXPECT_EQ(file.find("\"cameraLinks\""), std::string::npos) << file;
    EXPECT_TRUE(hasRow("\u2014", "system", "removed camera 'camera 1' and 2 link(s)")) << allRows();
}

TEST_F(DeviceTablesEndToEnd, TheKindChipSwitchesAGPIOBoxBetweenWaveshareAndStandard) {
    ParlaneDocument d;
    // No profile is given, and the chip reads "Waveshare": that kind is stored as the absence of a
    // profile.
    d.settings.gpioBoxes = std::vector{GPIOBoxDef{.name = "g"}};
    launch(d);
    ASSERT_TRUE(showPage(*app, "GPIO"));
    ASSERT_TRUE(app->gpioTable);
    // The cell is looked up afresh on each call, so a cell replaced after a switch is found and no
    // old pointer is used.
    const auto kindCell = [&] { return qobject_cast<GPIOKindCellView*>(app->gpioTable->cellWidget(0, "gpio-kind")); };
    ASSERT_TRUE(kindCell());
    EXPECT_EQ(kindCell()->objectName().toStdString(), "gpiokindcell");
    EXPECT_EQ(kindCell()->label().toStdString(), "Waveshare");

    struct Turn {
        const char* row;
        std::optional<std::string> profile;
        const char* label;
    };
    // The order matters, since each turn starts from the kind the one before left. Switching back
    // must clear the profile again, not store a name for it.
    const Turn turns[] = {{"GPIO box 'g' is now a standard Modbus TCP box", "standard", "Standard"},
                          {"GPIO box 'g' is now a Waveshare box", std::nullopt, "Waveshare"}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.label);
        ASSERT_TRUE(kindCell());
        click(kindCell()->chip());
        // The chip acts once its click is over, on the next turn of the loop.
        ASSERT_TRUE(testsupport::waitUntil([&] { return hasRow("device", "system", t.row); })) << allRows();
        ASSERT_TRUE(app->doc.settings.gpioBoxes);
        EXPECT_EQ(app->doc.settings.gpioBoxes->front().profile, t.profile);
        const auto boxes = saved().settings.gpioBoxes.value_or(std::vector<GPIOBoxDef>{});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].profile, t.profile);
        // The label is waited for separately from the row, and a cell that is briefly missing only
        // prolongs the wait.
        ASSERT_TRUE(testsupport::waitUntil([&] { return kindCell() && kindCell()->label() == t.label; }))
            << (kindCell() ? kindCell()->label().toStdString() : "(no cell)");
    }
}

TEST_F(DeviceTablesEndToEnd, AHeloPasswordIsSavedRefusedAndForgottenWithoutEverBeingShown) {
    // An unusual string, so that finding it in a row, tool tip or file can only mean the password
    // leaked there.
    const std::string secret = "Vx7#walk-Qe93-pw";
    ParlaneDocument d;
    d.settings.helos = std::vector{HeloDef{.name = "Stream"}};
    // Never this computer's own keyring: a store of the test's, locked first.
    auto refusing = std::make_shared<testsupport::TestPasswords>();
    refusing->refusal = "Cannot create an item in a locked collection";
    // Set before the launch, so the application has the test's store from its first moment.
    HeloPasswords::setStore(refusing);
    launch(d);
    ASSERT_TRUE(showPage(*app, "Video", "AJA Video Systems"));
    ASSERT_TRUE(app->heloTable);
    app->heloTable->selectRow(0);

    // Makes a handler for answerHeloPassword, which calls it while the dialog is up. The title is
    // captured by value because the handler outlives this call. Text is typed only for "Save"; the
    // other buttons are pressed with the field untouched.
    const auto typeAndPress = [&](const QString& button) {
        return [&, button](QDialog* dialog) {
            auto* field = dialog->findChild<QLineEdit*>();
            ASSERT_TRUE(field);
            EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            if (button == "Save") QTest::keyClicks(field, QString::fromStdString(secret));
            QAbstractButton* press = titled(dialog, button);
            ASSERT_TRUE(press) << button.toStdString();
            QTest::mouseClick(press, Qt::LeftButton);
        };
    };

    // Nothing saved: the dialog says so and offers no "Forget It"; the
    // locked store refuses the save, in its own words.
    std::string texts;
    std::vector<std::string> buttons;
    QString placeholder;
    ASSERT_TRUE(answerHeloPassword(*app, [&](QDialog* dialog) {
        // Texts and titles are copied out here, because the dialog is gone by the time the checks
        // below run.
        texts = shownTexts(dialog);
        buttons = titles(dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        if (auto* field = dialog->findChild<QLineEdit*>()) placeholder = field->placeholderText();
        typeAndPress("Save")(dialog);
    }));
    EXPECT_NE(texts.find("Password for HELO \u201cStream\u201d"), std::string::npos) << texts;
    EXPECT_NE(texts.find("None is saved now."), std::string::npos) << texts;
    EXPECT_EQ(std::count(buttons.begin(), buttons.end(), "Forget It"), 0) << testing::PrintToString(buttons);
    EXPECT_EQ(std::count(buttons.begin(), buttons.end(), "Save"), 1) << testing::PrintToString(buttons);
    EXPECT_EQ(placeholder.toStdString(), "the HELO\u2019s password");
    ASSERT_FALSE(app->rows.empty());
    EXPECT_EQ(app->rows.back().source, "helo");
    EXPECT_EQ(app->rows.back().proto, "FAULT");
    // rfind with position 0 matches only at the start, so this checks the fixed opening of the
    // message; the store's own words, which follow it, are checked separately.
    EXPECT_EQ(app->rows.back().message.rfind("the password for HELO 'Stream' could not be saved \u2014 ", 0), 0u)
        << app->rows.back().message;
    EXPECT_NE(app->rows.back().message.find("Cannot create an item in a locked collection"), std::string::npos)
        << app->rows.back().message;
    EXPECT_FALSE(refusing->password("Stream"));

    // A store that keeps it: saved, then offered to be forgotten, and forgotten.
    auto memory = std::make_shared<testsupport::TestPasswords>();
    // The store is exchanged while the application runs, so the next save must go to the store set
    // at that moment, not to one remembered from the start-up.
    HeloPasswords::setStore(memory);
    app->heloTable->selectRow(0);
    ASSERT_TRUE(answerHeloPassword(*app, typeAndPress("Save")));
    EXPECT_EQ(memory->password("Stream"), secret);
    // A "system" row marks success, where the refused save above left a "FAULT" row.
    EXPECT_EQ(app->rows.back().proto, "system") << allRows();

    app->heloTable->selectRow(0);
    ASSERT_TRUE(answerHeloPassword(*app, [&](QDialog* dialog) {
        texts = shownTexts(dialog);
        typeAndPress("Forget It")(dialog);
    }));
    EXPECT_NE(texts.find("One is saved now."), std::string::npos) << texts;
    EXPECT_FALSE(memory->password("Stream"));
    EXPECT_EQ(app->rows.back().proto, "system") << allRows();
    EXPECT_NE(app->rows.back().message.find("forgotten"), std::string::npos) << allRows();

    // Nowhere to be read: no row, no tool tip, no file of this home (the
    // show, its backups, the session log, the preferences).
    for (const auto& r : app->rows) {
        EXPECT_EQ(r.message.find(secret), std::string::npos) << r.message;
        EXPECT_EQ(r.triggered.find(secret), std::string::npos) << r.triggered;
    }
    // Covers every widget in the process, not just those of the main window.
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_EQ(w->toolTip().toStdString().find(secret), std::string::npos) << w->metaObject()->className();
    ASSERT_TRUE(app->currentLogURL);
    const auto logPath = *app->currentLogURL;
    // The last row is awaited in the log before the search, since a log not yet written to the end
    // would pass without proving anything.
    const std::string forgotten = app->rows.back().message;
    EXPECT_TRUE(testsupport::waitUntil([&] { return fileText(logPath).find(forgotten) != std::string::npos; }))
        << "the log holds the session's rows, the last one too";
    EXPECT_EQ(fileText(logPath).find(secret), std::string::npos);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        if (!entry.is_regular_file()) continue;
        // Counted so that a walk which finds no files cannot pass as proof that the password is
        // nowhere.
        ++files;
        EXPECT_EQ(fileText(entry.path()).find(secret), std::string::npos) << entry.path();
    }
    EXPECT_GE(files, 2) << "the show and the session log at least";
}
