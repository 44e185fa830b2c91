// The recall grid: placing, moving and editing buttons, the tile texts, the
// press rule, the grid size in use, and the JSON form.
#include "model/RecallColour.h"
#include "model/JsonCodec.h"
#include "model/RecallFace.h"
#include "model/RecallGrid.h"
#include "model/RecallPress.h"

#include <gtest/gtest.h>

#include <utility>

using Cell = std::pair<std::int64_t, std::int64_t>;

namespace {

// Exercises the recall grid, a list of buttons that each carry their own row and column. Placing
// and moving go by the size in use, which is held to a range, while the stored size may be any
// integer and is written back unchanged. The edit methods tidy what was typed; the JSON reader
// keeps texts as stored and refuses missing or mistyped members. Edits for an id that no button
// has leave the grid as it was. This helper gives the cell of the first button with the id, or
// -99, -99, which no test expects.
Cell cellOf(const RecallGrid& g, const Uuid& id) {
    for (const auto& b : g.buttons)
        if (b.id == id) return {b.row, b.col};
    return {-99, -99};
}

// Sets the cell without any check, so a test can put a button outside the grid, where add would
// choose a free cell instead.
RecallButton at(std::int64_t row, std::int64_t col) {
    RecallButton b;
    b.row = row;
    b.col = col;
    return b;
}

} // namespace

TEST(RecallGrid, AddFillsRowByRowAndRefusesWhenFull) {
    RecallGrid g;
    EXPECT_EQ(g.rows, 4);
    EXPECT_EQ(g.cols, 6);
    std::vector<Cell> cells;
    // Seven buttons on six columns: the seventh has to wrap to the start of row 1.
    for (int i = 0; i < 7; ++i) {
        auto b = g.add(Uuid::random());
        ASSERT_TRUE(b);
        cells.emplace_back(b->row, b->col);
    }
    EXPECT_EQ(cells, (std::vector<Cell>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 0}}));

    // A taken cell, or one outside the grid, lands on the first free cell.
    EXPECT_EQ(cellOf(g, g.add(std::nullopt, 0, 0)->id), (Cell{1, 1}));
    // Row 7 is past the last row, column -1 is before the first, and a row without a column names
    // no cell. Each request falls back to the first free cell, so they fill row 1 from column 2 to
    // column 4.
    EXPECT_EQ(cellOf(g, g.add(std::nullopt, 7, 0)->id), (Cell{1, 2}));
    EXPECT_EQ(cellOf(g, g.add(std::nullopt, 0, -1)->id), (Cell{1, 3}));
    EXPECT_EQ(cellOf(g, g.add(std::nullopt, 3, std::nullopt)->id), (Cell{1, 4}));
    // A free cell inside is taken as asked; the title is kept untrimmed.
    auto placed = g.add(std::nullopt, 3, 5, " Go ");
    EXPECT_EQ(cellOf(g, placed->id), (Cell{3, 5}));
    EXPECT_EQ(placed->title, " Go ");
    EXPECT_FALSE(placed->cue);
    EXPECT_FALSE(placed->secondCue);
    EXPECT_EQ(g.buttons.back(), *placed);

    // A button outside the grid fills no cell.
    g.buttons.push_back(at(9, 9));
    // Runs until add refuses, once all 4 * 6 = 24 cells are taken. The button at 9, 9 does not use
    // up a cell, so the list ends at 25.
    while (g.add(std::nullopt)) {
    }
    EXPECT_EQ(g.buttons.size(), 24u + 1u);
    EXPECT_FALSE(g.firstFreeSlot());
    // With no free cell to fall back on, asking for a taken one adds nothing.
    EXPECT_FALSE(g.add(Uuid::random(), 2, 2));
    EXPECT_EQ(g.buttons.size(), 25u);
    ASSERT_EQ(g.outsideTheGrid().size(), 1u);
    EXPECT_EQ(g.outsideTheGrid()[0].row, 9);
}

