// The cue table's rows in the fire flash: worked out from the marks at every
// tick for the rows on screen, painted by the table from cueFlashes.
#include "ui/mainwindow/CueRows.h"

#include <QHeaderView>
#include <QTableView>

FireFlash::RowFlash CueRows::cueRowFlashOf(std::size_t displayRow) const {
    if (displayRow >= cueFlashFirst && displayRow - cueFlashFirst < cueFlashes.size())
        return cueFlashes[displayRow - cueFlashFirst];
    if (!cueFlashTick || displayRow >= cueDisplayRows.size()) return {};
    auto alone = FireFlash::cueRows(cueDisplayRows, doc.entries, collapsedGroups, firedAt, sweep, *cueFlashTick,
                                    displayRow, 1);
    return alone.empty() ? FireFlash::RowFlash{} : alone.front();
}

double CueRows::cueRowFlash(std::size_t displayRow) const { return cueRowFlashOf(displayRow).opacity; }

std::optional<double> CueRows::cueRowFlashProgress(std::size_t displayRow) const {
    return cueRowFlashOf(displayRow).progress;
}

void CueRows::flashCueRows(platform::MonoTime now) {
    // The rows on screen; every row when there is no table.
    std::size_t first = 0;
    std::size_t count = cueDisplayRows.size();
    QWidget* viewport = cuesTable ? cuesTable->viewport() : nullptr;
    if (viewport) {
        first = std::size_t(std::max(0, cuesTable->rowAt(0)));
        const int last = cuesTable->rowAt(viewport->height() - 1);
        if (last >= 0) count = std::size_t(last) + 1 - std::min(first, std::size_t(last) + 1);
    }
    auto next = FireFlash::cueRows(cueDisplayRows, doc.entries, collapsedGroups, firedAt, sweep, now, first, count);
    if (viewport) {
        // Only rows whose flash changed are painted again.
        for (std::size_t i = 0; i < next.size(); ++i) {
            const std::size_t r = first + i;
            if (cueRowFlashOf(r) == next[i]) continue;
            viewport->update(0, cuesTable->rowViewportPosition(int(r)), viewport->width(), cuesTable->rowHeight(int(r)));
        }
    }
    cueFlashes = std::move(next);
    cueFlashFirst = first;
    cueFlashTick = now;
}
