// The HELO password dialog through its controls on the stand-in
// application: opened for the HELO selected in its table, its texts, its
// field and buttons, what each answer does to the process's password store,
// the monitor rows that say so, and the password found nowhere else: no row,
// log line, tool tip, show document or file of the home.
#include "devices/show/HeloClientRig.h"
#include "devices/show/HeloPasswords.h"
#include "devices/show/MemoryHeloPasswords.h"
#include "model/DocStore.h"
#include "support/TestPasswords.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the dialog showed when it came up.
struct HeloDialogSeen {
    // Copies of the texts and flags, because the dialog is closed by the time a test looks at
    // them.
    QString title, message, informative, placeholder;
    std::vector<QString> buttons;  // in the order they were made
    bool fieldFocused = false, fieldMasked = false, applicationModal = false, heldWhileUp = false;
    QSize fieldSize;
};

struct HeloPasswordOnHome : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    // Owned here, while the application only gets the pointer in openTable(). A new call replaces
    // the earlier table.
    std::unique_ptr<SettingsTableView> table;
    // The same object the process uses after useMemoryStore(), so a test can set what is kept or
    // make the store refuse, and read the outcome without going through HeloPasswords. It stays
    // null in a test that sets another store.
    std::shared_ptr<testsupport::TestPasswords> memory;
    // Context object of the poll timers: Qt drops a single shot whose context is gone, so no poll
    // runs on a destroyed fixture.
    QObject timers;
    // The answer still to be given. Empty means that no dialog is awaited, which is how a leftover
    // poll knows it has nothing to do.
    std::function<void(QDialog&)> onDialog;
    std::vector<HeloDialogSeen> seen;

    // The store is set for the whole process, not for this fixture. Without this the next test
    // would start with the passwords kept here.
    ~HeloPasswordOnHome() override { HeloPasswords::setStore(nullptr); }

    void useMemoryStore() {
        memory = std::make_shared<testsupport::TestPasswords>();
        HeloPasswords::setStore(memory);
    }
    // Replaces the whole list in the document and does not reload the table. Tests rely on that to
    // let the list and an open table drift apart.
    void setHelos(const std::vector<std::string>& names) {
        std::vector<HeloDef> list;
        for (const auto& n : names) {
            HeloDef h;
            h.name = n;
            h.host = "127.0.0.1";
            list.push_back(h);
        }
        app.doc.settings.helos = list;
    }
    // An absent list counts as no rows. The result is an int because the table's row numbers are
    // ints, with -1 for no row.
    int heloCount() const { return app.doc.settings.helos ? int(app.doc.settings.helos->size()) : 0; }
    // The HELO table as the Settings tab shows it, a row selected (or none).
    void openTable(int selected) {
        // The callbacks read the document when they are asked and hold no copy of the names.
        table = std::make_unique<SettingsTableView>(
            std::vector<SettingsTableView::Column>{{"helo-name", "Name", 160}}, [this] { return heloCount(); },
            [this](int row, const std::string&) {
                // The list may have shrunk since the last reload. A table still showing two rows
                // can then ask for row 1 of a one-name list, and gets an empty text instead of an
                // element past the end.
                return row < heloCount() ? QString::fromStdString((*app.doc.settings.helos)[row].name) : QString();
            },
            [](SettingsTableView&, int, const std::string&, QWidget*) -> QWidget* { return nullptr; }, "HELOs");
        table->setObjectName("heloTable");
        table->reload();
        table->resize(420, 200);
        table->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
        if (selected >= 0) table->selectRow(selected);
        // With -1 nothing was selected above, so this also proves that a fresh table reports -1. A
        // failed ASSERT here leaves only openTable(), not the test that called it.
        ASSERT_EQ(table->selectedRow(), selected);
        app.heloTable = table.get();
    }
    // "Password…" pressed; `act` is what the operator does once the dialog
    // is up (it must close it).
    void tapWith(std::function<void(QDialog&)> act) {
        onDialog = std::move(act);
        // The poll is queued before the press because heloPasswordTapped() does not come back
        // until the dialog is closed. The timer fires in the event loop that runs meanwhile, and
        // the answer is given from there.
        QTimer::singleShot(0, &timers, [this] { pollDialog(); });
        app.heloPasswordTapped();
        // If no dialog opened, the poll may still be queued. Clearing the answer makes it return
        // at once when it runs during a later wait.
        onDialog = nullptr;
    }
    void pollDialog() {
        if (!onDialog) return;
        // Looked up anew at each poll: the modal widget may not exist yet, or exist and not be
        // shown. In both cases the poll queues itself again, and it goes on until a dialog is
        // visible or the answer is withdrawn.
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) {
            QTimer::singleShot(0, &timers, [this] { pollDialog(); });
            return;
        }
        // The record is taken before the answer is given, as the answer closes the dialog. A
        // missing label or field leaves its entry empty or false, so the test fails on a
        // comparison and not on a null pointer.
        HeloDialogSeen s;
        s.title = d->windowTitle();
        auto* field = d->findChild<QLineEdit*>("heloPasswordField");
        if (auto* l = d->findChild<QLabel*>("heloPasswordMessage")) s.message = l->text();
        if (auto* l = d->findChild<QLabel*>("heloPasswordInformative")) s.informative = l->text();
        if (field) {
            s.placeholder = field->placeholderText();
            // Asks the dialog for its own focus widget, which does not depend on the window system
            // having made the dialog the active window.
            s.fieldFocused = d->focusWidget() == field;
            s.fieldMasked = field->echoMode() == QLineEdit::Password;
            s.fieldSize = field->size();
        }
        for (auto* b : d->findChildren<PlateButton*>()) s.buttons.push_back(b->text());
        s.applicationModal = d->windowModality() == Qt::ApplicationModal;
        // Compared now because the pointer is only held while the dialog is up. After tapWith()
        // the tests expect it to be empty again.
        s.heldWhileUp = app.heloPasswordDialog == d;
        seen.push_back(s);
        // The answer is taken out and the member cleared before it runs. Answering can turn the
        // event loop, and a second queued poll would otherwise record the same dialog twice and
        // answer it again. The explicit null is needed because a moved-from std::function is not
        // guaranteed to be empty.
        auto act = std::move(onDialog);
        onDialog = nullptr;
        act(*d);
    }
    static void type(QDialog& d, const QString& text) {
        auto* field = d.findChild<QLineEdit*>("heloPasswordField");
        ASSERT_TRUE(field);
        QTest::keyClicks(field, text);
        // Makes sure the field took the text unchanged, blanks included, so that a later
        // difference in the store can only come from the saving.
        ASSERT_EQ(field->text(), text);
    }
    static void press(QDialog& d, const char* name) {
        auto* b = d.findChild<PlateButton*>(name);
        // The ASSERT ends only this helper. The name is printed because a missing button, such as
        // "heloPasswordForget" when no password is kept, leaves the dialog open.
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The text is copied into the returned function but the name is kept as a pointer, so it has
    // to be a string literal or something else that outlives the dialog. An empty text leaves the
    // field untouched.
    static std::function<void(QDialog&)> typeAndPress(const QString& text, const char* name) {
        return [text, name](QDialog& d) {
            if (!text.isEmpty()) type(d, text);
            press(d, name);
        };
    }
    // Before the first row this gives an empty string, so a test that expects a row fails on the
    // text and does not read the back of an empty list.
    std::string lastRow() const { return app.rows.empty() ? std::string() : app.rows.back().message; }
    std::string lastProto() const { return app.rows.empty() ? std::string() : app.rows.back().proto; }

    // The password is in no row, log line, tool tip or label, not in the
    // show document as it would be saved, and in no file of the home.
    void expectNowhere(const std::string& secret) {
        // A plain substring search, so the secret must be a word that no ordinary text contains:
        // "hunter2" works, while a word like "password" would be found in the rows themselves.
        for (const auto& r : app.rows) {
            EXPECT_EQ((r.source + r.message + r.triggered).find(secret), std::string::npos) << r.message;
        }
        for (const auto& line : app.logLines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        // Takes in the widgets of the whole process, hidden ones and other windows too, not only
        // the dialog and its table.
        for (QWidget* w : QApplication::allWidgets()) {
            EXPECT_FALSE(w->toolTip().contains(QString::fromStdString(secret))) << w->objectName().toStdString();
            if (auto* l = qobject_cast<QLabel*>(w)) EXPECT_FALSE(l->text().contains(QString::fromStdString(secret)));
        }
        // Encodes the document in memory, so the show is checked even though no test here saves it
        // to disk.
        const auto encoded = DocStore::encode(app.doc);
        ASSERT_FALSE(encoded.error);
        EXPECT_EQ(encoded.text.find(secret), std::string::npos);
        // Covers whatever the application wrote below its home while the test ran. The files are
        // read as raw bytes into a std::string, which also holds zero bytes, so binary files are
        // searched to their end.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            EXPECT_EQ(bytes.str().find(secret), std::string::npos) << entry.path();
        }
    }
};

