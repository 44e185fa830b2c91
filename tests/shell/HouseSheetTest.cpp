/*
 * Checks the modal sheet that tells or asks the operator something, first as plain decisions and
 * then as a real window. The HouseSheetPlan tests call functions that pick the buttons, the note's
 * layout and the effect of a key. The Sheet tests open sheets with app->houseSheet, reach the one
 * on screen through app->confirmSheet, and drive it with simulated keys, clicks and close
 * requests. Without a confirm title a sheet is a message with OK; with one it is a question with
 * Cancel. One sheet is up at a time and later ones wait in waitingForSheet. A sheet closes before
 * its action runs, which lets an action open another.
 */
#include "shell/ShellTestSupport.h"

#include "shell/HouseSheet.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace HouseSheetPlan;

TEST(HouseSheetPlan, ButtonsOfAQuestionAndOfAMessage) {
    // The second field is the tooltip, and the last flag is true for the confirm button of a
    // question but not for the OK of a message. Order matters in the comparison: Cancel comes
    // before the confirm button.
    EXPECT_EQ(buttons(std::nullopt), (std::vector<Button>{{"OK", "close this message", Role::confirm, Key::enter, false}}));
    EXPECT_EQ(buttons("Remove"),
              (std::vector<Button>{
                  {"Cancel", "leave everything as it is (Esc)", Role::cancel, Key::escape, false},
                  {"Remove", "Remove — as described above", Role::confirm, Key::enter, true},
              }));
}

TEST(HouseSheetPlan, NoteLayoutAndWhatKeysDo) {
    // An absent note and an empty one are treated alike. Otherwise a space decides: a path with
    // "Tour 2025" in it is wrapped like a sentence, while the same kind of path without a space is
    // shortened in the middle.
    const std::vector<std::pair<std::optional<std::string>, NoteLayout>> notes = {
        {std::nullopt, NoteLayout::hidden},
        {"", NoteLayout::hidden},
        {"/home/op/Shows/Tour 2025/Show.parlane", NoteLayout::wrap},  // a space: a sentence
        {"/home/op/Shows/Show.parlane", NoteLayout::elideMiddle},
        {"Show.parlane", NoteLayout::elideMiddle},
    };
    for (const auto& [note, layout] : notes) EXPECT_EQ(noteLayout(note), layout) << note.value_or("(none)");

    // The second argument says whether the sheet is a question. Escape and a close request cancel
    // a question but do nothing to a message, which has no Cancel; Enter confirms both.
    EXPECT_EQ(onKey(Key::escape, true), Press::cancel);
    EXPECT_EQ(onKey(Key::escape, false), Press::nothing);
    EXPECT_EQ(onKey(Key::enter, true), Press::confirm);
    EXPECT_EQ(onKey(Key::enter, false), Press::confirm);
    EXPECT_EQ(onCloseRequest(true), Press::cancel);
    EXPECT_EQ(onCloseRequest(false), Press::nothing);
}

namespace {

struct Sheet : shelltest::Home {
    std::unique_ptr<AppDelegate> app = makeApp();
    Sheet() { app->setupWindow(); }

    // Null when no sheet is up, which the tests use to tell that a sheet has closed.
    HouseSheet* up() const { return app->confirmSheet.data(); }
    static QPushButton* button(HouseSheet* s, const QString& title) {
        for (auto* b : s->findChildren<QPushButton*>())
            if (b->text() == title) return b;
        return nullptr;
    }
    static std::vector<std::string> titles(HouseSheet* s) {
        std::vector<std::string> out;
        for (auto* b : s->findChildren<QPushButton*>()) out.push_back(b->text().toStdString());
        return out;
    }
    static std::string text(HouseSheet* s, const char* name) {
        auto* l = s->findChild<QLabel*>(name);
        return l ? l->text().toStdString() : "(no label)";
    }
};

} // namespace

