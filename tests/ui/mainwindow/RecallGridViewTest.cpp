// The recall grid view driven as the operator drives it: presses, edit-mode
// clicks, double clicks and drags through Qt's mouse events; tiles kept by
// button id across rebuilds; empty slots in edit mode; the shared pulse.
#include "RecallTestSupport.h"

#include "ui/mainwindow/RecallEmptyView.h"
#include "ui/mainwindow/RecallGridView.h"
#include "ui/mainwindow/RecallLayout.h"
#include "ui/mainwindow/RecallTileView.h"

#include <QTest>

#include <algorithm>
#include <map>
#include <tuple>

using platetest::Plated;

namespace {

// An owner as the application will be: it keeps the grid, answers the
// view's questions and notes every call.
struct Owner {
    RecallGrid grid;
    std::map<Uuid, RecallFace> faces;
    int gridAsked = 0;
    std::vector<std::string> calls;
    std::vector<std::tuple<Uuid, std::int64_t, std::int64_t>> moves;

    void wire(RecallGridView& view) {
        view.gridSource = [this] {
            ++gridAsked;
            return grid;
        };
        view.faceFor = [this](const RecallButton& b) {
            auto it = faces.find(b.id);
            return it == faces.end() ? RecallFace() : it->second;
        };
        view.onPress = [this](const RecallButton& b) { calls.push_back("press " + b.title); };
        view.onRemove = [this](const RecallButton& b) { calls.push_back("remove " + b.title); };
        view.onRename = [this](const RecallButton& b) { calls.push_back("rename " + b.title); };
        view.onAdd = [this](std::int64_t r, std::int64_t c) {
            calls.push_back("add " + std::to_string(r) + "," + std::to_string(c));
        };
        view.onMove = [this](const Uuid& id, std::int64_t r, std::int64_t c) { moves.emplace_back(id, r, c); };
    }

    RecallButton add(std::string title, std::int64_t row, std::int64_t col) {
        RecallButton b;
        b.title = std::move(title);
        b.row = row;
        b.col = col;
        grid.buttons.push_back(b);
        return b;
    }
};

struct RecallGridViewTest : Plated {
    Owner owner;
    RecallGridView view;

    void SetUp() override {
        look(Plate::Mode::night, 1.0);  // gap 8: 800 × 500 gives tiles of 124 × 115
        owner.wire(view);
        view.resize(800, 500);
    }

    QRect cell(std::int64_t row, std::int64_t col) const {
        return RecallLayout::tileRect(row, col, QRectF(0, 0, 800, 500), 4, 6).toRect();
    }
    RecallTileView* tileOf(const RecallButton& b) const { return view.tile(b.id); }

    // Qt's mouse events on a tile; points are in the grid view's coordinates,
    // as the pointer moves over it (the tile keeps the mouse while pressed).
    void press(RecallTileView* t, QPoint at) { QTest::mousePress(t, Qt::LeftButton, {}, t->mapFrom(&view, at)); }
    void moveTo(RecallTileView* t, QPoint at) { QTest::mouseMove(t, t->mapFrom(&view, at)); }
    void release(RecallTileView* t, QPoint at) { QTest::mouseRelease(t, Qt::LeftButton, {}, t->mapFrom(&view, at)); }
    // A double click as Qt delivers it: press, release, double-click, release.
    void doubleClick(QWidget* w, QPoint inside) {
        QTest::mousePress(w, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(w, Qt::LeftButton, {}, inside);
        QTest::mouseDClick(w, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(w, Qt::LeftButton, {}, inside);
    }
    // Where a dragged tile's centre is, within the pixel its frame rounds to.
    static bool centredAt(const QWidget* w, QPoint at) {
        const QPointF c = QRectF(w->geometry()).center();
        return std::abs(c.x() - at.x()) <= 1 && std::abs(c.y() - at.y()) <= 1;
    }
    std::vector<bool> lit() const {
        std::vector<bool> out;
        for (auto* e : view.empties()) out.push_back(e->highlighted());
        return out;
    }
};

}  // namespace

TEST_F(RecallGridViewTest, APressFiresOnMouseDownWithAFullFlashOutsideEditMode) {
    auto house = owner.add("House", 0, 0);
    auto dead = owner.add("Dead", 0, 1);
    owner.faces[dead.id].live = false;
    view.rebuild();

    QTest::mousePress(tileOf(house), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(owner.calls, std::vector<std::string>{"press House"});
    EXPECT_EQ(tileOf(house)->flashLevel(), 1.0);
    QTest::mouseRelease(tileOf(house), Qt::LeftButton, {}, QPoint(60, 60));

    // A tile with nothing to fire does nothing.
    QTest::mouseClick(tileOf(dead), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(tileOf(dead)->flashLevel(), 0.0);
    // The other button, and the remove box, do nothing outside edit mode
    // but press.
    QTest::mouseClick(tileOf(house), Qt::RightButton, {}, QPoint(60, 60));
    QTest::mouseClick(tileOf(house), Qt::LeftButton, {}, tileOf(house)->removeBox().center().toPoint());
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"press House", "press House"}));

