// The Recall page as built: the steppers, the note line, EDIT and the
// button dialog, run under QTest as the operator would.
#include "RecallApp.h"

#include "RecallTestSupport.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/RecallGridView.h"
#include "ui/mainwindow/RecallTileLook.h"
#include "ui/mainwindow/RecallTileView.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The helpers write cues and buttons straight into app.doc, bypassing the page, so a test must
// call refreshRecall or rebuild the view before it checks what the page shows for them.
struct RecallPageFixture : mainwindowtest::PlatedAppOnHome<RecallApp> {
    RecallPageFixture() { app.enabled = true; }
    // The view goes first, while the app it was built from still exists. If no view was built the
    // pointer is null and the delete does nothing.
    ~RecallPageFixture() override { delete app.recallView.data(); }

    std::string note() const { return app.recallNoteLabel->text().toStdString(); }
    QColor noteColour() const { return app.recallNoteLabel->palette().color(QPalette::WindowText); }
    // Returns a copy, not a reference into the list. A test can therefore hold several cues by
    // const reference while later calls make the entries vector grow.
    CueEntry cue(std::string name, std::vector<Action> actions = {}) {
        CueEntry e;
        e.name = std::move(name);
        e.actions = std::move(actions);
        app.doc.entries.push_back(e);
        return app.doc.entries.back();
    }
    // The grid comes into being with its default size on the first call. The reference points into
    // the buttons vector and may dangle after the next push, which is why callers copy the id out
    // at once.
    RecallButton& place(RecallButton b) {
        if (!app.doc.recall) app.doc.recall.emplace();
        app.doc.recall->buttons.push_back(b);
        return app.doc.recall->buttons.back();
    }
    // Looks the button up afresh and returns a copy, so edits made since the last call are seen.
    // doc.recall must already be set, because it is dereferenced without a check. An id that is
    // not found fails the test but still returns a default button.
    RecallButton stored(const Uuid& id) const {
        for (const auto& b : app.doc.recall->buttons)
            if (b.id == id) return b;
        ADD_FAILURE() << "no button";
        return {};
    }

    // Runs the dialog for a button; `act` works it while it is up.
    int runDialog(const RecallButton& b, std::function<void(QDialog&)> act) {
        int ran = 0;
        // The timer is queued before the dialog opens and fires from the event loop that runs
        // while renameRecall waits. The lambda captures locals by reference, so it depends on
        // renameRecall not returning before it has run.
        QTimer::singleShot(0, [&] {
            // An ASSERT leaves only this lambda, not the test. The count then stays 0, which a
            // caller can check.
            ASSERT_TRUE(app.recallDialog);
            ++ran;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(app.recallDialog.data()));
            act(*app.recallDialog);
            // A case that did not end it (done() hides the dialog at once).
            if (app.recallDialog && app.recallDialog->isVisible()) app.recallDialog->done(0);
        });
        app.renameRecall(b);
        return ran;
    }
    // Gives null when the dialog has no such button, and the tests use that to check that a button
    // is absent.
    static PlateButton* buttonIn(QDialog& d, const char* name) { return d.findChild<PlateButton*>(name); }
    // A missing label yields "(none)", so a comparison fails with a readable text instead of
    // crashing on a null pointer.
    static std::string textOf(QDialog& d, const char* name) {
        auto* l = d.findChild<QLabel*>(name);
        return l ? l->text().toStdString() : std::string("(none)");
    }
};

}  // namespace

