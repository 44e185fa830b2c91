#pragma once
// The fire flash worked out from its marks, without any view: when each cue
// last fired, which cues are sweeping, and the time of the tick. Every
// effect fades linearly over 3 s; a cue row peaks at 0.3, a recall tile at
// 1.0. The flash clock applies the results to the pane, the tiles and the
// cue table.
#include "model/CueEntry.h"
#include "model/RecallGrid.h"
#include "model/Uuid.h"
#include "platform/Clock.h"
#include "ui/mainwindow/CueDisplayRows.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace FireFlash {

constexpr double fadeSeconds = 3.0;
constexpr double peak = 0.3;

using Fired = std::map<Uuid, platform::MonoTime>;
// A sweep: when it began and how many seconds it lasts.
using Sweeps = std::map<Uuid, std::pair<platform::MonoTime, double>>;

// The first two steps of a tick: a sweep that has run its length ends and
// its fade begins now; fades older than 3 s are dropped.
void advance(Fired& firedAt, Sweeps& sweep, platform::MonoTime now);

// A last-message line's opacity, flashing since `since`: above 0 while it
// fades, 0 once it is over.
double paneOpacity(platform::MonoTime since, platform::MonoTime now);

// A recall tile's level from its two cues: 1 while either sweeps, else the
// fade of the later one to fire; none for a button without a cue.
std::optional<double> tileLevel(const RecallButton& button, const Fired& firedAt, const Sweeps& sweep,
                                platform::MonoTime now);
// Every button's level in the grid's order, buttons without a cue left out.
std::vector<std::pair<Uuid, double>> tileLevels(const RecallGrid& grid, const Fired& firedAt, const Sweeps& sweep,
                                                platform::MonoTime now);

// What one cue-table row shows: its flash's opacity (0: none) and, during a
// sweep, how far the bar has grown (none: the whole row).
struct RowFlash {
    double opacity = 0;
    std::optional<double> progress;
    bool operator==(const RowFlash&) const = default;
};

// Every row of the cue table. A cue row sweeps or fades; the header of a
// folded group stands in for its cues, steady at the peak while one sweeps
// (it shows no bar) and otherwise as its freshest fade. Headers of open
// groups, camera rows and spacers never flash. One pass over the entries.
std::vector<RowFlash> cueRows(const std::vector<CueDisplayRow>& rows, const std::vector<CueEntry>& entries,
                              const std::set<std::string>& collapsed, const Fired& firedAt, const Sweeps& sweep,
                              platform::MonoTime now);

}  // namespace FireFlash
