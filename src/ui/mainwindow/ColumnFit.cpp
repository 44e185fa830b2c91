#include "ui/mainwindow/ColumnFit.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace ColumnFit {

namespace {

// Gives `amount` (more room when positive, less when negative) to the
// columns picked, in proportion to the room each has to move (its width
// to grow, what it holds above its least to shrink). Returns what is left.
int share(std::vector<int>& widths, const std::vector<Column>& columns, const std::vector<std::size_t>& picked,
          int amount) {
    if (amount == 0 || picked.empty()) return amount;
    std::vector<long long> rooms;
    long long room = 0;
    for (std::size_t i : picked) {
        rooms.push_back(amount > 0 ? std::max(widths[i], 1) : std::max(widths[i] - columns[i].least, 0));
        room += rooms.back();
    }
    if (room <= 0) return amount;
    const int take = amount > 0 ? amount : -int(std::min<long long>(-(long long)amount, room));
    int given = 0;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        const int part = int(rooms[k] * take / room);  // towards zero: never more than asked
        widths[picked[k]] += part;
        given += part;
    }
    // What rounding left goes to the last picked columns that can take it.
    int rest = take - given;
    for (auto it = picked.rbegin(); it != picked.rend() && rest != 0; ++it) {
        const int can = rest > 0 ? rest : std::max(rest, columns[*it].least - widths[*it]);
        widths[*it] += can;
        rest -= can;
    }
    return amount - take + rest;
}

}  // namespace

std::vector<int> fit(const std::vector<Column>& columns, int available, std::optional<int> held) {
    const bool allEmpty = std::all_of(columns.begin(), columns.end(), [](const Column& c) { return c.empty; });
    const auto empty = [&](std::size_t i) { return columns[i].empty && !allEmpty && !(held && std::size_t(*held) == i); };
    std::vector<int> widths;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        widths.push_back(empty(i) ? std::max(c.least, std::min(c.title, c.wanted)) : std::max(c.wanted, c.least));
    }
    int delta = available - std::accumulate(widths.begin(), widths.end(), 0);
    if (delta == 0) return widths;

    std::vector<std::size_t> flexible, fixed, heldOnly;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (held && std::size_t(*held) == i) heldOnly.push_back(i);
        else if (columns[i].flexible && !empty(i)) flexible.push_back(i);
        else fixed.push_back(i);
    }
    if (delta > 0) {
        // Room to spare goes to the flexible columns with something to show;
        // with none (or only the held one) to the other columns, so the
        // table is filled.
        if (flexible.empty()) flexible = heldOnly.empty() ? fixed : heldOnly;
        if (!flexible.empty()) share(widths, columns, flexible, delta);
        return widths;
    }
    for (const auto* picked : {&flexible, &fixed, &heldOnly}) {
        delta = share(widths, columns, *picked, delta);
        if (delta == 0) break;
    }
    return widths;
}

}  // namespace ColumnFit