// Building the page shows the default 4 by 6 grid without storing it; doc.recall stays empty until
// a stepper is pressed. That press stores both dimensions, the changed one and the untouched one,
// and saves once.
TEST_F(RecallPageFixture, StepperLimitsAndTheFirstEditStoresTheGrid) {
    app.buildRecallView();
    EXPECT_EQ(app.recallRowsField->text().toStdString(), "4");
    EXPECT_EQ(app.recallColsField->text().toStdString(), "6");
    EXPECT_FALSE(app.doc.recall);
    app.recallRowsMore();
    ASSERT_TRUE(app.doc.recall);
    EXPECT_EQ(app.doc.recall->rows, 5);
    EXPECT_EQ(app.doc.recall->cols, 6);
    EXPECT_TRUE(app.doc.recall->buttons.empty());
    EXPECT_EQ(app.recallRowsField->text().toStdString(), "5");
    EXPECT_EQ(app.persisted, 1);

    struct Step {
        std::int64_t rows, cols;
        void (RecallPage::*step)();
        std::int64_t wantRows, wantCols;
    };
    // Rows stop at 12, columns at 16, and both at 1. A stored 20 lies above the limit: one more
    // brings it down to 12, while one fewer gives 19 and does not jump to the limit.
    const Step steps[] = {
        {20, 6, &RecallPage::recallRowsMore, 12, 6},   {20, 6, &RecallPage::recallRowsFewer, 19, 6},
        {12, 16, &RecallPage::recallRowsMore, 12, 16}, {12, 16, &RecallPage::recallColsMore, 12, 16},
        {1, 1, &RecallPage::recallRowsFewer, 1, 1},    {1, 1, &RecallPage::recallColsFewer, 1, 1},
        {3, 3, &RecallPage::recallColsMore, 3, 4},
    };
    for (const auto& s : steps) {
        // The sizes are set in the document with no refresh, so the expected results hold only if
        // a step counts from the stored grid and not from the text in the field.
        app.doc.recall->rows = s.rows;
        app.doc.recall->cols = s.cols;
        (app.*s.step)();
        EXPECT_EQ(app.doc.recall->rows, s.wantRows) << s.rows << "×" << s.cols;
        EXPECT_EQ(app.doc.recall->cols, s.wantCols) << s.rows << "×" << s.cols;
    }
}

TEST_F(RecallPageFixture, TheNoteLineAndItsColour) {
    app.buildRecallView();
    EXPECT_EQ(note(), "no buttons yet — press EDIT to add one");
    // With no buttons the hint wins over the warning about a disabled show, and the line keeps its
    // faint colour.
    app.enabled = false;
    app.refreshRecall();
    EXPECT_EQ(note(), "no buttons yet — press EDIT to add one");
    EXPECT_EQ(noteColour(), Plate::inkFaint());

    const auto& c = cue("house");
    // Rows count from 0, so row 2 needs a grid of at least three rows. It fits the default grid
    // and falls outside once the grid shrinks to 2 by 2.
    place(RecallButton{.cue = c.id, .row = 2, .col = 0});
    app.refreshRecall();
    EXPECT_EQ(note(), "the show is DISABLED: triggers send nothing — these buttons still send");
    EXPECT_EQ(noteColour(), Plate::warn());

    app.doc.recall->rows = 2;
    app.doc.recall->cols = 2;
    app.refreshRecall();
    EXPECT_EQ(note(),
              "the show is DISABLED: triggers send nothing — these buttons still send  ·  1 button(s) are outside "
              "this grid — EDIT, then make it bigger");
    // The button outside the grid gets no tile but stays in the document, which is what lets it
    // return when the grid grows again.
    EXPECT_EQ(app.recallGridView->tileCount(), 0u);
    app.enabled = true;
    app.refreshRecall();
    EXPECT_EQ(note(), "1 button(s) are outside this grid — EDIT, then make it bigger");
    EXPECT_EQ(noteColour(), Plate::inkFaint());

    // The show is disabled on entering edit, yet the editing help replaces the warning and its
    // colour. The count of buttons outside the grid is kept, in other words.
    app.enabled = false;
    app.toggleRecallEdit();
    // isVisibleTo tells whether the row would show if the page did, so the check works without the
    // page being on screen.
    EXPECT_TRUE(app.recallSizeRow->isVisibleTo(app.recallView));
    EXPECT_EQ(note(),
              "drag a button to move it · click a space to add one · double-click one for its name, colours and cues "
              "· × removes  · 1 button(s) outside this grid — make it bigger to see them");
    EXPECT_EQ(noteColour(), Plate::inkFaint());
    // The only button lies outside, so all 2 × 2 cells are empty.
    EXPECT_EQ(app.recallGridView->empties().size(), 4u);

    // Going from 2 to 3 rows takes in row 2 again, so the tile returns and the remark about
    // buttons outside goes.
    app.recallRowsMore();
    EXPECT_EQ(app.recallGridView->tileCount(), 1u);  // back in its own cell
    EXPECT_EQ(note(),
              "drag a button to move it · click a space to add one · double-click one for its name, colours and cues "
              "· × removes");
}