TEST_F(HeloPasswordOnHome, WithNoKeyringTheMemoryStoreKeepsItAndNoTextCallsItSaved) {
    // The store the program uses where no keyring answers: it keeps the
    // password until quit, and neither the dialog nor the rows may let the
    // operator believe it survives a restart.
    HeloPasswords::setStore(std::make_shared<MemoryHeloPasswords>());
    // Two names with the second selected: a dialog that took the first row would say "FOH" and
    // keep the password under the wrong name.
    setHelos({"FOH", "Stage"});
    openTable(1);
    // Compared by difference, because building the fixture and the table may already have ended an
    // edit.
    const int edits = app.editsEnded;
    tapWith(typeAndPress("hunter2", "heloPasswordSave"));
    ASSERT_EQ(seen.size(), 1u);
    const auto& s = seen[0];
    EXPECT_EQ(app.editsEnded, edits + 1) << "a cell being typed in is committed first";
    EXPECT_EQ(s.message, "Password for HELO \u201cStage\u201d");
    EXPECT_TRUE(s.informative.endsWith("None is kept now.")) << s.informative.toStdString();
    EXPECT_TRUE(s.informative.contains("Kept in memory until Parlane quits, not in the show file."))
        << s.informative.toStdString();
    EXPECT_TRUE(s.informative.contains("type it again each time Parlane starts")) << s.informative.toStdString();
    EXPECT_EQ(s.placeholder, "the HELO\u2019s password");
    EXPECT_EQ(s.buttons, (std::vector<QString>{"Save", "Cancel"}));
    EXPECT_TRUE(s.fieldFocused);
    EXPECT_TRUE(s.fieldMasked);
    EXPECT_TRUE(s.applicationModal);
    EXPECT_TRUE(s.heldWhileUp) << "the window counts it as a sheet";
    // The field's size follows the plate scale and is rounded to whole pixels. At a scale of 1.25,
    // 260 by 24 becomes 325 by 30.
    EXPECT_EQ(s.fieldSize, QSize(int(std::lround(260 * Plate::scale())), int(std::lround(24 * Plate::scale()))));

    EXPECT_EQ(lastProto(), "system");
    EXPECT_EQ(lastRow(),
              "a password for HELO 'Stage' is kept in memory until Parlane quits \u2014 no keyring answers on this "
              "computer, and the show file never holds it");
    // Read through the process's store, since this test sets the program's own memory store and
    // the fixture's `memory` stays null.
    EXPECT_EQ(HeloPasswords::store()->password("Stage"), "hunter2");
    EXPECT_FALSE(app.heloPasswordDialog);
    EXPECT_EQ(app.heloDialogEnds, 1) << "what waited for the dialog may go";

    // The password saved above is still in the store, so this second dialog has the button that
    // the first one lacked.
    tapWith([](QDialog& d) { press(d, "heloPasswordForget"); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].informative.endsWith("One is kept now.")) << seen[1].informative.toStdString();
    EXPECT_EQ(lastRow(), "the password for HELO 'Stage' is forgotten, no longer kept in memory until Parlane quits");
    EXPECT_FALSE(HeloPasswords::store()->password("Stage"));
    // Goes over both records, the dialog with nothing kept and the one with a password kept. The
    // word is searched for in all rows too, since the save and the forget each write one.
    for (const auto& seenNow : seen)
        EXPECT_FALSE(seenNow.informative.contains("saved")) << seenNow.informative.toStdString();
    for (const auto& r : app.rows) EXPECT_EQ(r.message.find("saved"), std::string::npos) << r.message;
    expectNowhere("hunter2");
}

