/*
 * Implements the lookups and edits of the recall grid on one flat list of buttons, where a
 * button's position is just its own row and col. Searches by id or by cell run through the list
 * and take the first match, and most edits change the button in place through the pointer from
 * find. Cells are checked with inside, which uses the clamped size rather than the stored one. The
 * setters for title, decoration and lines normalise what they store, so label and textLines can
 * return it unchanged.
 */
#include "model/RecallGrid.h"

#include "model/WhiteSpace.h"

#include "model/RecallColour.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>

namespace {

std::string_view trimSpaceAndBreaks(std::string_view s) { return WhiteSpace::trimmed(s); }

std::string_view trimBlanksAndTabs(std::string_view s) {
    auto blankOrTab = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blankOrTab(s.front())) s.remove_prefix(1);
    while (!s.empty() && blankOrTab(s.back())) s.remove_suffix(1);
    return s;
}

// Gives the normalised name, so " Amber" is stored as "amber". An absent name becomes empty text,
// which is not in the list and so gives nothing, as does "none".
std::optional<std::string> knownColour(const std::optional<std::string>& name) {
    std::string n = RecallColour::normalised(name.value_or(std::string()));
    if (!RecallColour::isKnown(n)) return std::nullopt;
    return n;
}

} // namespace

// Stored rows of 0 count as 1 and stored rows of 40 count as 12, while the stored number itself
// stays as it is.
std::int64_t RecallGrid::effRows() const { return std::clamp<std::int64_t>(rows, 1, maxRows); }
std::int64_t RecallGrid::effCols() const { return std::clamp<std::int64_t>(cols, 1, maxCols); }

bool RecallGrid::inside(std::int64_t row, std::int64_t col) const {
    return row >= 0 && col >= 0 && row < effRows() && col < effCols();
}

// The pointer goes into the buttons vector, so it must not be used after a button is added or
// removed.
RecallButton* RecallGrid::find(const Uuid& id) {
    auto it = std::find_if(buttons.begin(), buttons.end(), [&](const RecallButton& b) { return b.id == id; });
    return it == buttons.end() ? nullptr : &*it;
}

// Does not ask whether the cell is inside the grid, so it also finds a button that lies outside;
// add checks inside first.
std::optional<RecallButton> RecallGrid::button(std::int64_t row, std::int64_t col) const {
    for (const auto& b : buttons)
        if (b.row == row && b.col == col) return b;
    return std::nullopt;
}

std::optional<std::pair<std::int64_t, std::int64_t>> RecallGrid::firstFreeSlot() const {
    // One pass over the buttons, then one over the cells: a file may hold
    // any number of buttons, and the grid is at most 12 × 16.
    std::array<bool, maxRows * maxCols> taken{};
    const std::int64_t nr = effRows();
    const std::int64_t nc = effCols();
    // The row stride is maxCols whatever the width in use, so row 2, column 3 is slot 2 × 16 + 3 =
    // 35 and the last possible slot is 191 of 192. The inside check must come first, since a
    // button outside the grid could index past the array.
    for (const auto& b : buttons)
        if (inside(b.row, b.col)) taken[static_cast<std::size_t>(b.row * maxCols + b.col)] = true;
    for (std::int64_t r = 0; r < nr; ++r)
        for (std::int64_t c = 0; c < nc; ++c)
            if (!taken[static_cast<std::size_t>(r * maxCols + c)]) return std::make_pair(r, c);
    return std::nullopt;
}

std::vector<RecallButton> RecallGrid::outsideTheGrid() const {
    std::vector<RecallButton> out;
    for (const auto& b : buttons)
        if (!inside(b.row, b.col)) out.push_back(b);
    return out;
}