TEST_F(RecallPageFixture, LeavingEditDropsAPickAndRemovingSaves) {
    app.buildRecallView();
    const auto& c = cue("house");
    const auto id = place(RecallButton{.cue = c.id}).id;
    app.toggleRecallEdit();
    EXPECT_TRUE(app.recallEditButton->toggledOn());
    // Calls the grid's callback directly, as if the space at row 1, column 3 had been clicked. The
    // click adds no button yet: it leaves a pending pick and shows tab 1, where the pick goes on.
    app.recallGridView->onAdd(1, 3);
    ASSERT_TRUE(app.pendingRecallPick);
    EXPECT_EQ(*app.pendingRecallPick, (RecallPick{recallpick::NewButton{1, 3}}));
    EXPECT_EQ(app.tabsShown, std::vector<int>{1});
    // Taken after the pick has started, so the check below counts only the banner refresh caused
    // by leaving edit.
    const int banners = app.pickBannerRefreshes;
    app.toggleRecallEdit();
    EXPECT_FALSE(app.pendingRecallPick);
    EXPECT_EQ(app.pickBannerRefreshes, banners + 1);
    EXPECT_FALSE(app.recallSizeRow->isVisibleTo(app.recallView));

    const int saves = app.persisted;
    app.removeRecall(stored(id));
    EXPECT_TRUE(app.doc.recall->buttons.empty());
    EXPECT_EQ(app.persisted, saves + 1);
}

// Each row is a pairing of first and second cue that the dialog must describe. A cue that is set
// but no longer in the document reads "deleted", unlike one that was never set, which reads "none
// yet" or "none".
TEST_F(RecallPageFixture, TheDialogRowsForEveryStateOfTheCues) {
    app.buildRecallView();
    // Two routes name the same hub, and the hub comes before the deck. The last row expects "Deck,
    // Hub", so each device is named once and the order of the actions does not carry over.
    const auto& first = cue("rec", {action::VideohubRoute{.output = 1, .input = 2, .device = "Hub"},
                                    action::VideohubRoute{.output = 2, .input = 2, .device = "Hub"},
                                    action::HyperDeck{.device = "Deck", .cmd = "record"}});
    // A log message is the only action, which gives the rows a cue that no device can report back
    // on.
    const auto& plain = cue("plain", {action::LogMessage{"x"}});
    const auto& second = cue("stop");
    struct Row {
        const char* what;
        RecallButton button;
        std::string cueText, cueButton, secondText;
        bool secondButton, clear;
        std::string note;
        bool warn;
    };
    // The button for the second cue appears as soon as a first cue is set, even a deleted one, and
    // Clear as soon as a second is set, deleted or not. Only two notes are warnings: the second
    // cue was deleted, or its press can never come.
    const Row rows[] = {
        {"new", RecallButton{}, "none yet", "Choose…", "none", false, false,
         "A second press needs a first: choose this button’s cue.", false},
        {"first deleted", RecallButton{.cue = Uuid::random()}, "deleted", "Change…", "none", true, false,
         "A second press needs a first: choose this button’s cue.", false},
        {"one cue, read back", RecallButton{.cue = first.id}, "rec", "Change…", "none", true, false,
         "For a button with two states: record and stop, a route and its return. While “rec” is in effect, a press "
         "fires the second cue instead.",
         false},
        {"one cue, nothing read back", RecallButton{.cue = plain.id}, "plain", "Change…", "none", true, false,
         "For a button with two states. Nothing “plain” drives reports back, so a second press could not know when "
         "to come.",
         false},
        {"second deleted", RecallButton{.cue = first.id, .secondCue = Uuid::random()}, "rec", "Change…", "deleted",
         true, true,
         "The second cue has been deleted: this button can start what it can no longer stop. Choose another, or "
         "Clear.",
         true},
        {"second never comes", RecallButton{.cue = plain.id, .secondCue = second.id}, "plain", "Change…", "stop", true,
         true, "Nothing “plain” drives reports back, so the second press never comes: every press fires “plain”.",
         true},
        {"two states", RecallButton{.cue = first.id, .secondCue = second.id}, "rec", "Change…", "stop", true, true,
         "While “rec” is in effect, a press fires the second cue instead. That is read from Deck, Hub at each "
         "press, never remembered.",
         false},
    };
    for (const auto& r : rows) {
        place(r.button);
        // Comparing the count with 1 proves that the checks inside ran. Without it, a dialog that
        // never opened would let the row pass.
        EXPECT_EQ(
            runDialog(
                r.button,
                [&](QDialog& d) {
                    EXPECT_EQ(textOf(d, "recallSheetCue"), r.cueText) << r.what;
                    // The text is read through this pointer on the next line, so a missing button
                    // has to stop here. runDialog then closes the dialog itself.
                    ASSERT_TRUE(buttonIn(d, "recallSheetCueButton")) << r.what;
                    EXPECT_EQ(buttonIn(d, "recallSheetCueButton")->text().toStdString(), r.cueButton);
                    EXPECT_EQ(textOf(d, "recallSheetSecond"), r.secondText) << r.what;
                    auto* secondLabel = d.findChild<QLabel*>("recallSheetSecond");
                    // The colour follows whether a second cue is set, not whether it still exists,
                    // so "deleted" is drawn in full ink and only "none" is faint.
                    EXPECT_EQ(secondLabel->palette().color(QPalette::WindowText),
                              r.button.secondCue ? Plate::ink() : Plate::inkFaint())
                        << r.what;
                    EXPECT_EQ(buttonIn(d, "recallSheetSecondButton") != nullptr, r.secondButton) << r.what;
                    EXPECT_EQ(buttonIn(d, "recallSheetClearButton") != nullptr, r.clear) << r.what;
                    EXPECT_EQ(textOf(d, "recallSheetNote"), r.note) << r.what;
                    auto* n = d.findChild<QLabel*>("recallSheetNote");
                    EXPECT_EQ(n->palette().color(QPalette::WindowText), r.warn ? Plate::warn() : Plate::inkFaint())
                        << r.what;
                    EXPECT_GE(n->width(), 440) << r.what;
                    // It promises only what the system's fonts draw: no emoji face ships.
                    EXPECT_EQ(textOf(d, "recallSheetGlyphHint"), "any one character — a letter or a symbol");
                    QTest::mouseClick(buttonIn(d, "recallDialogCancel"), Qt::LeftButton);
                }),
            1);
    }
}

