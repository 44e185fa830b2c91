#pragma once
// How a table's columns share its width: every column has the width it
// wants (its own, or what the operator dragged it to) and a least width;
// the flexible ones take what the table gains and give up what it loses,
// down to their least widths, before any other column gives anything. So
// every column stays inside the table at any width the window allows, and
// a wider window gives the room to the texts that need it. A column with
// nothing in it wants only the width of its title (or its least) and takes
// no spare room: its width goes to the columns that have texts to show.
// When no column has anything, or while the operator drags one, the
// columns share as they would full. Among the columns that give, those of a
// lower rank give all they can before those of a higher rank give anything:
// a table can have its values give their spare room before a text that
// ends in "…" gives any.
#include <optional>
#include <vector>

namespace ColumnFit {

struct Column {
    int wanted = 0;  // the width it has when nothing needs to give
    int least = 0;
    bool flexible = false;
    bool empty = false;  // nothing to show in any of its cells
    int title = 0;       // the width its title needs: what an empty column keeps
    int rank = 0;        // lower ranks give first
    // What it keeps (its text's width) until every column has given down to
    // its own keep or least; only then does it give on towards its least.
    int keep = 0;
};

// The columns' widths (in their order) that fill `available` exactly when
// the least widths allow it, else every column at its least. The column
// `held` (the one the operator is dragging) keeps what it wants while the
// others can make room for it; it gives only what they cannot.
std::vector<int> fit(const std::vector<Column>& columns, int available, std::optional<int> held = std::nullopt);

}  // namespace ColumnFit
