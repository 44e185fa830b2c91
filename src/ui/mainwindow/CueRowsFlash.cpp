// The cue table's rows in the fire flash: worked out from the marks at every
// tick, painted by the table from cueFlashes.
#include "ui/mainwindow/CueRows.h"

#include <QHeaderView>
#include <QTableView>

double CueRows::cueRowFlash(std::size_t displayRow) const {
    return displayRow < cueFlashes.size() ? cueFlashes[displayRow].opacity : 0;
}

std::optional<double> CueRows::cueRowFlashProgress(std::size_t displayRow) const {
    return displayRow < cueFlashes.size() ? cueFlashes[displayRow].progress : std::nullopt;
}

void CueRows::flashCueRows(platform::MonoTime now) {
    auto next = FireFlash::cueRows(cueDisplayRows, doc.entries, collapsedGroups, firedAt, sweep, now);
    if (!cuesTable) {
        cueFlashes = std::move(next);
        return;
    }
    // Only rows on screen whose flash changed are painted again.
    QWidget* viewport = cuesTable->viewport();
    const int first = std::max(0, cuesTable->rowAt(0));
    int last = cuesTable->rowAt(viewport->height() - 1);
    if (last < 0) last = int(next.size()) - 1;
    for (int r = first; r <= last && std::size_t(r) < next.size(); ++r) {
        if (std::size_t(r) < cueFlashes.size() && cueFlashes[std::size_t(r)] == next[std::size_t(r)]) continue;
        viewport->update(0, cuesTable->rowViewportPosition(r), viewport->width(), cuesTable->rowHeight(r));
    }
    cueFlashes = std::move(next);
}
