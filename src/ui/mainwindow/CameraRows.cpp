/*
 * Decides whether the cue table needs its repeated redraw and which rows that redraw touches. Both
 * answers are worked out afresh from the lists passed in, with no state kept, and they share one
 * test for a cue triggered by a DMX level.
 */
#include "ui/mainwindow/CameraRows.h"

#include <algorithm>

namespace CameraRows {

namespace {
bool followsLevel(const CueEntry& e) { return std::holds_alternative<trigger::DmxLevel>(e.trigger); }
}  // namespace

bool clockWanted(const std::vector<CueEntry>& entries, const std::vector<CameraLink>& links) {
    return std::any_of(links.begin(), links.end(), [](const CameraLink& l) { return l.effEnabled(); }) ||
           std::any_of(entries.begin(), entries.end(), followsLevel);
}

std::vector<int> liveRows(const std::vector<CueDisplayRow>& rows, const std::vector<CueEntry>& entries,
                          const std::vector<CameraLink>& links, const std::optional<Uuid>& dragging) {
    std::vector<int> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (const auto* e = std::get_if<cuerow::Entry>(&rows[i])) {
            // A cue row whose index is past the end is skipped, unlike a link row in the same
            // state.
            if (e->index < entries.size() && followsLevel(entries[e->index])) out.push_back(static_cast<int>(i));
        } else if (const auto* l = std::get_if<cuerow::CameraLinkRow>(&rows[i])) {
            // The range test comes first so that a stale index is never read. With nothing dragged
            // the optional is empty and differs from every id, so no link is left out.
            if (l->index >= links.size() || links[l->index].id != dragging) out.push_back(static_cast<int>(i));
        }
    }
    return out;
}

}  // namespace CameraRows
