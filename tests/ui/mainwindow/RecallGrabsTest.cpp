// The recall views in every state, night and day, saved as pictures under
// the build folder for review: the grid at work, the grid in edit mode,
// and tiles 120 and 60 high; each checks one thing the picture shows.
#include "RecallTestSupport.h"

#include "ui/mainwindow/RecallEmptyView.h"
#include "ui/mainwindow/RecallGridView.h"
#include "ui/mainwindow/RecallLamp.h"
#include "ui/mainwindow/RecallTileLook.h"
#include "ui/mainwindow/RecallTileView.h"
#include "ui/plate/GridView.h"

#include <map>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace recall_grabs_test {

using platetest::Plated;
using RecallLamp::Target;
using recalltest::modeName;
using recalltest::saveGrab;

namespace {

struct Board {
    RecallGrid grid;
    std::map<Uuid, RecallFace> faces;
    std::map<Uuid, double> flashes;
    std::map<Uuid, double> phases;
    GridView window;
    RecallGridView* view = new RecallGridView(&window);

    Board() {
        window.resize(800, 500);
        view->resize(800, 500);
        view->gridSource = [this] { return grid; };
        view->faceFor = [this](const RecallButton& b) { return faces.at(b.id); };
    }

    // A face from the lamp rule over the targets, as the application builds them.
    RecallFace& add(std::int64_t row, std::int64_t col, std::string title, const std::vector<Target>& targets = {}) {
        RecallButton b;
        b.row = row;
        b.col = col;
        grid.buttons.push_back(b);
        RecallFace& f = faces[b.id];
        f.title = std::move(title);
        const auto lamp = RecallLamp::lamp(targets);
        f.word = lamp.word;
        f.tint = lamp.tint;
        f.pulse = lamp.pulse;
        f.active = lamp.active;
        return f;
    }
    void flash(double level) { flashes[grid.buttons.back().id] = level; }
    void phase(double p) { phases[grid.buttons.back().id] = p; }

    void show(bool editing) {
        view->setEditing(editing);
        for (const auto& [id, level] : flashes) view->setFlash(id, level);
        for (const auto& [id, p] : phases) view->tile(id)->setPulsePhase(p);
    }
};

// The picture at a point of a view inside the grabbed window.
QColor at(const QImage& window, QWidget& parent, const QWidget* view, QPointF inView) {
    return window.pixelColor(view->mapTo(&parent, inView.toPoint()));
}

Target live(std::string word = "LIVE", bool pulses = false) {
    return {.device = "Main Videohub", .asAsked = true, .word = std::move(word), .pulses = pulses};
}
Target idle() { return {.device = "Deck 1", .word = "STOP"}; }

}  // namespace

struct RecallGrabs : Plated {};

TEST_F(RecallGrabs, TheGridInEveryFaceState) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.25);
        Board b;
        b.add(0, 0, "");  // a button with nothing to say
        b.add(0, 1, "NO CUE").live = false;
        b.add(0, 2, "Program feed", {{.device = "Hub 2", .known = false, .word = "NO HUB"}});
        b.add(0, 3, "Stage deck", {live(), {.device = "Videohub Studio A", .answering = false}});
        b.add(0, 4, "Both decks", {{.device = "A", .answering = false}, {.device = "B", .answering = false}});
        b.add(0, 5, "Cams to program", {idle(), live("ON"), live("ON")});
        b.add(1, 0, "Cam 1 to program", {live(), live()});
        const Uuid onAir = b.grid.buttons.back().id;
        b.add(1, 1, "Record", {live("REC", true)});
        b.phase(0.7);
        auto& house = b.add(1, 2, "House", {live()});
        house.colour = "blue";
        house.glyph = "\u2605";
        auto& act = b.add(1, 3, "");
        act.lines = {"Act 1", "Scene 2"};
        act.colour = "violet";
        act.glyph = "\u25cf";
        auto& play = b.add(1, 4, "Play intro", {live("PLAY")});
        play.colour = "amber";
        play.activeColour = "green";
        play.glyph = "\u25b6";
        b.add(1, 5, "Stage wash", {idle()});
        b.add(2, 0, "Flash 0.3", {live()});
        b.flash(0.3);
        b.add(2, 1, "Flash 0.6", {live()});
        b.flash(0.6);
        b.add(2, 2, "Flash 1.0", {live()});
        b.flash(1.0);
        auto& banded = b.add(2, 3, "Band flash 0.3", {live()});
        banded.colour = "red";
        banded.glyph = "\u2605";
        b.flash(0.3);
        auto& bandedBright = b.add(2, 4, "Band flash 0.6", {live()});
        bandedBright.colour = "red";
        bandedBright.glyph = "\u2605";
        b.flash(0.6);
        b.add(2, 5, "A title far too long to fit in any tile of this grid at all, whatever its size", {live()});
        auto& rec = b.add(3, 0, "Record both", {live("REC", true), live("REC", true)});
        rec.colour = "grey";
        rec.glyph = "\u25cf";
        b.phase(0.55);
        b.add(3, 1, "Recording", {live("REC", true), idle()});
        // (3, 2) to (3, 5) stay empty.
        b.show(false);
        saveGrab(b.window, std::string("recall-grid-") + modeName(mode) + ".png");
        // A lamp in the ok colour frames its tile in that colour.
        const auto* tile = b.view->tile(onAir);
        EXPECT_TRUE(platetest::near(at(platetest::grabOf(b.window), b.window, tile, QPointF(0, tile->height() / 2)),
                                    Plate::ok(), 8));
    }
}

