#pragma once
// The grid of recall buttons on the Recall tab: its size and its buttons.
// The recall view edits a copy with the operations below, stores it back in
// the document and saves.
//
// Cells are addressed by 0-based row and column. A button keeps its cell in
// itself; nothing stops two buttons sharing a cell or a button lying outside
// the grid (a grid made smaller keeps every button, and `outsideTheGrid`
// lists the ones that no longer show).
//
// Size: `rows` and `cols` are kept as stored, but everything that uses the
// size goes through effRows()/effCols(), which hold it to what the recall
// page offers (1–12 rows, 1–16 columns). A hand-edited or damaged file with
// a huge size would otherwise have every view build rows × cols cells and
// hang; one with zero or negative size would show a grid nothing can be
// added to.
//
// Operations find a button by id; when several share an id the first one in
// the list is the one changed (remove takes them all).
//
// JSON (strict): rows, cols and buttons required.
#include "model/JsonFields.h"
#include "model/RecallButton.h"
#include "model/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct RecallGrid {
    static constexpr std::int64_t maxRows = 12;
    static constexpr std::int64_t maxCols = 16;

    std::int64_t rows = 4;
    std::int64_t cols = 6;
    std::vector<RecallButton> buttons;  // in the order they were added; the order carries no position

    // The size in use: rows within 1–12, cols within 1–16.
    std::int64_t effRows() const;
    std::int64_t effCols() const;
    bool inside(std::int64_t row, std::int64_t col) const;

    // The first button in the list at that cell, or nothing.
    std::optional<RecallButton> button(std::int64_t row, std::int64_t col) const;
    // The first cell without a button, row by row, or nothing when full.
    std::optional<std::pair<std::int64_t, std::int64_t>> firstFreeSlot() const;
    // The buttons whose cell lies outside the grid, in list order.
    std::vector<RecallButton> outsideTheGrid() const;

    // A new button at the given cell when both are given, inside the grid
    // and free; else at the first free cell; nothing when the grid is full.
    // The title is stored as given.
    std::optional<RecallButton> add(std::optional<Uuid> cue, std::optional<std::int64_t> row = std::nullopt,
                                    std::optional<std::int64_t> col = std::nullopt, std::string title = {});
    // Moves a button to a cell inside the grid; a button standing there
    // swaps into the old cell. False for a cell outside the grid or an
    // unknown button; true (and nothing changes) for the button's own cell.
    bool move(const Uuid& button, std::int64_t toRow, std::int64_t col);
    // Removes every button with the id; nothing moves up into the gap.
    void remove(const Uuid& button);
    // Points the button at another cue; a second cue equal to it is cleared.
    bool repoint(const Uuid& button, const Uuid& cue);
    // Sets (or with nothing clears) the second cue. Refused for a button
    // without a first cue and for the first cue itself.
    bool setSecond(const Uuid& button, std::optional<Uuid> cue);
    // The title trimmed of white space and line breaks; empty falls back to
    // the cue's name.
    void retitle(const Uuid& button, std::string_view title);
    // Sets all three at once; an absent or unusable argument clears. Colours
    // are trimmed of blanks and tabs and lower-cased and kept only when
    // known; the glyph is trimmed and cut to its first character.
    void decorate(const Uuid& button, const std::optional<std::string>& colour,
                  const std::optional<std::string>& activeColour, const std::optional<std::string>& glyph);
    // At most three lines, each trimmed of blanks and tabs, empty lines at
    // the end dropped; no lines left clears.
    void setLines(const Uuid& button, const std::vector<std::string>& lines);

    // The tile's label: the title, else the cue's name when the cue exists
    // (even an empty one), else "NO CUE".
    static std::string label(const RecallButton& button, const std::optional<std::string>& cueName);
    // The tile's text: the button's lines when it has some, else the label.
    static std::vector<std::string> textLines(const RecallButton& button, const std::optional<std::string>& cueName);

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::strict;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("rows", &RecallGrid::rows), field("cols", &RecallGrid::cols),
                               field("buttons", &RecallGrid::buttons));
    }
    bool operator==(const RecallGrid&) const = default;

private:
    RecallButton* find(const Uuid& id);
};
