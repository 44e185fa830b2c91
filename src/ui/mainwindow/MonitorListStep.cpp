/*
 * Lines up the shown ids with the current rows at the oldest current row, then checks the overlap.
 */
#include "ui/mainwindow/MonitorListStep.h"

#include <algorithm>

MonitorListStep MonitorListStep::between(const std::vector<Uuid>& shown, const std::vector<Uuid>& rows) {
    MonitorListStep step;
    if (shown.empty()) return step;  // add them all
    if (rows.empty()) {
        step.refill = true;
        return step;
    }
    // The first row still there, among those shown: everything before it was
    // trimmed.
    const auto first = std::find(shown.begin(), shown.end(), rows.front());
    if (first == shown.end()) {
        step.refill = true;
        return step;
    }
    const auto dropped = static_cast<std::size_t>(first - shown.begin());
    const std::size_t kept = shown.size() - dropped;
    // The size test comes first, since std::equal would otherwise read past the end of rows.
    if (kept > rows.size() || !std::equal(first, shown.end(), rows.begin())) {
        step.refill = true;
        return step;
    }
    // Shown A B C D against rows C D E: dropped 2, kept 2, so adding starts at E, index 2.
    step.dropOldest = dropped;
    step.addFrom = kept;
    return step;
}