    // Outside edit mode both presses of a double click fire.
    owner.calls.clear();
    doubleClick(tileOf(house), QPoint(60, 60));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"press House", "press House"}));
    EXPECT_FALSE(tileOf(house)->dragging());
}

TEST_F(RecallGridViewTest, EditModeRenamesOnADoubleClickAndRemovesOnTheRemoveBox) {
    auto house = owner.add("House", 1, 2);
    view.setEditing(true);
    RecallTileView* t = tileOf(house);
    const QPoint body(40, 60);
    const QPoint removeBox = t->removeBox().center().toPoint();

    // A single click on the remove box removes and starts no drag.
    QTest::mousePress(t, Qt::LeftButton, {}, removeBox);
    EXPECT_FALSE(t->dragging());
    QTest::mouseRelease(t, Qt::LeftButton, {}, removeBox);
    EXPECT_EQ(owner.calls, std::vector<std::string>{"remove House"});
    EXPECT_TRUE(owner.moves.empty());

    // A double click renames, on the body and on the remove box alike; its
    // first press is an ordinary one (on the body a drag dropped where it
    // began, on the remove box a remove).
    for (const QPoint at : {body, removeBox}) {
        owner.calls.clear();
        owner.moves.clear();
        doubleClick(t, at);
        EXPECT_EQ(owner.calls.back(), "rename House");
        EXPECT_EQ(std::count(owner.calls.begin(), owner.calls.end(), "rename House"), 1);
        EXPECT_FALSE(t->dragging());
    }
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"remove House", "rename House"}));
    // A press in edit mode never fires.
    EXPECT_EQ(t->flashLevel(), 0.0);
}

TEST_F(RecallGridViewTest, ADropInAGapGoesHomeAndADropOnACellAsksTheOwner) {
    auto house = owner.add("House", 1, 2);
    owner.add("Stage", 0, 0);
    view.setEditing(true);
    RecallTileView* t = tileOf(house);
    const QRect home = cell(1, 2);
    ASSERT_EQ(t->geometry(), home);

    // Into the gap between columns 2 and 3: home again, nobody told.
    press(t, home.center());
    moveTo(t, QPoint(350, 300));
    EXPECT_TRUE(centredAt(t, QPoint(350, 300)));  // the tile follows the pointer
    moveTo(t, QPoint(400, 200));
    release(t, QPoint(400, 200));
    EXPECT_EQ(t->geometry(), home);
    EXPECT_TRUE(owner.moves.empty());

    // Onto its own cell, onto a free cell and onto another button's cell:
    // the owner decides each time, and until it rebuilds the tile stays put.
    const std::pair<QPoint, std::pair<std::int64_t, std::int64_t>> drops[] = {
        {home.center() + QPoint(20, 10), {1, 2}},
        {cell(3, 5).center(), {3, 5}},
        {cell(0, 0).center(), {0, 0}},
    };
    for (const auto& [at, target] : drops) {
        owner.moves.clear();
        press(t, t->geometry().center());
        moveTo(t, at);
        release(t, at);
        ASSERT_EQ(owner.moves.size(), 1u);
        EXPECT_EQ(owner.moves[0], std::make_tuple(house.id, target.first, target.second));
        EXPECT_TRUE(centredAt(t, at));
        view.rebuild();  // the owner's answer, the grid unchanged
        EXPECT_EQ(t->geometry(), home);
    }
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(RecallGridViewTest, OnlyTheEmptySlotUnderADraggedTileLights) {
    auto house = owner.add("House", 0, 0);
    owner.add("Stage", 0, 1);
    view.setEditing(true);
    ASSERT_EQ(view.empties().size(), 22u);
    RecallTileView* t = tileOf(house);
    const std::vector<bool> none(22, false);

    press(t, cell(0, 0).center());
    struct Step {
        QPoint at;
        int litIndex;  // -1: none
    };
    const Step steps[] = {
        {cell(0, 2).center(), 0},   // the first free cell
        {cell(2, 3).center(), 13},  // row 2 col 3: 4 free in row 0, 6 in row 1, then 3
        {cell(0, 1).center(), -1},  // over the other button
        {QPoint(400, 200), -1},     // in a gap
        {cell(3, 5).center(), 21},
    };
    for (const auto s : steps) {
        moveTo(t, s.at);
        std::vector<bool> expected = none;
        if (s.litIndex >= 0) expected[static_cast<std::size_t>(s.litIndex)] = true;
        EXPECT_EQ(lit(), expected) << s.at.x() << "," << s.at.y();
    }
    // A rebuild while the tile is dragged (the status pass, say) leaves it
    // under the pointer and the slot lit until it moves again.
    view.rebuild();
    EXPECT_TRUE(centredAt(t, cell(3, 5).center()));
    moveTo(t, cell(3, 4).center());
    EXPECT_TRUE(view.empties().at(20)->highlighted());
    release(t, cell(3, 4).center());
    EXPECT_EQ(lit(), none);
    EXPECT_EQ(owner.moves.size(), 1u);
}

TEST_F(RecallGridViewTest, ALitEmptySlotFillsWithTheCellColour) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.0);
        RecallEmptyView empty;
        empty.resize(124, 115);
        empty.setHighlighted(true);
        EXPECT_EQ(platetest::grabOf(empty).pixelColor(20, 30), Plate::cell()) << recalltest::modeName(mode);
        empty.setHighlighted(false);
        EXPECT_NE(platetest::grabOf(empty).pixelColor(20, 30), Plate::cell()) << recalltest::modeName(mode);
    }
}