TEST_F(Sheet, AMessageHasOKThatReturnPressesAndEscapeDoesNothing) {
    app->houseSheet("document problem", "Show.parlane could not be read.", "/shows/Show.parlane", std::nullopt, {});
    // QPointer turns null when the widget is deleted, so the test can still ask about the sheet
    // after it is gone.
    QPointer<HouseSheet> s = up();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->windowModality(), Qt::WindowModal);
    EXPECT_EQ(s->parentWidget(), app->window.data());
    EXPECT_FALSE(s->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(text(s, "caption"), "document problem");
    EXPECT_EQ(text(s, "message"), "Show.parlane could not be read.");
    EXPECT_EQ(text(s, "note"), "/shows/Show.parlane");
    EXPECT_EQ(titles(s), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(button(s, "OK")->toolTip().toStdString(), "close this message");

    // Neither Escape nor close() may dismiss a message. Events are processed before the check so
    // that a close that was merely queued would show up too.
    QTest::keyClick(s, Qt::Key_Escape);
    s->close();  // the window manager's close request
    QCoreApplication::processEvents();
    EXPECT_TRUE(s && s->isVisible());
    EXPECT_EQ(up(), s.data());

    QTest::keyClick(s, Qt::Key_Return);
    // The slot and the stored action are empty as soon as the key press returns, but the widget
    // itself is deleted later.
    EXPECT_FALSE(up());
    EXPECT_FALSE(app->confirmAction);
    // Deferred deletes are delivered by asking for them by type, since no event loop is running
    // here to do it; after that the QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(s);  // gone for good
}

TEST_F(Sheet, AQuestionRunsItsActionOnceAfterItClosedOrNeverOnCancel) {
    struct Case {
        const char* what;
        std::function<void(HouseSheet*)> press;
        // How often the action must have run after this press: 1 for the ways to confirm, 0 for
        // the ways to cancel.
        int runs;
    };
    const std::vector<Case> cases = {
        {"Return", [](HouseSheet* s) { QTest::keyClick(s, Qt::Key_Return); }, 1},
        {"Enter on the keypad", [](HouseSheet* s) { QTest::keyClick(s, Qt::Key_Enter, Qt::KeypadModifier); }, 1},
        {"the confirm button", [](HouseSheet* s) { QTest::mouseClick(button(s, "Remove"), Qt::LeftButton); }, 1},
        {"Escape", [](HouseSheet* s) { QTest::keyClick(s, Qt::Key_Escape); }, 0},
        {"Cancel", [](HouseSheet* s) { QTest::mouseClick(button(s, "Cancel"), Qt::LeftButton); }, 0},
        {"the window's close request", [](HouseSheet* s) { s->close(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int runs = 0;
        bool closedFirst = false;
        QPointer<HouseSheet> s;
        // The action captures locals by reference, including s, which is filled in after
        // houseSheet() returns. This holds because the action runs on a later press and the loop
        // body waits for the sheet to close before these locals end.
        app->houseSheet("confirm removal", "Remove the alias Desk?", "Three cues name it.", "Remove", [&] {
            ++runs;
            // True if, at the moment the action runs, the slot is empty, the stored action is
            // cleared and the sheet is hidden. An action therefore finds the app ready for another
            // sheet.
            closedFirst = !app->confirmSheet && !app->confirmAction && s && !s->isVisible();
        });
        s = up();
        ASSERT_TRUE(s);
        EXPECT_EQ(titles(s), (std::vector<std::string>{"Cancel", "Remove"}));
        EXPECT_EQ(button(s, "Cancel")->toolTip().toStdString(), "leave everything as it is (Esc)");
        EXPECT_EQ(button(s, "Remove")->toolTip().toStdString(), "Remove — as described above");
        c.press(s);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !up(); }));
        EXPECT_EQ(runs, c.runs);
        // When cancelled, the action never runs and closedFirst keeps its initial false, so it is
        // checked for the confirming cases alone.
        if (c.runs) EXPECT_TRUE(closedFirst);
        EXPECT_FALSE(app->confirmAction);
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, c.runs);  // once
    }
}