TEST_F(HeloPasswordOnHome, AStoreThatRefusesTheSaveIsAFaultRowAndKeepsNothing) {
    useMemoryStore();
    // While this is set the store turns changes down with this sentence. The row must carry it
    // unchanged after the dash, so that the operator reads the store's own reason.
    memory->refusal = "Cannot create an item in a locked collection";
    setHelos({"Stage"});
    openTable(0);
    tapWith(typeAndPress("hunter2", "heloPasswordSave"));
    EXPECT_EQ(lastProto(), "FAULT");
    EXPECT_EQ(lastRow(),
              "the password for HELO 'Stage' could not be saved \u2014 Cannot create an item in a locked collection");
    EXPECT_FALSE(HeloPasswords::store()->password("Stage"));
    // A refused save still closes the dialog and counts as its end, so nothing that waits for the
    // dialog is held up by the fault.
    EXPECT_EQ(app.heloDialogEnds, 1);
    expectNowhere("hunter2");
}

TEST_F(HeloPasswordOnHome, WithATestStoreSaveKeepsTheTextAsTypedAndForgetItForgetsIt) {
    useMemoryStore();
    setHelos({"Stage"});
    openTable(0);
    // Two blanks in front and one behind. Trimming anywhere between the field and the store would
    // change the kept text.
    const std::string secret = "  two words ";
    tapWith(typeAndPress(QString::fromStdString(secret), "heloPasswordSave"));
    EXPECT_EQ(memory->kept, (std::map<std::string, std::string>{{"Stage", secret}})) << "blanks at either end kept";
    EXPECT_EQ(lastProto(), "system");
    EXPECT_EQ(lastRow(), "a password for HELO 'Stage' is saved in this test's memory \u2014 not in the show file");

    tapWith([](QDialog& d) { press(d, "heloPasswordForget"); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].informative.endsWith("One is saved now."));
    EXPECT_TRUE(seen[1].informative.contains("Kept in this test's memory, not in the show file."));
    EXPECT_EQ(seen[1].placeholder, "a new password");
    // "Forget It" comes after the other two because it exists only when a password is kept.
    EXPECT_EQ(seen[1].buttons, (std::vector<QString>{"Save", "Cancel", "Forget It"}));
    EXPECT_TRUE(memory->kept.empty());
    EXPECT_EQ(lastRow(), "the password for HELO 'Stage' is forgotten, no longer kept in this test's memory");
    EXPECT_EQ(app.heloDialogEnds, 2);
    // Searched without the outer blanks, so that a trimmed copy of the password would be found as
    // well.
    expectNowhere("two words");
}