TEST(RecallGrid, MoveSwapsWithTheButtonAtTheTarget) {
    RecallGrid g;
    RecallButton a = at(0, 0), b = at(1, 2);
    g.buttons = {a, b};
    // The button at the target takes the cell the moved one leaves, so two buttons never end up on
    // one cell here.
    EXPECT_TRUE(g.move(a.id, 1, 2));
    EXPECT_EQ(cellOf(g, a.id), (Cell{1, 2}));
    EXPECT_EQ(cellOf(g, b.id), (Cell{0, 0}));

    EXPECT_TRUE(g.move(a.id, 3, 5));  // to an empty cell: the old one stays empty
    EXPECT_EQ(cellOf(g, a.id), (Cell{3, 5}));
    EXPECT_FALSE(g.button(1, 2));

    // Moving a button to its own cell succeeds without a change, and each refused move must leave
    // the grid equal to this copy.
    RecallGrid before = g;
    EXPECT_TRUE(g.move(a.id, 3, 5));  // its own cell
    EXPECT_FALSE(g.move(a.id, 4, 0)); // row 4 of a 4-row grid
    EXPECT_FALSE(g.move(a.id, 0, 6));
    EXPECT_FALSE(g.move(a.id, -1, 0));
    EXPECT_FALSE(g.move(Uuid::random(), 0, 1));
    EXPECT_EQ(g, before);
}

TEST(RecallGrid, SharedIdsChangeTheFirstAndRemoveTakesAll) {
    RecallGrid g;
    RecallButton a = at(0, 0), twin = at(0, 1), other = at(0, 2);
    // Makes a double id by hand. retitle stops at the first match, remove takes both, and button
    // looks by cell, so it still finds the twin.
    twin.id = a.id;
    g.buttons = {a, twin, other};
    g.retitle(a.id, "first");
    EXPECT_EQ(g.buttons[0].title, "first");
    EXPECT_EQ(g.buttons[1].title, "");
    EXPECT_EQ(g.button(0, 1)->id, a.id);
    g.remove(a.id);
    ASSERT_EQ(g.buttons.size(), 1u);
    EXPECT_EQ(g.buttons[0], other);  // keeps its cell; nothing moves up
}

TEST(RecallGrid, FirstAndSecondCue) {
    Uuid c1 = Uuid::random(), c2 = Uuid::random();
    RecallGrid g;
    RecallButton b = at(0, 0);
    g.buttons = {b};

    EXPECT_FALSE(g.setSecond(b.id, c2));  // no first cue yet
    EXPECT_FALSE(g.buttons[0].secondCue);
    EXPECT_TRUE(g.repoint(b.id, c1));
    EXPECT_FALSE(g.setSecond(b.id, c1));  // the first cue itself
    EXPECT_TRUE(g.setSecond(b.id, c2));
    EXPECT_EQ(g.buttons[0].secondCue, c2);

    // Keeping c2 as second as well would leave the button with the same cue twice, which setSecond
    // itself refuses.
    EXPECT_TRUE(g.repoint(b.id, c2));  // the second becomes the first: no second left
    EXPECT_EQ(g.buttons[0].cue, c2);
    EXPECT_FALSE(g.buttons[0].secondCue);

    EXPECT_TRUE(g.setSecond(b.id, c1));
    // Clearing the second cue counts as success; only an unknown id makes it answer false, as the
    // last check shows.
    EXPECT_TRUE(g.setSecond(b.id, std::nullopt));
    EXPECT_FALSE(g.buttons[0].secondCue);
    EXPECT_FALSE(g.repoint(Uuid::random(), c1));
    EXPECT_FALSE(g.setSecond(Uuid::random(), std::nullopt));
}

