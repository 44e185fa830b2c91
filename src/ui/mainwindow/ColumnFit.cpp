#include "ui/mainwindow/ColumnFit.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace ColumnFit {

namespace {

// Gives `amount` (more room when positive, less when negative) to the
// columns picked, in proportion to the room each has to move (its width
// to grow, what it holds above its floor to shrink). Returns what is left.
int share(std::vector<int>& widths, const std::vector<int>& floors, const std::vector<std::size_t>& picked,
          int amount) {
    if (amount == 0 || picked.empty()) return amount;
    std::vector<long long> rooms;
    long long room = 0;
    for (std::size_t i : picked) {
        rooms.push_back(amount > 0 ? std::max(widths[i], 1) : std::max(widths[i] - floors[i], 0));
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
        const int can = rest > 0 ? rest : std::max(rest, floors[*it] - widths[*it]);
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
        widths.push_back(empty(i) ? std::max(c.least, std::min(c.title, c.wanted))
                                  : std::max({c.wanted, c.least, c.keep}));
    }
    int delta = available - std::accumulate(widths.begin(), widths.end(), 0);
    if (delta == 0) return widths;

    std::vector<std::size_t> flexible, fixed, heldOnly;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (held && std::size_t(*held) == i) heldOnly.push_back(i);
        else if (columns[i].flexible && !empty(i)) flexible.push_back(i);
        else fixed.push_back(i);
    }
    std::vector<int> least, kept;
    for (const Column& c : columns) {
        least.push_back(c.least);
        kept.push_back(std::max(c.least, c.keep));
    }
    if (delta > 0) {
        // Room to spare goes to the flexible columns with something to show;
        // with none (or only the held one) to the other columns, so the
        // table is filled.
        if (flexible.empty()) flexible = heldOnly.empty() ? fixed : heldOnly;
        if (!flexible.empty()) share(widths, least, flexible, delta);
        return widths;
    }
    // What each keeps first, then down to the least widths.
    for (const auto* floors : {&kept, &least})
        for (const auto* picked : {&flexible, &fixed, &heldOnly}) {
            // Rank by rank, lowest first, each sharing what it gives.
            std::vector<int> ranks;
            for (std::size_t i : *picked) ranks.push_back(columns[i].rank);
            std::sort(ranks.begin(), ranks.end());
            ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
            for (int rank : ranks) {
                std::vector<std::size_t> ofRank;
                for (std::size_t i : *picked)
                    if (columns[i].rank == rank) ofRank.push_back(i);
                delta = share(widths, *floors, ofRank, delta);
                if (delta == 0) return widths;
            }
        }
    return widths;
}

}  // namespace ColumnFit