// The running client hears of each change: a password saved after a refusal
// is tried at once (its retry is minutes away), and "Forget It" ends the
// session it signed in. Against the HELO fake with User Authentication on.
TEST_F(HeloPasswordOnHome, TheRunningClientSignsInAtOnceWithASavedPasswordAndForgetItEndsItsSession) {
    using namespace std::chrono_literals;
    // This HELO accepts only "right". The store starts with "wrong", so the first sign-in is sure
    // to be refused.
    testsupport::TcpFake fake(helotest::fake({"--password", "right"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    useMemoryStore();
    // The password comes first and the HELO's name second. set() returns an error or nothing, so
    // false means it was stored.
    ASSERT_FALSE(HeloPasswords::store()->set(std::string("wrong"), "Rec"));
    setHelos({"Rec"});
    openTable(0);
    auto timing = helotest::quick();
    timing.retryFloor = 600;  // only being told brings a new sign-in soon
    timing.retryCap = 600;
    // The client gets a function that reads the store, not the password itself. A password saved
    // later is therefore what the next sign-in finds, with no need for a new client.
    auto client = HeloClient::start("Rec", helotest::hostOf(fake), timing,
                                    [] { return HeloPasswords::store()->password("Rec"); }, {});
    // The test starts the client itself and enters it under the name the dialog saves for. The
    // local pointer keeps it alive for the checks after the map is cleared.
    app.helos["Rec"] = client;
    const auto state = [&] { return client->snapshot().state; };
    // The client has taken the refusal (not only the fake given it).
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const auto snap = client->snapshot();
            return snap.state == HeloClient::State::failed && snap.detail == "password refused";
        },
        20s));
    // The client can know of the refusal before this test has read the fake's record of it, so the
    // record is brought up to date before the sign-ins are counted.
    ASSERT_TRUE(fake.sync());
    ASSERT_EQ(helotest::signInsOf(fake).size(), 1u);
    EXPECT_EQ(helotest::signInsOf(fake).back().verdict, "refused");

    // From here to the connected state the retry timer cannot help: its floor and cap are both
    // 600, so only word of the saved password can bring the second sign-in in time.
    tapWith(typeAndPress("right", "heloPasswordSave"));
    // Text for a failed wait only: what the fake printed, the monitor rows and what the store
    // holds. gtest builds a streamed message only when the assertion fails.
    const auto said = [&] {
        std::string out;
        for (const auto& line : fake.lines()) out += line + "\n";
        for (const auto& r : app.rows) out += "row " + r.proto + " " + r.message + "\n";
        out += "store " + HeloPasswords::store()->password("Rec").value_or("(none)") + "\n";
        return out;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return state() == HeloClient::State::connected; })) << said();
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(helotest::signInsOf(fake).back().verdict, "ok");

    tapWith([](QDialog& d) { press(d, "heloPasswordForget"); });
    EXPECT_FALSE(HeloPasswords::store()->password("Rec"));
    // The next request goes without the session, and nothing signs in again.
    const std::size_t before = helotest::requestsOf(fake).size();
    ASSERT_TRUE(testsupport::waitUntil([&] { return state() != HeloClient::State::connected; }));
    ASSERT_TRUE(fake.sync());
    // This local list of requests hides the fixture's `seen`, the list of dialogs, until the end
    // of the test.
    const auto seen = helotest::requestsOf(fake);
    ASSERT_GT(seen.size(), before);
    EXPECT_EQ(seen.back().cookie, "-");
    // Still two, the refused one and the accepted one. A third would mean that the client signed
    // in again after its password was forgotten.
    EXPECT_EQ(helotest::signInsOf(fake).size(), 2u);

    // The map lets go first, then the client is stopped and waited for. It must have ended before
    // the fake it talks to and the store its function reads are torn down.
    app.helos.clear();
    stopAndWait(client);
}