// Every press except Cancel must first store what stands in the fields and then do its own work.
// Otherwise, text typed before choosing a cue would be lost when the dialog closes for the pick.
TEST_F(RecallPageFixture, TheDialogStoresItsValuesBeforeActing) {
    app.buildRecallView();
    const auto& a = cue("a");
    const auto& b = cue("b");
    // The odd capitals check that a stored colour is matched in any case when the dialog selects
    // its entry.
    const auto id = place(RecallButton{.cue = a.id, .secondCue = b.id, .title = "Old", .colour = "AmBer"}).id;

    // Cancel keeps nothing, whatever was typed.
    const int saves = app.persisted;
    runDialog(stored(id), [&](QDialog& d) {
        auto* colour = d.findChild<QComboBox*>("recallSheetColour");
        EXPECT_EQ(colour->currentIndex(), 3);  // amber, in any case
        EXPECT_EQ(colour->currentText().toStdString(), "AMBER");
        EXPECT_EQ(d.findChild<QComboBox*>("recallSheetActive")->currentIndex(), 0);
        auto* name = d.findChild<PlateField*>("recallSheetName");
        EXPECT_TRUE(name->hasFocus() || QApplication::focusWidget() == name || name->isVisible());
        name->setText("New");
        QTest::mouseClick(buttonIn(d, "recallDialogCancel"), Qt::LeftButton);
    });
    // Checks both the save count and the stored title, since a change could reach the document
    // without being saved.
    EXPECT_EQ(app.persisted, saves);
    EXPECT_EQ(stored(id).title, "Old");
    EXPECT_FALSE(app.recallDialog);

    struct Case {
        const char* press;
        std::vector<std::string> lines;
        std::string glyph;
        std::optional<std::vector<std::string>> wantLines;
        std::optional<std::string> wantGlyph;
    };
    // Lines lose their outer spaces and the empty ones at the end, but an empty line before a
    // filled one keeps its place: "", "B", "" is stored as "", "B". With nothing left, no lines
    // are stored at all. The glyph is trimmed and then cut to its first character, so "  xy"
    // becomes "x" and blanks alone store none.
    const Case cases[] = {
        {"recallDialogDone", {"A", "", ""}, "  ★★ ", std::vector<std::string>{"A"}, "★"},
        {"recallSheetCueButton", {"", "B", ""}, "  xy", std::vector<std::string>{"", "B"}, "x"},
        {"recallSheetSecondButton", {"", "", ""}, "   ", std::nullopt, std::nullopt},
        {"recallSheetClearButton", {"  L1 ", "L2", "L3"}, "", std::vector<std::string>{"L1", "L2", "L3"}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The cue presses leave a pick and a shown tab behind, which would make the later cases
        // see results that are not their own.
        app.pendingRecallPick.reset();
        app.tabsShown.clear();
        // Clear is offered only while a second cue is set, so it is put back if an earlier case
        // removed it. front() is the right button because this test places just one.
        if (!stored(id).secondCue) app.doc.recall->buttons.front().secondCue = b.id;
        runDialog(stored(id), [&](QDialog& d) {
            d.findChild<PlateField*>("recallSheetName")->setText("  Named \n");
            // The three fields share one object name and are told apart by their order among the
            // dialog's children, so index 0 has to be the first line.
            const auto fields = d.findChildren<PlateField*>("recallSheetLine");
            ASSERT_EQ(fields.size(), 3);
            for (int i = 0; i < 3; ++i)
                fields[i]->setText(QString::fromStdString(c.lines[static_cast<std::size_t>(i)]));
            d.findChild<PlateField*>("recallSheetGlyph")->setText(QString::fromStdString(c.glyph));
            // Entry 0 stands for no colour and is stored as an empty optional, which also has to
            // overwrite the earlier amber. Entry 2 is stored by its name, "green".
            d.findChild<QComboBox*>("recallSheetColour")->setCurrentIndex(0);
            d.findChild<QComboBox*>("recallSheetActive")->setCurrentIndex(2);
            QTest::mouseClick(buttonIn(d, c.press), Qt::LeftButton);
        });
        const auto now = stored(id);
        EXPECT_EQ(now.title, "Named") << c.press;
        EXPECT_EQ(now.lines, c.wantLines) << c.press;
        EXPECT_EQ(now.glyph, c.wantGlyph) << c.press;
        EXPECT_EQ(now.colour, std::nullopt) << c.press;
        EXPECT_EQ(now.activeColour, std::optional<std::string>("green")) << c.press;
        const std::string press = c.press;
        // The two cue buttons differ only in the kind of pick they leave for this button's id.
        // Neither changes a cue yet, so the second cue checked below is still b.
        if (press == "recallSheetCueButton") {
            EXPECT_EQ(app.pendingRecallPick, (RecallPick{recallpick::Repoint{id}}));
            EXPECT_EQ(app.tabsShown, std::vector<int>{1});
        } else if (press == "recallSheetSecondButton") {
            EXPECT_EQ(app.pendingRecallPick, (RecallPick{recallpick::Second{id}}));
            EXPECT_EQ(app.tabsShown, std::vector<int>{1});
        } else {
            EXPECT_FALSE(app.pendingRecallPick) << c.press;
            EXPECT_TRUE(app.tabsShown.empty()) << c.press;
        }
        if (press == "recallSheetClearButton") EXPECT_FALSE(now.secondCue);
        else EXPECT_EQ(now.secondCue, std::optional<Uuid>(b.id)) << c.press;
    }
}

// Saves pictures of the page, its edit state and the dialog in both modes, and also checks pixels
// where a mark could vanish into the colour behind it. Each scale gets a newly built page, while
// the buttons are placed once for each mode.
TEST_F(RecallPageFixture, GrabsOfThePageAndTheDialog) {
    auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "recall";
    std::filesystem::create_directories(dir);
    const auto& rec = cue("Record both decks", {action::HyperDeck{.device = "Deck", .cmd = "record"}});
    const auto& wide = cue("Wide shot", {action::VideohubRoute{.output = 1, .input = 2, .device = "Hub"}});
    const auto& off = cue("House lights");
    // Must stay directly after the cue it disables, since back() is whichever entry was added
    // last.
    app.doc.entries.back().enabled = false;
    const auto& stop = cue("Stop");
    // The picture at a point of a tile, in the page's grab.
    const auto at = [&](const QImage& page, const Uuid& button, QPointF inTile) {
        const QPoint p = app.recallGridView->tile(button)->mapTo(app.recallView.data(), inTile.toPoint());
        return page.pixelColor(p);
    };
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        const char* m = recalltest::modeName(mode);
        Plate::setMode(mode);
        Plate::applyPalette();
        // Starts the mode without buttons; otherwise the day pass would add a second set in the
        // same cells.
        app.doc.recall.reset();
        const auto recId =
            place(RecallButton{.cue = rec.id, .secondCue = stop.id, .title = "", .row = 0, .col = 0, .colour = "red"})
                .id;
        const auto wideId = place(RecallButton{.cue = wide.id, .row = 0, .col = 1, .colour = "blue", .glyph = "◉"}).id;
        place(RecallButton{.cue = off.id, .row = 0, .col = 2});
        place(RecallButton{.title = "Spare", .row = 1, .col = 0});
        place(
            RecallButton{.cue = Uuid::random(), .row = 1, .col = 3, .lines = std::vector<std::string>{"Gone", "cue"}});
        for (const double scale : {1.25, 1.5, 2.0}) {
            SCOPED_TRACE(std::string(m) + " at " + std::to_string(scale));
            const std::string scaleName = scale == 1.25 ? "1.25" : scale == 1.5 ? "1.5" : "2.0";
            Plate::setScale(scale);
            Plate::applyPalette();
            // Deleting the old page first makes the new one take its sizes from the scale just
            // set. The edit flag belongs to the app and outlives the page, so it is reset
            // separately.
            if (app.recallView) delete app.recallView.data();
            app.recallEditing = false;
            app.enabled = false;
            app.buildRecallView();
            app.recallView->resize(900, 520);
            app.recallView->show();
            // Lets the pending show and layout events run, so the tiles have their final size
            // before they are grabbed and measured.
            QApplication::processEvents();
            QImage page = platetest::grabOf(*app.recallView);
            page.save(
                QString::fromStdString((dir / ("recall-page-" + std::string(m) + "-" + scaleName + ".png")).string()));
            // The glyph shows above its band: its ink is the bar's colour on
            // the plate, not lost in a band of that colour.
            {
                RecallTileView* tile = app.recallGridView->tile(wideId);
                // Works out the look again from the tile's own face and size, which tells where
                // the glyph's ink should be without fixed coordinates.
                const auto look = RecallTileLook::of(tile->face(), {}, tile->size());
                ASSERT_TRUE(look.glyph);
                int bar = 0, other = 0;
                const QRect ink = look.glyph->ink.toAlignedRect();
                for (int y = ink.top(); y <= ink.bottom(); ++y)
                    for (int x = ink.left(); x <= ink.right(); ++x)
                        ++(platetest::near(at(page, wideId, QPointF(x, y)), *look.bar, 24) ? bar : other);
                // Both counts are needed. No pixel in the bar's colour would mean the glyph was
                // not drawn, and no other pixel would mean it sits on a band of its own colour.
                EXPECT_GT(bar, 0);
                EXPECT_GT(other, 0);
            }

            app.toggleRecallEdit();
            QApplication::processEvents();
            page = platetest::grabOf(*app.recallView);
            page.save(
                QString::fromStdString((dir / ("recall-edit-" + std::string(m) + "-" + scaleName + ".png")).string()));
            // The × of the tile on a red band is drawn in the band's white.
            {
                // Looked up again after the switch to edit instead of reusing an earlier pointer,
                // as the grid may have made new tiles.
                RecallTileView* tile = app.recallGridView->tile(recId);
                const auto look = RecallTileLook::of(tile->face(), {.editing = true}, tile->size());
                // The mark has to lie on the band for the count to mean anything; a × beside the
                // band would not be drawn against red.
                ASSERT_TRUE(look.band && look.band->intersects(*look.removeMark));
                int white = 0;
                const QRect mark = look.removeMark->toAlignedRect();
                for (int y = mark.top(); y <= mark.bottom(); ++y)
                    for (int x = mark.left(); x <= mark.right(); ++x)
                        if (platetest::near(at(page, recId, QPointF(x, y)), Qt::white, 40)) ++white;
                // A small minimum is enough because the strokes are thin and their smoothed edges
                // blend with the red, beyond the tolerance of 40.
                EXPECT_GT(white, 3);
            }
            app.toggleRecallEdit();
            app.recallView->hide();
        }
        // The loop above ends at scale 2.0, so the dialog is brought back to 1.25 for its picture.
        Plate::setScale(1.25);
        // The first button is the red one with two cues, so the picture shows the dialog with its
        // Clear button.
        runDialog(app.doc.recall->buttons.front(), [&](QDialog& d) {
            d.adjustSize();
            QApplication::processEvents();
            const QImage sheet = platetest::grabOf(d);
            sheet.save(QString::fromStdString((dir / ("recall-sheet-" + std::string(m) + ".png")).string()));
            // The dialog stands on the plate's ground, in the mode.
            EXPECT_TRUE(platetest::near(sheet.pixelColor(3, 3), Plate::ground()));
            d.done(0);
        });
    }
}
