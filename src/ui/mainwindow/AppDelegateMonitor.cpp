// The Monitor's row store: the one way every part of the program reports to
// the operator. Main thread only.
#include "shell/AppDelegate.h"

#include <algorithm>

namespace {
const std::set<std::string> kPaneProtos = {"MSC", "MIDI", "OSC", "SysEx"};
}

void AppDelegate::addRow(const std::string& source, const std::string& proto, const std::string& message,
                         const std::string& triggered, const std::optional<Trigger>& suggested) {
    auto now = platform::wallNow();
    MonRow row(platform::formatLocalMillis(now).substr(11), source, proto, message, triggered, suggested);
    log(MonitorText::logLine(row));

    const std::size_t n = rows.size();
    rows.push_back(row);
    if (n < maxRows + 256) {
        if (rowPasses(row)) {
            visibleRows.push_back(row);
            if (logPaused) ++heldRows;
        }
    } else {
        // Trimmed once per 257 rows, so the cost of dropping the front is
        // not paid on every row.
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n - (maxRows - 1)));
        visibleRows.clear();
        for (const auto& r : rows)
            if (rowPasses(r)) visibleRows.push_back(r);
        reloadMonitor(false);
    }
    ++msgCount;

    if (kPaneProtos.count(proto)) {
        beacon.update(std::nullopt, proto + " " + message + " @ " + row.time, std::nullopt, std::nullopt,
                      static_cast<int>(msgCount));
        auto field = lastFields.find(proto == "SysEx" ? "MIDI" : proto);
        if (field != lastFields.end()) {
            field->second.label = source + " \u00B7 " + message + (triggered.empty() ? "" : "   " + triggered);
            field->second.flashAt = platform::monoNow();
            startFlashClock();
        }
    }
    scheduleMonitorFlush();
}

void AppDelegate::flushFoldedRows() {
    for (const auto& folded : logThrottle.due(platform::monoNow(), LogThrottle::window)) {
        if (folded.row.empty()) continue;
        // Only rows built by LogThrottle::row (two separators) are shown.
        if (std::count(folded.row.begin(), folded.row.end(), '\x1F') < 2) continue;
        auto parts = LogThrottle::splitRow(folded.row);
        addRow(parts.source, parts.protocol, parts.message + LogThrottle::note(folded.stands));
    }
}

bool AppDelegate::rowPasses(const MonRow& row) const {
    return MonitorFilter::rowPasses(row, mappedOnly, activeProtos, filterText);
}

void AppDelegate::reloadMonitor(bool force) {
    if (logPaused && !force) return;
    displayedRows = visibleRows;
    if (newestOnTop) std::reverse(displayedRows.begin(), displayedRows.end());
}

void AppDelegate::scheduleMonitorFlush() {
    if (monitorFlushPending) return;
    monitorFlushPending = true;
    platform::DispatchQueue::main()->after(std::chrono::milliseconds(80), [this, alive = lifetime()] {
        if (alive.expired()) return;
        monitorFlushPending = false;
        reloadMonitor(false);
    });
}

void AppDelegate::startFlashClock() {
    // The fading of the last-message pane belongs to the monitor view; until
    // it exists there is nothing to fade.
    flashClockRunning = true;
}