TEST_F(HeloPasswordOnHome, AnAnswerForAHELOTheRowNoLongerHoldsOrAnEmptySaveDoesNothing) {
    struct Case {
        const char* what;
        // Gets the fixture as well as the dialog, since two of the cases change the HELO list
        // while the dialog is up.
        std::function<void(QDialog&, HeloPasswordOnHome&)> act;
    };
    // "old" must survive all five. The first case shows that the dialog itself ignores an empty
    // field: handing "" on to setHELOPassword() would forget the password, as a later test checks.
    const std::vector<Case> cases{
        {"Save with the field empty", [](QDialog& d, HeloPasswordOnHome&) { press(d, "heloPasswordSave"); }},
        {"Cancel",
         [](QDialog& d, HeloPasswordOnHome&) {
             type(d, "new");
             press(d, "heloPasswordCancel");
         }},
        {"Escape",
         [](QDialog& d, HeloPasswordOnHome&) {
             type(d, "new");
             QTest::keyClick(&d, Qt::Key_Escape);
         }},
        {"Save after the HELO was renamed",
         [](QDialog& d, HeloPasswordOnHome& f) {
             // The rename comes between typing and pressing. The row still exists but no longer
             // holds "Stage", so "new" may go neither to the old name nor to "Other".
             type(d, "new");
             (*f.app.doc.settings.helos)[0].name = "Other";
             press(d, "heloPasswordSave");
         }},
        {"Forget It after the HELO was removed",
         [](QDialog& d, HeloPasswordOnHome& f) {
             // Leaves the selected row without a HELO behind it. The button is there because "old"
             // was kept when the dialog opened.
             f.app.doc.settings.helos->clear();
             press(d, "heloPasswordForget");
         }},
    };
    useMemoryStore();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list and the store are set up afresh for each case, because two of the cases rename
        // or remove the HELO.
        setHelos({"Stage"});
        memory->kept = {{"Stage", "old"}};
        openTable(0);
        // Rows, dialog ends and records add up over the cases, so each case is measured against
        // the counts just before its own press.
        const auto rows = app.rows.size();
        const int ends = app.heloDialogEnds;
        const auto seenBefore = seen.size();
        tapWith([&](QDialog& d) { c.act(d, *this); });
        EXPECT_EQ(seen.size(), seenBefore + 1);
        EXPECT_EQ(memory->kept, (std::map<std::string, std::string>{{"Stage", "old"}}));
        EXPECT_EQ(app.rows.size(), rows) << lastRow();
        // The end is counted even though nothing was stored or forgotten: whatever waited for the
        // dialog has to go on after a Cancel too.
        EXPECT_EQ(app.heloDialogEnds, ends + 1);
        EXPECT_FALSE(app.heloPasswordDialog);
    }
}