TEST(RecallGrid, RetitleDecorateAndSetLinesNormaliseWhatTheOperatorTyped) {
    RecallGrid g;
    RecallButton b = at(0, 0);
    g.buttons = {b};
    const Uuid id = b.id;
    using Opt = std::optional<std::string>;

    // Titles lose Unicode spaces as well, such as the no-break space and the wide U+3000, and also
    // line breaks. Spaces inside a title are not tested here.
    g.retitle(id, "\u00A0\t House\n\u3000");
    EXPECT_EQ(g.buttons[0].title, "House");
    g.retitle(id, " \n ");
    EXPECT_EQ(g.buttons[0].title, "");

    struct Colour { Opt in; Opt stored; };
    // A colour is trimmed, put in lower case and stored only if it is known. "none" and unknown
    // names are stored as unset. The trimming is narrower than for titles: a no-break space before
    // "red" stays and makes the name unknown.
    const Colour colours[] = {
        {" Amber\t", "amber"}, {"GREY", "grey"}, {"none", std::nullopt}, {" NONE ", std::nullopt},
        {"orange", std::nullopt}, {std::nullopt, std::nullopt}, {"\u00A0red", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : colours) {
        // The same input goes into both colours, so one table covers both members. Each call
        // replaces what the row before stored, which is how "none" clears the "grey" ahead of it.
        g.decorate(id, c.in, c.in, std::nullopt);
        EXPECT_EQ(g.buttons[0].colour, c.stored) << c.in.value_or("(none)");
        EXPECT_EQ(g.buttons[0].activeColour, c.stored) << c.in.value_or("(none)");
    }

    struct Glyph { Opt in; Opt stored; };
    // The glyph is the first character as a reader sees it, not the first byte or code point: "e"
    // keeps its combining accent, and the eight bytes of the fourth row stay together. Leading
    // space is dropped first, and a blank text is stored as unset.
    const Glyph glyphs[] = {
        {"AB", "A"}, {" \u2605x", "\u2605"}, {"e\u0301!", "e\u0301"}, {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
        {" \n", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& c : glyphs) {
        // decorate sets all three members at once, so passing no active colour clears that one
        // while the colour stays.
        g.decorate(id, "blue", std::nullopt, c.in);
        EXPECT_EQ(g.buttons[0].glyph, c.stored) << c.in.value_or("(none)");
        EXPECT_EQ(g.buttons[0].colour, "blue");
        EXPECT_FALSE(g.buttons[0].activeColour);
    }

    using Lines = std::vector<std::string>;
    struct LinesCase { Lines in; std::optional<Lines> stored; };
    // The list is cut to three lines before blank ones are dropped from its end: in the last row
    // the cut removes "four", the three blanks go, and nothing is left to store. A blank line
    // ahead of text stays, as it holds that text in place. Spaces and tabs are trimmed, but a line
    // break is kept.
    const LinesCase lines[] = {
        {{"a", "b", "c", "d"}, Lines{"a", "b", "c"}},
        {{" one\t", "", "  "}, Lines{"one"}},
        {{"", "two"}, Lines{"", "two"}},
        {{"a\n", "b"}, Lines{"a\n", "b"}},
        {{" ", "\t", ""}, std::nullopt},
        {{}, std::nullopt},
        {{"", "", "", "four"}, std::nullopt},
    };
    for (const auto& c : lines) {
        g.setLines(id, c.in);
        EXPECT_EQ(g.buttons[0].lines, c.stored);
    }

    RecallGrid before = g;
    Uuid nobody = Uuid::random();
    g.retitle(nobody, "x");
    g.decorate(nobody, "red", "red", "x");
    g.setLines(nobody, {"x"});
    EXPECT_EQ(g, before);
}

TEST(RecallGrid, TileTexts) {
    RecallButton b;
    // A title wins, then the cue's name, then "NO CUE". A missing name and an empty one differ:
    // the empty string is shown as it is.
    EXPECT_EQ(RecallGrid::label(b, std::nullopt), "NO CUE");
    EXPECT_EQ(RecallGrid::label(b, std::string()), "");
    EXPECT_EQ(RecallGrid::label(b, std::string("House half")), "House half");
    EXPECT_EQ(RecallGrid::textLines(b, std::nullopt), std::vector<std::string>{"NO CUE"});
    b.title = "Walk-in";
    EXPECT_EQ(RecallGrid::label(b, std::nullopt), "Walk-in");
    EXPECT_EQ(RecallGrid::label(b, std::string("House half")), "Walk-in");
    // A list that is set but empty counts as no lines, so the tile falls back to its label; a list
    // with text replaces the title.
    b.lines = std::vector<std::string>{};
    EXPECT_EQ(RecallGrid::textLines(b, std::nullopt), std::vector<std::string>{"Walk-in"});
    b.lines = std::vector<std::string>{"PRE", "SHOW"};
    EXPECT_EQ(RecallGrid::textLines(b, std::nullopt), (std::vector<std::string>{"PRE", "SHOW"}));
}

TEST(RecallGrid, PressColourNamesAndFace) {
    // The second cue comes up only when both arguments are true; the other three combinations give
    // the first.
    EXPECT_EQ(RecallPress::next(true, true), RecallPress::second);
    EXPECT_EQ(RecallPress::next(true, false), RecallPress::first);
    EXPECT_EQ(RecallPress::next(false, true), RecallPress::first);
    EXPECT_EQ(RecallPress::next(false, false), RecallPress::first);

    EXPECT_EQ(RecallColour::names.front(), "none");
    EXPECT_EQ(RecallColour::names.size(), 7u);
    // Starts at 1 because "none" heads the list as a choice but is not itself a known colour.
    for (std::size_t i = 1; i < RecallColour::names.size(); ++i)
        EXPECT_TRUE(RecallColour::isKnown(std::string(RecallColour::names[i])));
    EXPECT_TRUE(RecallColour::isKnown(" Violet\t"));
    EXPECT_FALSE(RecallColour::isKnown("none"));
    EXPECT_FALSE(RecallColour::isKnown(std::nullopt));
    EXPECT_FALSE(RecallColour::isKnown("bluegreen"));

    RecallFace a, b;
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.live);
    EXPECT_EQ(a.tint, RecallFace::Tint::inkContext);
    b.pulse = true;
    EXPECT_NE(a, b);
}

// A damaged or hand-edited size is held to 1–12 rows and 1–16 columns in
// use, and kept as stored, so opening such a show neither hangs the view nor
// changes the file.
TEST(RecallGrid, SizeInUseIsHeldToWhatTheRecallPageOffers) {
    struct Case { std::int64_t rows, cols, effRows, effCols; };
    // Rows and columns are held separately: INT64_MIN by 3 becomes 1 by 3. Values below the range
    // go to 1, those above it to 12 or 16.
    const Case cases[] = {
        {4, 6, 4, 6},     {12, 16, 12, 16}, {13, 17, 12, 16}, {0, 0, 1, 1}, {-5, -1, 1, 1},
        {INT64_MAX, INT64_MAX, 12, 16}, {INT64_MIN, 3, 1, 3},
    };
    for (const auto& c : cases) {
        RecallGrid g{.rows = c.rows, .cols = c.cols};
        EXPECT_EQ(g.effRows(), c.effRows) << c.rows;
        EXPECT_EQ(g.effCols(), c.effCols) << c.cols;
    }

    // Full huge grid: every in-use cell taken, one button beyond it.
    RecallGrid huge{.rows = INT64_MAX, .cols = 1'000'000'000};
    // Fills the 192 cells in use. A search that went by the stored size would not stop there but
    // go on into rows up to INT64_MAX.
    for (int i = 0; i < 12 * 16; ++i) ASSERT_TRUE(huge.add(std::nullopt));
    // Row 100 is inside the stored size but beyond the size in use, so this button counts as
    // outside the grid.
    huge.buttons.push_back(at(100, 100));
    EXPECT_FALSE(huge.firstFreeSlot());
    EXPECT_FALSE(huge.add(std::nullopt, 100, 101));
    // The last row in use is 11, so row 12 is refused although the stored size would allow it.
    EXPECT_FALSE(huge.move(huge.buttons[0].id, 12, 0));
    EXPECT_EQ(huge.outsideTheGrid().size(), 1u);
    EXPECT_EQ(huge.rows, INT64_MAX);

    // A grid stored with no size still offers its one cell in use.
    RecallGrid empty{.rows = -3, .cols = 0};
    EXPECT_EQ(empty.firstFreeSlot(), (Cell{0, 0}));

    // The round trip must bring back the huge stored size and the button at 100, 100 unchanged.
    auto text = jsonio::encodeText(huge, jsonio::Style::compact).text;
    auto back = jsonio::decodeText<RecallGrid>(text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back.value, huge);
}

TEST(RecallGrid, JsonIsStrictAndKeepsOptionalMembersAsStored) {
    // Holds values that the edit methods would have altered, such as " Orange ", "xyz" and an
    // empty list of lines, along with a cell outside the 2 by 3 grid. The reader keeps them all.
    // Unknown keys are ignored on both levels, and a null second cue reads as unset.
    const char* full = R"({"rows": 2, "cols": 3, "extra": 1, "buttons": [
        {"id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "cue": "11111111-2222-4333-8444-555555555555",
         "secondCue": null, "title": "Go", "row": 5, "col": -1, "colour": " Orange ", "activeColour": "RED",
         "lines": [], "glyph": "xyz", "unknown": true}]})";
    auto r = jsonio::decodeText<RecallGrid>(full);
    ASSERT_TRUE(r.ok()) << r.error.description();
    const RecallButton& b = r.value->buttons.at(0);
    EXPECT_EQ(b.id.text(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(b.cue->text(), "11111111-2222-4333-8444-555555555555");
    EXPECT_FALSE(b.secondCue);
    EXPECT_EQ(b.colour, " Orange ");
    EXPECT_EQ(b.activeColour, "RED");
    EXPECT_EQ(b.lines, std::vector<std::string>{});
    EXPECT_EQ(b.glyph, "xyz");
    // The id comes back in capitals, the keys are sorted, and neither the unknown keys nor the
    // null are written.
    EXPECT_EQ(jsonio::encodeText(*r.value, jsonio::Style::compact).text,
              R"({"buttons":[{"activeColour":"RED","col":-1,"colour":" Orange ",)"
              R"("cue":"11111111-2222-4333-8444-555555555555","glyph":"xyz",)"
              R"("id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","lines":[],"row":5,"title":"Go"}],"cols":3,"rows":2})");

    // These four members are the required ones; the rest stay unset and must not appear in the
    // output.
    const char* minimalButton = R"({"id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "title": "", "row": 0, "col": 0})";
    auto m = jsonio::decodeText<RecallButton>(minimalButton);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(jsonio::encodeText(*m.value, jsonio::Style::compact).text,
              R"({"col":0,"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","row":0,"title":""})");

    struct Bad { const char* text; const char* path; };
    // Each row spoils one member, and the path must name exactly that one. For a required member
    // null is as bad as leaving it out. An optional member may be absent, but a wrong type in it
    // fails the whole grid, as the last two rows show with lines and cue.
    const Bad bad[] = {
        {R"({"cols": 6, "buttons": []})", "rows"},
        {R"({"rows": 4, "cols": null, "buttons": []})", "cols"},
        {R"({"rows": 4, "cols": 6})", "buttons"},
        {R"({"rows": 4.5, "cols": 6, "buttons": []})", "rows"},
        {R"({"rows": 4, "cols": 6, "buttons": [{"title": "", "row": 0, "col": 0}]})", "buttons[0].id"},
        {R"({"rows": 4, "cols": 6, "buttons": [{"id": "nope", "title": "", "row": 0, "col": 0}]})",
         "buttons[0].id"},
        {R"({"rows": 4, "cols": 6, "buttons": [{"id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "row": 0, "col": 0}]})",
         "buttons[0].title"},
        {R"({"rows": 4, "cols": 6, "buttons": [{"id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "title": "",
             "row": 0, "col": 0, "lines": "a"}]})",
         "buttons[0].lines"},
        {R"({"rows": 4, "cols": 6, "buttons": [{"id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "title": "",
             "row": 0, "col": 0, "cue": "x"}]})",
         "buttons[0].cue"},
    };
    for (const auto& c : bad) {
        auto e = jsonio::decodeText<RecallGrid>(c.text);
        ASSERT_FALSE(e.ok()) << c.text;
        EXPECT_EQ(e.error.path, c.path) << c.text;
    }
}