TEST_F(RecallGrabs, TheGridInEditModeWithOneEmptySlotLit) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.25);
        Board b;
        b.add(0, 0, "House", {live()}).colour = "blue";
        b.add(0, 2, "Record", {live("REC", true)});
        b.add(1, 1, "Stage wash", {idle()});
        b.add(2, 4, "Cams to program", {idle(), live("ON")});
        b.add(3, 5, "NO CUE").live = false;
        b.show(true);
        // As while a tile is dragged over it.
        b.view->empties().at(8)->setHighlighted(true);
        saveGrab(b.window, std::string("recall-edit-") + modeName(mode) + ".png");
        // The lit slot is filled with the cell colour (away from its "+").
        const auto* slot = b.view->empties().at(8);
        EXPECT_TRUE(platetest::near(
            at(platetest::grabOf(b.window), b.window, slot, QPointF(slot->width() / 4, slot->height() / 4)),
            Plate::cell(), 2));
    }
}

TEST_F(RecallGrabs, TilesOf120And60High) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        look(mode, 1.25);
        for (const int height : {120, 60}) {
            GridView window;
            window.resize(8 + 5 * 132, height + 16);
            struct Variant {
                RecallFace face;
                RecallTileState state;
            };
            RecallFace banded;
            banded.title = "House";
            banded.colour = "blue";
            banded.glyph = "\u2605";
            banded.word = "REC";
            banded.tint = RecallFace::Tint::alarm;
            banded.pulse = true;
            RecallFace lines;
            lines.lines = {"Act 1", "Scene 2 — the long one", "Cue 40"};
            lines.word = "ON 2/3";
            lines.tint = RecallFace::Tint::warn;
            RecallFace plain;
            plain.title = "Cam 1 to program";
            plain.word = "LIVE";
            plain.tint = RecallFace::Tint::ok;
            const Variant variants[] = {
                {banded, {.pulsePhase = 0.75}}, {lines, {}}, {plain, {.flashLevel = 0.6}}, {banded, {.editing = true}},
                {plain, {.editing = true}},
            };
            int x = 8;
            RecallTileView* first = nullptr;
            for (const auto& v : variants) {
                auto* tile = new RecallTileView(&window);
                tile->setGeometry(x, 8, 124, height);
                tile->setFace(v.face);
                tile->setEditing(v.state.editing);
                tile->setFlashLevel(v.state.flashLevel);
                tile->setPulsePhase(v.state.pulsePhase);
                if (!first) first = tile;
                x += 132;
            }
            saveGrab(window, "tile-" + std::to_string(height) + "-" + modeName(mode) + ".png");
            // The band reaches below its title's last line: a white title
            // below its band vanishes on the day plate. (Its left margin
            // holds no letter.)
            const auto look = RecallTileLook::of(banded, variants[0].state, first->size());
            ASSERT_TRUE(look.band);
            EXPECT_TRUE(platetest::near(at(platetest::grabOf(window), window, first,
                                           QPointF(look.band->left() + 2, look.titleBox.bottom() - 1)),
                                        *look.bar, 2))
                << height << " " << modeName(mode);
        }
    }
}

}  // namespace recall_grabs_test
