/*
 * Turns fire times and sweeps into flash strengths for the message pane, the recall tiles and the
 * cue rows. On a tick advance comes first: it turns finished sweeps into fire marks and drops the
 * marks whose fade is over. tileLevel and cueRows then only read the same two maps. Fired keeps
 * the marks by cue and, beside them, a queue by time that dropEnded fills and empties.
 */
#include "ui/mainwindow/FireFlash.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace FireFlash {

namespace {
double seconds(platform::MonoTime from, platform::MonoTime to) {
    return std::chrono::duration<double>(to - from).count();
}
// What is left of a fade that began at `since`, in seconds, 0…fadeSeconds.
double left(platform::MonoTime since, platform::MonoTime now) {
    // The clamp caps a mark later than `now` at a full fade: set 1 s ago, 2.0 is left; set 1 s
    // ahead, 3.0 and not 4.0.
    return std::clamp(fadeSeconds - seconds(since, now), 0.0, fadeSeconds);
}
}  // namespace

void Fired::clear() {
    marks_.clear();
    byTime_.clear();
    unfiled_.clear();
}

void Fired::dropEnded(platform::MonoTime now) {
    // Marks are filed here and not in operator[], which returns its reference before the time is
    // written. A cue set twice since the last drop is filed twice with the same time; the second
    // record later finds the mark gone and does nothing.
    for (const Uuid& id : unfiled_) {
        auto mark = marks_.find(id);
        if (mark == marks_.end()) continue;
        const std::pair<platform::MonoTime, Uuid> filed{mark->second, id};
        // Marks come in the order of the clock; one set back in time goes
        // to its place.
        if (byTime_.empty() || byTime_.back().first <= filed.first) byTime_.push_back(filed);
        else
            byTime_.insert(std::upper_bound(byTime_.begin(), byTime_.end(), filed,
                                            [](const auto& a, const auto& b) { return a.first < b.first; }),
                           filed);
    }
    unfiled_.clear();
    // The queue is sorted, so the loop stops at the first fade still running. Take a cue fired at
    // 0 s and again at 2 s, with a tick between: at 3 s the first record goes and the mark stays,
    // at 5 s the second takes the mark with it.
    while (!byTime_.empty() && seconds(byTime_.front().first, now) >= fadeSeconds) {
        // Only the mark as it still stands ends here: one set again later
        // is filed again, further on.
        if (auto mark = marks_.find(byTime_.front().second); mark != marks_.end() && mark->second == byTime_.front().first)
            marks_.erase(mark);
        byTime_.pop_front();
    }
}

void advance(Fired& firedAt, Sweeps& sweep, platform::MonoTime now) {
    for (auto it = sweep.begin(); it != sweep.end();) {
        if (seconds(it->second.first, now) >= it->second.second) {
            // The fade starts at this tick, not at the sweep's computed end, so it runs its full 3
            // s. Set before dropEnded, the mark is filed in the same tick.
            firedAt[it->first] = now;
            it = sweep.erase(it);
        } else {
            ++it;
        }
    }
    firedAt.dropEnded(now);
}

double paneOpacity(platform::MonoTime since, platform::MonoTime now) {
    const double r = fadeSeconds - seconds(since, now);
    return r > 0 ? r * peak / fadeSeconds : 0;
}

std::optional<double> tileLevel(const RecallButton& button, const Fired& firedAt, const Sweeps& sweep,
                                platform::MonoTime now) {
    // No value means no cue; the 0.0 further down means a cue that is dark, which tileLevels still
    // lists.
    if (!button.cue && !button.secondCue) return std::nullopt;
    std::optional<platform::MonoTime> latest;
    for (const auto& id : {button.cue, button.secondCue}) {
        if (!id) continue;
        if (sweep.count(*id)) return 1.0;
        if (auto f = firedAt.find(*id); f != firedAt.end()) latest = latest ? std::max(*latest, f->second) : f->second;
    }
    if (!latest) return 0.0;
    return std::max(0.0, 1.0 - seconds(*latest, now) / fadeSeconds);
}

std::vector<std::pair<Uuid, double>> tileLevels(const RecallGrid& grid, const Fired& firedAt, const Sweeps& sweep,
                                                platform::MonoTime now) {
    std::vector<std::pair<Uuid, double>> out;
    for (const auto& b : grid.buttons)
        if (auto level = tileLevel(b, firedAt, sweep, now)) out.emplace_back(b.id, *level);
    return out;
}

std::vector<RowFlash> cueRows(const std::vector<CueDisplayRow>& rows, const std::vector<CueEntry>& entries,
                              const std::set<std::string>& collapsed, const Fired& firedAt, const Sweeps& sweep,
                              platform::MonoTime now) {
    return cueRows(rows, entries, collapsed, firedAt, sweep, now, 0, rows.size());
}

std::vector<RowFlash> cueRows(const std::vector<CueDisplayRow>& rows, const std::vector<CueEntry>& entries,
                              const std::set<std::string>& collapsed, const Fired& firedAt, const Sweeps& sweep,
                              platform::MonoTime now, std::size_t first, std::size_t count) {
    first = std::min(first, rows.size());
    // With `first` cut beforehand the subtraction cannot wrap. Of 10 rows, first 8 and count 5
    // give 2 rows; first 12 gives none.
    count = std::min(count, rows.size() - first);
    const std::size_t end = first + count;
    // The folded headers among the rows, each gathering the strongest of its
    // cues (in seconds of fade left; a sweep counts as a full fade).
    std::unordered_map<std::string_view, double> folded;
    // The keys view the headers' own group text, so `rows` must not change while the map is in
    // use.
    for (std::size_t i = first; i < end; ++i)
        if (const auto* h = std::get_if<cuerow::Header>(&rows[i]); h && collapsed.count(h->group)) folded[h->group] = 0;
    if (!folded.empty() && !(firedAt.empty() && sweep.empty())) {
        for (const auto& e : entries) {
            auto group = folded.find(e.groupName());
            if (group == folded.end()) continue;
            // left() never returns more than fadeSeconds, so a sweep wins in whatever order the
            // entries come. Cues with 1.2 s and 2.5 s left give 2.5, an opacity of 0.25.
            if (sweep.count(e.id)) group->second = fadeSeconds;
            else if (auto f = firedAt.find(e.id); f != firedAt.end())
                group->second = std::max(group->second, left(f->second, now));
        }
    }

    std::vector<RowFlash> out(count);
    // Nothing marked: every row is dark, with no look-up per row.
    if (firedAt.empty() && sweep.empty()) return out;
    for (std::size_t i = first; i < end; ++i) {
        RowFlash& flash = out[i - first];
        if (const auto* h = std::get_if<cuerow::Header>(&rows[i])) {
            if (auto group = folded.find(h->group); group != folded.end())
                flash.opacity = group->second * peak / fadeSeconds;
        } else if (const auto* e = std::get_if<cuerow::Entry>(&rows[i]); e && e->index < entries.size()) {
            const Uuid& id = entries[e->index].id;
            // A sweep goes before an older mark of the same cue. 2 s into an 8 s sweep the bar
            // stands at 0.25; a sweep without length shows full, which avoids dividing by zero.
            if (auto s = sweep.empty() ? sweep.end() : sweep.find(id); s != sweep.end()) {
                flash.opacity = peak;
                flash.progress =
                    s->second.second > 0 ? std::max(0.0, seconds(s->second.first, now) / s->second.second) : 1.0;
            } else if (auto f = firedAt.find(id); f != firedAt.end()) {
                flash.opacity = left(f->second, now) * peak / fadeSeconds;
            }
        }
    }
    return out;
}

}  // namespace FireFlash