TEST_F(Sheet, AMessageMayCarryAnActionAndAQuestionMayCarryNone) {
    int runs = 0;
    // With no confirm title this is a message, yet pressing OK still runs the action it was given.
    app->houseSheet("note", "Done.", std::nullopt, std::nullopt, [&] { ++runs; });
    QTest::mouseClick(button(up(), "OK"), Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    // The action is an empty std::function, and calling one throws std::bad_function_call. Both
    // buttons must close the sheet without trying to.
    for (const char* press : {"Cancel", "Go"}) {
        app->houseSheet("ask", "Go?", std::nullopt, "Go", {});
        ASSERT_TRUE(up());
        QTest::mouseClick(button(up(), press), Qt::LeftButton);
        EXPECT_FALSE(up()) << press;
    }
}

TEST_F(Sheet, ANoteIsWrappedElidedInTheMiddleOrLeftOut) {
    // 19 + 300 + 15 = 334 characters without a space, so the note is cut in the middle: the start
    // of the path and the file name stay visible around an ellipsis (U+2026).
    const std::string longPath = "/media/op/SHOWDISK/" + std::string(300, 'x') + "/Finale.parlane";
    app->houseSheet("document problem", "m", longPath, std::nullopt, {});
    auto* note = up()->findChild<QLabel*>("note");
    EXPECT_FALSE(note->wordWrap());
    QString shown = note->text();
    EXPECT_TRUE(shown.startsWith("/media/op/")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("Finale.parlane")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    app->confirmOKTapped();

    // This note has spaces, so it is wrapped and shown in full. The height of its sheet is kept as
    // the measure for the sheets without a note below.
    const std::string sentence = "Every cue changes under a live rig. Show.parlane is saved on disk and is not deleted.";
    app->houseSheet("replace", "m", sentence, "Open", {});
    note = up()->findChild<QLabel*>("note");
    EXPECT_TRUE(note->wordWrap());
    EXPECT_EQ(note->text().toStdString(), sentence);
    int withNote = up()->sizeHint().height();
    app->confirmCancelTapped();

    for (const std::optional<std::string>& none : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        app->houseSheet("replace", "m", none, "Open", {});
        EXPECT_TRUE(up()->findChild<QLabel*>("note")->isHidden());
        EXPECT_LT(up()->sizeHint().height(), withNote);  // no gap line
        app->confirmCancelTapped();
    }
}

TEST_F(Sheet, AnActionThatOpensASheetShowsItAfterTheFirstClosed) {
    std::vector<std::string> ran;
    QPointer<HouseSheet> first, second;
    app->houseSheet("one", "First?", std::nullopt, "Yes", [&] {
        ran.push_back("first");
        // By now the first sheet has closed and the slot is free, so the second goes up at once
        // instead of waiting, and up() already answers it on the next line.
        app->houseSheet("two", "Second?", std::nullopt, "Sure", [&] { ran.push_back("second"); });
        second = up();
    });
    first = up();
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_TRUE(second);
    EXPECT_NE(second.data(), first.data());
    // The first sheet may be deleted already or just hidden until its deferred delete; both are
    // accepted.
    EXPECT_FALSE(first && first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(text(second, "caption"), "two");
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(up());
}

TEST_F(Sheet, ASecondSheetWaitsForTheFirstAndKeepsItsOwnAction) {
    std::vector<std::string> ran;
    app->houseSheet("one", "First?", std::nullopt, "Yes", [&] { ran.push_back("first"); });
    QPointer<HouseSheet> first = up();
    // The slot is taken, so this request is stored with its own action and must not replace the
    // first sheet's.
    app->houseSheet("two", "Second?", std::nullopt, "Sure", [&] { ran.push_back("second"); });
    EXPECT_EQ(up(), first.data());  // the first stays, with its own action
    EXPECT_EQ(app->waitingForSheet.size(), 1u);

    // Confirming the first runs its action and then brings up the waiting sheet, all before
    // keyClick returns.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    ASSERT_TRUE(up());
    EXPECT_EQ(text(up(), "caption"), "two");
    QTest::keyClick(up(), Qt::Key_Escape);  // the second's own Cancel drops only its own action
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(up());
    EXPECT_TRUE(app->waitingForSheet.empty());
}

TEST_F(Sheet, ARebuildUnderTheSheetDropsItsActionAndBringsUpTheNext) {
    int runs = 0;
    app->houseSheet("one", "First?", std::nullopt, "Yes", [&] { ++runs; });
    app->houseSheet("two", "Second.", std::nullopt, std::nullopt, {});
    // The first sheet is a child of the old window and goes with it. It was never answered, so its
    // action must be dropped, not run, and the queue must still move on.
    app->rebuildUI();  // the old window goes on the next turn, with its sheet
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checking the parent as well as the slot makes sure that the sheet now up belongs to the new
    // window and not to the one being torn down.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->confirmSheet && app->confirmSheet->parentWidget() == app->window; }));
    EXPECT_EQ(text(up(), "caption"), "two");
    EXPECT_EQ(runs, 0);
}