TEST_F(HeloPasswordOnHome, PasswordWithNoHELOSelectedAsksForOneAndOpensNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> helos;
        bool table;
        int selected;
        // Set after the table is open and its row selected, with no reload. In the third case row
        // 1 is selected while the list has shrunk to "FOH" alone, so the selection points past its
        // end.
        std::vector<std::string> listAfter;  // the list when pressed
    };
    // The case without a table comes first, when this test has not yet handed the application one.
    const std::vector<Case> cases{
        {"no table yet", {"Stage"}, false, -1, {"Stage"}},
        {"no row selected", {"Stage"}, true, -1, {"Stage"}},
        {"a row the list no longer has", {"FOH", "Stage"}, true, 1, {"FOH"}},
        {"no HELOs", {}, true, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setHelos(c.helos);
        table.reset();
        if (c.table) openTable(c.selected);
        setHelos(c.listAfter);
        const auto rows = app.rows.size();
        const auto seenBefore = seen.size();
        // Not expected to run. If a dialog did open, this closes it, so the test fails on the
        // count below and does not hang in a modal loop.
        tapWith([](QDialog& d) { d.done(0); });
        EXPECT_EQ(seen.size(), seenBefore) << "no dialog";
        ASSERT_EQ(app.rows.size(), rows + 1);
        EXPECT_EQ(app.rows.back().source, "helo");
        EXPECT_EQ(app.rows.back().proto, "system");
        EXPECT_EQ(lastRow(), "select a HELO in the table first, then Password\u2026");
        // Stays at zero over all four cases, since an end is counted only for a dialog that was
        // opened.
        EXPECT_EQ(app.heloDialogEnds, 0);
    }
}