TEST_F(RecallGridViewTest, TilesAreKeptByButtonIdAndEmptiesFollowTheFreeCells) {
    auto house = owner.add("House", 0, 0);
    auto far = owner.add("Far", 5, 0);  // row 5 of a 4-row grid
    view.rebuild();
    RecallTileView* kept = tileOf(house);
    EXPECT_EQ(view.tileCount(), 1u);
    EXPECT_EQ(tileOf(far), nullptr);
    EXPECT_TRUE(view.empties().empty());

    // A new button, a retitled one and a larger grid: the same tile object.
    owner.add("Stage", 2, 3);
    owner.grid.buttons[0].title = "House lights";
    owner.grid.rows = 6;
    view.rebuild();
    EXPECT_EQ(tileOf(house), kept);
    EXPECT_EQ(view.tileCount(), 3u);
    ASSERT_NE(tileOf(far), nullptr);
    EXPECT_EQ(tileOf(far)->geometry(), RecallLayout::tileRect(5, 0, QRectF(0, 0, 800, 500), 6, 6).toRect());

    // The size is taken as the grid holds it in use: 0 rows shows one row.
    owner.grid.rows = 0;
    view.rebuild();
    EXPECT_EQ(view.tileCount(), 1u);
    EXPECT_EQ(tileOf(house)->geometry(), RecallLayout::tileRect(0, 0, QRectF(0, 0, 800, 500), 1, 6).toRect());
    owner.grid.rows = 4;

    // Two buttons in one cell: both tiles there, and no empty slot under them.
    auto twin = owner.add("Twin", 2, 3);
    view.setEditing(true);
    EXPECT_EQ(tileOf(twin)->geometry(), cell(2, 3));
    EXPECT_EQ(view.empties().size(), 22u);
    for (auto* e : view.empties()) {
        EXPECT_NE(e->geometry(), cell(2, 3));
        EXPECT_NE(e->geometry(), cell(0, 0));
    }
    // Row-major order, and every empty slot below every tile.
    EXPECT_EQ(view.empties().front()->geometry(), cell(0, 1));
    EXPECT_EQ(view.empties().back()->geometry(), cell(3, 5));
    const auto order = view.children();
    for (auto* e : view.empties()) {
        for (auto* t : {tileOf(house), tileOf(twin)}) EXPECT_LT(order.indexOf(e), order.indexOf(t));
    }

    // Assigning the same mode rebuilds: new empty slots, the same tiles.
    const auto before = view.empties();
    const int asked = owner.gridAsked;
    view.setEditing(true);
    EXPECT_GT(owner.gridAsked, asked);
    EXPECT_NE(view.empties().front(), before.front());
    EXPECT_EQ(tileOf(house), kept);

    // A click on an empty slot asks for a button there.
    QTest::mouseClick(view.empties()[1], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(owner.calls, std::vector<std::string>{"add 0,2"});

    // Leaving edit mode removes every empty slot; a vanished button's tile goes.
    owner.grid.buttons.erase(owner.grid.buttons.begin());
    view.setEditing(false);
    EXPECT_TRUE(view.empties().empty());
    EXPECT_EQ(tileOf(house), nullptr);
    EXPECT_FALSE(tileOf(twin)->editing());
}

TEST_F(RecallGridViewTest, AFlashReachesOnlyItsTile) {
    auto house = owner.add("House", 0, 0);
    auto stage = owner.add("Stage", 0, 1);
    view.rebuild();
    view.setFlash(stage.id, 0.6);
    view.setFlash(Uuid::random(), 0.9);
    EXPECT_EQ(tileOf(stage)->flashLevel(), 0.6);
    EXPECT_EQ(tileOf(house)->flashLevel(), 0.0);
}

TEST_F(RecallGridViewTest, PulsingTilesBreatheTogetherAndStopWithinATickWhenHidden) {
    auto a = owner.add("A", 0, 0);
    auto b = owner.add("B", 1, 1);
    auto still = owner.add("Still", 2, 2);
    for (auto* f : {&owner.faces[a.id], &owner.faces[b.id]}) {
        f->word = "REC";
        f->tint = RecallFace::Tint::alarm;
        f->pulse = true;
    }
    owner.faces[still.id].word = "LIVE";

    // Not shown: no clock.
    view.rebuild();
    EXPECT_FALSE(view.pulsing());

    view.show();
    view.refreshFaces();
    ASSERT_TRUE(view.pulsing());
    // The clock's own ticks: a phase other than rest, the same on both tiles.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tileOf(a)->pulsePhase() != 1.0; }, 5000));
    for (int i = 0; i < 3; ++i) {
        view.pulseTick();
        EXPECT_EQ(tileOf(a)->pulsePhase(), tileOf(b)->pulsePhase());
        EXPECT_GE(tileOf(a)->pulsePhase(), 0.55);
        EXPECT_LE(tileOf(a)->pulsePhase(), 1.0);
        EXPECT_EQ(tileOf(still)->pulsePhase(), 1.0);
    }

    // Hidden (the tab switched away): the next tick stops the clock and
    // leaves every tile at rest.
    view.hide();
    view.pulseTick();
    EXPECT_FALSE(view.pulsing());
    EXPECT_EQ(tileOf(a)->pulsePhase(), 1.0);
    EXPECT_EQ(tileOf(b)->pulsePhase(), 1.0);

    // Shown again with nothing pulsing: no clock either.
    view.show();
    for (auto* f : {&owner.faces[a.id], &owner.faces[b.id]}) f->pulse = false;
    view.refreshFaces();
    EXPECT_FALSE(view.pulsing());
}

TEST(RecallPulse, ThePhaseBreathesBetweenRestAndJustOverHalfEveryElevenTenthsOfASecond) {
    EXPECT_DOUBLE_EQ(RecallGridView::pulsePhaseAt(0), 0.55);
    EXPECT_NEAR(RecallGridView::pulsePhaseAt(1 / 2.2), 1.0, 1e-12);
    EXPECT_NEAR(RecallGridView::pulsePhaseAt(1 / 1.1), 0.55, 1e-12);
    for (double t = 0; t < 3; t += 0.037) {
        const double p = RecallGridView::pulsePhaseAt(t);
        EXPECT_GE(p, 0.55);
        EXPECT_LE(p, 1.0);
        EXPECT_NEAR(p, RecallGridView::pulsePhaseAt(t + 1 / 1.1), 1e-9);
    }
}

struct RecallTileRedraw : Plated {};

// A tile keeps its last drawing while only the pulse moves; whatever else
// changes, it draws exactly what a tile made afresh in that state draws.
TEST_F(RecallTileRedraw, ATileDrawnAgainMatchesAFreshTileInTheSameState) {
    look(Plate::Mode::night, 1.25);
    RecallFace pulsing;
    pulsing.title = "Record";
    pulsing.word = "REC";
    pulsing.tint = RecallFace::Tint::alarm;
    pulsing.pulse = true;
    pulsing.colour = "blue";
    RecallFace other = pulsing;
    other.title = "Record both";
    other.pulse = false;

    struct Step {
        const char* what;
        std::function<void(RecallTileView&)> change;
    };
    const Step steps[] = {
        {"phase", [](RecallTileView& t) { t.setPulsePhase(0.6); }},
        {"flash", [](RecallTileView& t) { t.setFlashLevel(0.3); }},
        {"bright flash", [](RecallTileView& t) { t.setFlashLevel(0.8); }},
        {"edit mode", [](RecallTileView& t) { t.setEditing(true); }},
        {"face", [&](RecallTileView& t) { t.setFace(other); }},
        {"size", [](RecallTileView& t) { t.resize(124, 60); }},
        {"day", [this](RecallTileView&) { look(Plate::Mode::day, 1.25); }},
        {"scale", [this](RecallTileView&) { look(Plate::Mode::day, 2.0); }},
    };
    RecallTileView tile;
    tile.resize(124, 115);
    tile.setFace(pulsing);
    tile.setPulsePhase(0.8);
    for (const auto& s : steps) {
        const QImage before = platetest::grabOf(tile);
        s.change(tile);
        RecallTileView fresh;
        fresh.resize(tile.size());
        fresh.setFace(tile.face());
        fresh.setEditing(tile.editing());
        fresh.setFlashLevel(tile.flashLevel());
        fresh.setPulsePhase(tile.pulsePhase());
        const QImage after = platetest::grabOf(tile);
        EXPECT_NE(after, before) << s.what;
        EXPECT_EQ(after, platetest::grabOf(fresh)) << s.what;
    }
}
