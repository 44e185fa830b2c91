// Choosing a recall button's cue on the Cues tab: the banner's words, a
// click on a cue row completing each kind of pick, the refused second cue,
// Cancel, a full grid, and a grab of the tab while it waits.
#include "RecallApp.h"

#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/RecallGridView.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Drives the choice of a recall button's cue through the app object: a test seeds the document
// with cues and buttons, starts a pick, then feeds in a click on a cue row. The outcome is read
// back from the pending pick, the banner, the document, the save count and the list of tabs shown.
// Cues have to be added before their rows can be looked up, because adding one is what reloads the
// table. The fixture builds both views up front and deletes them before the app it inherits goes
// away.
struct RecallPickFixture : mainwindowtest::PlatedAppOnHome<RecallApp> {
    RecallPickFixture() {
        app.enabled = true;
        app.buildRecallView();
        app.buildCuesView();
    }
    ~RecallPickFixture() override {
        delete app.recallView.data();
        delete app.cuesView.data();
    }

    // The document gets a copy of the entry, so the id returned is the stored one's. Each call
    // reloads the table and may shift rows, which is why tests look a row up at the moment of the
    // click.
    Uuid addCue(std::string name, std::optional<std::string> group = std::nullopt) {
        CueEntry e;
        e.name = std::move(name);
        e.group = std::move(group);
        app.doc.entries.push_back(e);
        app.reloadCues();
        return e.id;
    }
    // Creates the recall grid only if there is none, so a test that has set its own rows and
    // columns keeps them. The button goes straight into the document, with no check that its cell
    // is free and no save.
    Uuid place(RecallButton b) {
        if (!app.doc.recall) app.doc.recall.emplace();
        app.doc.recall->buttons.push_back(b);
        return b.id;
    }
    // Returns a copy, so call it again after a change. The grid must already exist, as it is after
    // place().
    std::optional<RecallButton> pickTestButton(const Uuid& id) const {
        for (const auto& b : app.doc.recall->buttons)
            if (b.id == id) return b;
        return std::nullopt;
    }
    // Rows that stand for no entry, such as group headers, are passed over. A cue without a row
    // fails the test and gives -1, but the test runs on.
    int cueRowOf(const Uuid& cue) const {
        for (std::size_t r = 0; r < app.cueDisplayRows.size(); ++r)
            if (const auto i = app.entryIndex(int(r)); i && app.doc.entries[*i].id == cue) return int(r);
        ADD_FAILURE() << "no row";
        return -1;
    }
    // Asks for the banner's own hidden flag, since isVisible() would also be false whenever the
    // tab around it is not on screen.
    bool bannerShown() const { return !app.cuePickBanner->isHidden(); }
    std::string bannerText() const { return app.cuePickLabel->text().toStdString(); }
    // Starting a pick itself records a tab switch. Clearing the list leaves only what finishing or
    // cancelling adds.
    void begin(const RecallPick& pick) {
        app.beginRecallPick(pick);
        app.tabsShown.clear();
    }
};

}  // namespace

TEST_F(RecallPickFixture, TheBannerSaysWhatIsBeingChosen) {
    const auto house = addCue("House lights");
    const auto titled = place(RecallButton{.cue = house, .title = "Walk-in", .row = 0, .col = 0});
    const auto untitled = place(RecallButton{.cue = house, .row = 0, .col = 1});
    const auto empty = place(RecallButton{.row = 0, .col = 2});
    EXPECT_FALSE(bannerShown());

    // Through the page: a click on an empty cell in EDIT mode numbers it from 1.
    app.toggleRecallEdit();
    app.recallGridView->onAdd(1, 3);
    EXPECT_EQ(app.tabsShown, std::vector<int>{1});
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(bannerText(), "CHOOSE A CUE for the new button (row 2, column 4) — click one");

    struct Case {
        RecallPick pick;
        const char* text;
    };
    // The name in the banner falls back from the button's title to its cue's name, then to NO CUE.
    // An id that matches no button gives the bare word "button" without quotes.
    const Case cases[] = {
        {recallpick::Repoint{titled}, "CHOOSE THE CUE for the button “Walk-in” — click one"},
        {recallpick::Repoint{untitled}, "CHOOSE THE CUE for the button “House lights” — click one"},
        {recallpick::Repoint{empty}, "CHOOSE THE CUE for the button “NO CUE” — click one"},
        {recallpick::Repoint{Uuid::random()}, "CHOOSE THE CUE for button — click one"},
        {recallpick::Second{titled},
         "CHOOSE THE SECOND CUE for the button “Walk-in” — click the one it fires on its second press"},
    };
    for (const auto& c : cases) {
        app.beginRecallPick(c.pick);  // replaces the pick under way
        EXPECT_TRUE(bannerShown()) << c.text;
        EXPECT_EQ(bannerText(), c.text);
    }
    app.cancelRecallPick();
    EXPECT_FALSE(app.pendingRecallPick);
    EXPECT_FALSE(bannerShown());
}