TEST_F(HeloPasswordOnHome, TheStoresAnswerDecidesTheRowAndAnEmptyPasswordForgets) {
    struct Case {
        const char* what;
        // No password means forget, and an empty one is treated the same. No refusal means that
        // the store does as it is told.
        std::optional<std::string> password, refusal;
        std::string proto, row;
        std::map<std::string, std::string> keptAfter;
    };
    const std::vector<Case> cases{
        {"replaced",
         "n3w",
         std::nullopt,
         "system",
         "a password for HELO 'Stage' is saved in this test's memory \u2014 not in the show file",
         {{"Stage", "n3w"}}},
        {"empty forgets",
         "",
         std::nullopt,
         "system",
         "the password for HELO 'Stage' is forgotten, no longer kept in this test's memory",
         {}},
        {"forget refused",
         std::nullopt,
         "the store is locked",
         "FAULT",
         "the password for HELO 'Stage' could not be forgotten \u2014 the store is locked",
         {{"Stage", "old"}}},
        {"save refused",
         "n3w",
         "the store is full",
         "FAULT",
         "the password for HELO 'Stage' could not be saved \u2014 the store is full",
         {{"Stage", "old"}}},
    };
    useMemoryStore();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from "old". Otherwise "forget refused" would follow "empty forgets"
        // with nothing left in the store to keep.
        memory->kept = {{"Stage", "old"}};
        memory->refusal = c.refusal;
        // Called directly, without table or dialog, so the row and the store's content depend only
        // on the password given and the store's answer.
        app.setHELOPassword("Stage", c.password);
        EXPECT_EQ(lastProto(), c.proto);
        EXPECT_EQ(lastRow(), c.row);
        EXPECT_EQ(memory->kept, c.keptAfter);
    }
    // Run after the last case, so it covers the rows of all four, the refused save of "n3w" among
    // them.
    expectNowhere("n3w");
}

// The dialog with a password saved, at night at 1.25: its three buttons and
// the field sit inside it, the text wraps within it.
TEST_F(HeloPasswordOnHome, TheDialogGrabbedAtNightKeepsItsButtonsInside) {
    Plate::setMode(Plate::Mode::night);
    // At this scale the password field grows from 260 by 24 to 325 by 30, so a layout that only
    // just fits at 1.0 shows its overflow here.
    Plate::setScale(1.25);
    Plate::applyPalette();
    useMemoryStore();
    // Kept before the dialog opens, so that "Forget It" is there and the button row is at its
    // widest.
    memory->kept = {{"Stage", "old"}};
    setHelos({"Stage"});
    openTable(0);
    tapWith([](QDialog& d) {
        // Lets pending layout and paint events run first, so that the picture and the positions
        // below are those of the finished dialog.
        QCoreApplication::processEvents();
        EXPECT_TRUE(testsupport::saveGrab(d, "settings", "helo-password-night-1.25.png"));
        std::vector<QWidget*> parts;
        for (auto* b : d.findChildren<PlateButton*>()) parts.push_back(b);
        parts.push_back(d.findChild<QLineEdit*>("heloPasswordField"));
        parts.push_back(d.findChild<QLabel*>("heloPasswordInformative"));
        // Three buttons, the field and the informative label. A missing button would otherwise go
        // unnoticed, as the loop would simply have less to check.
        EXPECT_EQ(parts.size(), 5u);
        for (QWidget* w : parts) {
            ASSERT_TRUE(w);
            // A part's own position is relative to its direct parent, which need not be the
            // dialog. Mapping its corner gives a rectangle in the dialog's coordinates, the ones
            // d.rect() uses.
            const QRect r(w->mapTo(&d, QPoint(0, 0)), w->size());
            EXPECT_TRUE(d.rect().contains(r)) << w->objectName().toStdString();
        }
        press(d, "heloPasswordCancel");
    });
    // The checks above run inside the answer, so this proves that a dialog came up and they were
    // made.
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