std::optional<RecallButton> RecallGrid::add(std::optional<Uuid> cue, std::optional<std::int64_t> row,
                                            std::optional<std::int64_t> col, std::string title) {
    std::pair<std::int64_t, std::int64_t> cell;
    // A cell that is half given, outside or taken is not an error: the button goes to the first
    // free cell instead, so the caller should read the position from the result.
    if (row && col && inside(*row, *col) && !button(*row, *col)) {
        cell = {*row, *col};
    } else if (auto free = firstFreeSlot()) {
        cell = *free;
    } else {
        return std::nullopt;
    }
    RecallButton b;
    b.cue = cue;
    b.title = std::move(title);
    b.row = cell.first;
    b.col = cell.second;
    buttons.push_back(b);
    // This is a copy of the button now in the list. Its id, made when b was constructed, is what
    // later edits need; changing the copy does not change the grid.
    return b;
}

bool RecallGrid::move(const Uuid& id, std::int64_t toRow, std::int64_t toCol) {
    if (!inside(toRow, toCol)) return false;
    RecallButton* moving = find(id);
    if (!moving) return false;
    // Leaving here means the search below cannot find the moving button itself.
    if (moving->row == toRow && moving->col == toCol) return true;
    auto other = std::find_if(buttons.begin(), buttons.end(),
                              [&](const RecallButton& b) { return b.row == toRow && b.col == toCol; });
    // With a button at (0, 1) moved to (2, 3), the one standing at (2, 3) goes to (0, 1). If
    // several share the target cell, the first in the list swaps and the others stay there.
    if (other != buttons.end()) {
        other->row = moving->row;
        other->col = moving->col;
    }
    moving->row = toRow;
    moving->col = toCol;
    return true;
}

void RecallGrid::remove(const Uuid& id) {
    std::erase_if(buttons, [&](const RecallButton& b) { return b.id == id; });
}

bool RecallGrid::repoint(const Uuid& id, const Uuid& cue) {
    RecallButton* b = find(id);
    if (!b) return false;
    b->cue = cue;
    // Keeps the rule that the second cue differs from the first, which setSecond enforces from the
    // other side. An unset second cue compares unequal and is left alone.
    if (b->secondCue == cue) b->secondCue.reset();
    return true;
}

bool RecallGrid::setSecond(const Uuid& id, std::optional<Uuid> cue) {
    RecallButton* b = find(id);
    if (!b) return false;
    if (!cue) {
        b->secondCue.reset();
        return true;
    }
    // A refusal leaves an earlier second cue in place.
    if (!b->cue || *b->cue == *cue) return false;
    b->secondCue = cue;
    return true;
}

void RecallGrid::retitle(const Uuid& id, std::string_view title) {
    if (RecallButton* b = find(id)) b->title = std::string(trimSpaceAndBreaks(title));
}

void RecallGrid::decorate(const Uuid& id, const std::optional<std::string>& colour,
                          const std::optional<std::string>& activeColour, const std::optional<std::string>& glyph) {
    RecallButton* b = find(id);
    if (!b) return;
    b->colour = knownColour(colour);
    b->activeColour = knownColour(activeColour);
    // Trimmed before the cut, or a leading space would be taken as the glyph.
    std::string g = platform::text::firstGraphemes(trimSpaceAndBreaks(glyph.value_or(std::string())), 1);
    b->glyph = g.empty() ? std::nullopt : std::optional<std::string>(std::move(g));
}

void RecallGrid::setLines(const Uuid& id, const std::vector<std::string>& lines) {
    RecallButton* b = find(id);
    if (!b) return;
    std::vector<std::string> kept;
    // The cut to three comes before empty lines are dropped, so "A", "", "", "B" ends as just "A".
    // An empty line before a filled one is kept, because it holds the other's place on the tile.
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) kept.emplace_back(trimBlanksAndTabs(lines[i]));
    while (!kept.empty() && kept.back().empty()) kept.pop_back();
    b->lines = kept.empty() ? std::nullopt : std::optional<std::vector<std::string>>(std::move(kept));
}

std::string RecallGrid::label(const RecallButton& button, const std::optional<std::string>& cueName) {
    if (!button.title.empty()) return button.title;
    if (cueName) return *cueName;
    return "NO CUE";
}

std::vector<std::string> RecallGrid::textLines(const RecallButton& button, const std::optional<std::string>& cueName) {
    if (button.lines && !button.lines->empty()) return *button.lines;
    return {label(button, cueName)};
}