TEST_F(RecallPickFixture, AClickOnACueCompletesEachKindOfPick) {
    const auto house = addCue("House lights");
    const auto stage = addCue("Stage wash", "Act 1");
    const auto first = place(RecallButton{.cue = house, .secondCue = stage, .row = 0, .col = 0});
    const auto other = place(RecallButton{.cue = house, .row = 1, .col = 3});

    // A header row is not a cue: the table handles it, the pick stays.
    begin(recallpick::Repoint{first});
    int header = -1;
    // The grouped cue is what puts a header in the table. If there are several, the last is used.
    for (std::size_t r = 0; r < app.cueDisplayRows.size(); ++r)
        if (std::holds_alternative<cuerow::Header>(app.cueDisplayRows[r])) header = int(r);
    ASSERT_GE(header, 0);
    EXPECT_FALSE(app.finishRecallPick(header));
    EXPECT_TRUE(app.pendingRecallPick);

    struct Case {
        const char* name;
        RecallPick pick;
        Uuid cue;
        std::function<void()> check;
    };
    // The cases share one document and depend on their order. The first leaves the button on
    // "Stage wash" with no second cue, so "House lights" can then be accepted as its second.
    const Case cases[] = {
        // Re-pointed at its own second cue: the button has one cue again.
        {"repoint", recallpick::Repoint{first}, stage,
         [&] {
             EXPECT_EQ(pickTestButton(first)->cue, stage);
             EXPECT_FALSE(pickTestButton(first)->secondCue);
         }},
        {"second", recallpick::Second{first}, house,
         [&] { EXPECT_EQ(pickTestButton(first)->secondCue, std::optional<Uuid>(house)); }},
        {"new in a free cell", recallpick::NewButton{1, 2}, stage,
         [&] {
             const auto b = app.doc.recall->button(1, 2);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->cue, stage);
             EXPECT_EQ(b->title, "");
             EXPECT_FALSE(b->secondCue);
         }},
        // The cell was filled meanwhile: the first free cell, row by row.
        {"new in a taken cell", recallpick::NewButton{1, 3}, house,
         [&] {
             // The button already in (1, 3) stays put. With (0, 0) taken as well, the search row
             // by row ends at (0, 1).
             EXPECT_EQ(app.doc.recall->button(1, 3)->id, other);
             const auto b = app.doc.recall->button(0, 1);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->cue, house);
         }},
        // A button deleted meanwhile: nothing changes, and the pick still ends.
        {"deleted button", recallpick::Second{Uuid::random()}, house, [] {}},
    };
    for (const auto& c : cases) {
        begin(c.pick);
        // Counted after the pick starts, so the one save expected below belongs to finishing it,
        // even where the button no longer exists.
        const int saves = app.persisted;
        EXPECT_TRUE(app.finishRecallPick(cueRowOf(c.cue))) << c.name;
        EXPECT_FALSE(app.pendingRecallPick) << c.name;
        EXPECT_FALSE(bannerShown()) << c.name;
        EXPECT_EQ(app.persisted, saves + 1) << c.name;
        EXPECT_EQ(app.tabsShown, std::vector<int>{3}) << c.name;
        c.check();
    }
    // The new tile shows its cue's name.
    EXPECT_EQ(app.recallFace(*app.doc.recall->button(1, 2)).title, "Stage wash");
    // No pick: the click is the table's.
    EXPECT_FALSE(app.finishRecallPick(cueRowOf(house)));
}

