#pragma once
// The fire flash worked out from its marks, without any view: when each cue
// last fired, which cues are sweeping, and the time of the tick. Every
// effect fades linearly over 3 s; a cue row peaks at 0.3, a recall tile at
// 1.0. The flash clock applies the results to the pane, the tiles and the
// cue table.
#include "engine/EntryIdHash.h"
#include "model/CueEntry.h"
#include "model/RecallGrid.h"
#include "model/Uuid.h"
#include "platform/Clock.h"
#include "ui/mainwindow/CueDisplayRows.h"

#include <deque>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace FireFlash {

constexpr double fadeSeconds = 3.0;
constexpr double peak = 0.3;

// When each cue last fired, hashed by cue, and kept in the order the fades
// end, so that a tick drops only the fades that ended instead of reading
// every mark (hundreds at a time while a desk runs a long fade). A mark is
// set through [] and filed by its time at the next drop.
class Fired {
public:
    using Marks = std::unordered_map<Uuid, platform::MonoTime, EntryIdHash, EntryIdEqual>;
    using const_iterator = Marks::const_iterator;

    Fired() = default;
    Fired(std::initializer_list<std::pair<const Uuid, platform::MonoTime>> marks) {
        for (const auto& [id, at] : marks) (*this)[id] = at;
    }

    platform::MonoTime& operator[](const Uuid& id) {
        unfiled_.push_back(id);
        return marks_[id];
    }
    const_iterator find(const Uuid& id) const { return marks_.find(id); }
    std::size_t count(const Uuid& id) const { return marks_.count(id); }
    bool contains(const Uuid& id) const { return marks_.contains(id); }
    const_iterator begin() const { return marks_.begin(); }
    const_iterator end() const { return marks_.end(); }
    std::size_t size() const { return marks_.size(); }
    bool empty() const { return marks_.empty(); }
    void erase(const Uuid& id) { marks_.erase(id); }
    void clear();

    // Drops every mark whose fade has ended at `now` (3 s or more since it
    // was set), reading only those and the marks set since the last drop.
    void dropEnded(platform::MonoTime now);

private:
    Marks marks_;
    // Every mark as set, earliest first; one overwritten or erased since
    // stays here until its time comes and is then passed over.
    std::deque<std::pair<platform::MonoTime, Uuid>> byTime_;
    std::vector<Uuid> unfiled_;
};

// A sweep: when it began and how many seconds it lasts.
using Sweeps = std::unordered_map<Uuid, std::pair<platform::MonoTime, double>, EntryIdHash, EntryIdEqual>;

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
// The same for the `count` rows from `first` on (cut to the rows there are):
// a tick works out only the rows on screen, and a row scrolled into view
// before the next tick is worked out alone. The entries are read only when
// a folded header is among them. A mark or sweep set after `now` shows at
// its start (the full fade, a bar not yet grown).
std::vector<RowFlash> cueRows(const std::vector<CueDisplayRow>& rows, const std::vector<CueEntry>& entries,
                              const std::set<std::string>& collapsed, const Fired& firedAt, const Sweeps& sweep,
                              platform::MonoTime now, std::size_t first, std::size_t count);

}  // namespace FireFlash
