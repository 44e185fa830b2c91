#pragma once
// The live rows of the cue table: cues that follow a DMX level and camera
// links, redrawn four times a second while the Cues tab shows. Plain
// decisions; the cue table's part runs the clock.
#include "model/CameraLink.h"
#include "model/CueEntry.h"
#include "model/Uuid.h"
#include "ui/mainwindow/CueDisplayRows.h"

#include <optional>
#include <vector>

namespace CameraRows {

// The clock is wanted for a show with a camera link switched on, or a cue
// on a DMX level, switched on or not.
bool clockWanted(const std::vector<CueEntry>& entries, const std::vector<CameraLink>& links);

// The rows to redraw, ascending: DMX-level cues and camera links, a link
// that no longer exists included (its row is stale), the link whose slider
// the operator holds left out.
std::vector<int> liveRows(const std::vector<CueDisplayRow>& rows, const std::vector<CueEntry>& entries,
                          const std::vector<CameraLink>& links, const std::optional<Uuid>& dragging);

}  // namespace CameraRows
