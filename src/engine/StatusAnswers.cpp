/*
 * Counts answers in windows of one period, one count per asker and one for all, each window
 * starting at the first query after the last ran out.
 */
#include "engine/StatusAnswers.h"

#include <iterator>

void StatusAnswers::roll(Count& c, Time now) {
    if (c.since == Time::min() || now - c.since >= period || now < c.since) {
        c.since = now;
        c.answered = 0;
    }
}

bool StatusAnswers::admit(const std::string& asker, Time now) {
    roll(all_, now);
    if (all_.answered >= inAll) return false;

    auto it = askers_.find(asker);
    if (it == askers_.end()) {
        if (askers_.size() >= maxAskers) {
            // Forget the addresses whose second has passed; they start afresh.
            for (auto a = askers_.begin(); a != askers_.end();)
                a = now - a->second.since >= period ? askers_.erase(a) : std::next(a);
        }
        if (askers_.size() >= maxAskers) return false;
        it = askers_.emplace(asker, Count{now, 0}).first;
    }
    roll(it->second, now);
    // A refusal here leaves the shared count untouched, so one insistent asker cannot use up the
    // others' answers.
    if (it->second.answered >= perAsker) return false;
    ++it->second.answered;
    ++all_.answered;
    return true;
}