TEST_F(RecallPickFixture, TheFirstCueAsSecondIsRefusedAndCancelChangesNothing) {
    const auto house = addCue("House lights");
    const auto stage = addCue("Stage wash");
    const auto id = place(RecallButton{.cue = house, .row = 0, .col = 0});

    begin(recallpick::Second{id});
    // A refused cue still returns true: the click is used up and the table must not act on it,
    // although the pick goes on.
    EXPECT_TRUE(app.finishRecallPick(cueRowOf(house)));
    EXPECT_EQ(app.pendingRecallPick, (RecallPick{recallpick::Second{id}}));
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(bannerText(),
              "“House lights” is the cue this button already fires — click a different one for its second press");
    EXPECT_EQ(app.persisted, 0);
    EXPECT_TRUE(app.tabsShown.empty());

    // The table's own click handler hands the row over to the pick.
    app.cuesTableClicked(cueRowOf(stage), "name");
    EXPECT_EQ(pickTestButton(id)->secondCue, std::optional<Uuid>(stage));
    EXPECT_FALSE(app.pendingRecallPick);

    begin(recallpick::Repoint{id});
    // A full copy of the grid, so the comparison after Cancel covers every button and not just
    // this one. The save count is also read here because the completed pick above has already
    // saved.
    const auto beforeCancel = *app.doc.recall;
    const int saves = app.persisted;
    auto* cancel = app.cuePickBanner->findChild<PlateButton*>();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text().toStdString(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(app.pendingRecallPick);
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(app.tabsShown, std::vector<int>{3});
    EXPECT_EQ(*app.doc.recall, beforeCancel);
    EXPECT_EQ(app.persisted, saves);
}

TEST_F(RecallPickFixture, AFullGridKeepsThePickAndSaysSo) {
    const auto house = addCue("House lights");
    // The grid is made before place() is called, so its two buttons fill a grid of one row and two
    // columns.
    app.doc.recall.emplace();
    app.doc.recall->rows = 1;
    app.doc.recall->cols = 2;
    place(RecallButton{.cue = house, .row = 0, .col = 0});
    place(RecallButton{.cue = house, .row = 0, .col = 1});
    begin(recallpick::NewButton{0, 1});
    const std::string words = bannerText();

    EXPECT_TRUE(app.finishRecallPick(cueRowOf(house)));
    EXPECT_EQ(app.doc.recall->buttons.size(), 2u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(app.pendingRecallPick, (RecallPick{recallpick::NewButton{0, 1}}));
    EXPECT_TRUE(bannerShown());
    // Unlike the refused second cue, a full grid leaves the banner's words alone and reports
    // through a new row instead.
    EXPECT_EQ(bannerText(), words);
    EXPECT_EQ(app.persisted, 0);
    EXPECT_TRUE(app.tabsShown.empty());
    ASSERT_FALSE(app.rows.empty());
    EXPECT_EQ(app.rows.back().source, "—");
    EXPECT_EQ(app.rows.back().proto, "FAULT");
    EXPECT_EQ(app.rows.back().message, "no free cell in the recall grid — make it bigger, then pick again");

    // Made bigger, the same pick goes through.
    app.recallColsMore();
    // The pick still asks for (0, 1), which is taken, so the button lands in (0, 2), the first
    // cell the wider grid has free.
    EXPECT_TRUE(app.finishRecallPick(cueRowOf(house)));
    EXPECT_FALSE(app.pendingRecallPick);
    ASSERT_TRUE(app.doc.recall->button(0, 2));
    EXPECT_EQ(app.tabsShown, std::vector<int>{3});
}

TEST_F(RecallPickFixture, GrabOfTheCuesTabWaitingForAPick) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "recall";
    std::filesystem::create_directories(dir);
    Plate::setMode(Plate::Mode::night);
    Plate::setScale(1.25);
    Plate::applyPalette();
    // The fixture's view was built before the mode and scale were set, so it is replaced by one
    // built under them.
    delete app.cuesView.data();
    addCue("House lights");
    addCue("Stage wash", "Act 1");
    addCue("Blackout", "Act 1");
    // Set directly and not through beginRecallPick(), so the banner can only come from building
    // the tab.
    app.pendingRecallPick = RecallPick{recallpick::NewButton{1, 3}};
    app.buildCuesView();  // a pick under way shows in a fresh tab
    auto* tab = app.cuesView.data();
    tab->setAutoFillBackground(true);
    tab->resize(1200, 480);
    tab->show();
    // Lets the pending show and layout events run before the tab is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(bannerText(), "CHOOSE A CUE for the new button (row 2, column 4) — click one");
    // save() returns false if the image cannot be written, which fails the test. The mode and
    // scale in the name are typed by hand and must follow the settings above.
    EXPECT_TRUE(tab->grab().save(QString::fromStdString((dir / "cues-pick-night-1.25.png").string())));
}
