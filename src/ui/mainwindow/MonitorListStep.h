#pragma once
// How a list of the Monitor's rows follows them without drawing again the
// rows it already shows: rows only ever arrive at the end and leave from the
// front, so what is shown is the rows' front part minus what was trimmed.
// Anything else (a filter changed, the order flipped) starts the list again.
#include "model/Uuid.h"

#include <cstddef>
#include <vector>

struct MonitorListStep {
    bool refill = false;        // clear the list and show every row again
    std::size_t dropOldest = 0;  // rows shown that are gone from the front
    std::size_t addFrom = 0;     // the index of the first row to add

    // shown and rows in the order they arrived, oldest first.
    static MonitorListStep between(const std::vector<Uuid>& shown, const std::vector<Uuid>& rows);
};
