// The Monitor's row store: the one way every part of the program reports to
// the operator. Main thread only.
#include "ui/mainwindow/MonitorRows.h"

#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace {
const std::set<std::string> kPaneProtos = {"MSC", "MIDI", "OSC", "SysEx"};
} // namespace

MonitorRows::MonitorRows() {
    // The Monitor's own choices are kept in the preferences.
    newestOnTop = defaults().boolValue("Parlane.newestOnTop").value_or(false);
    if (auto groups = defaults().stringArray("Parlane.collapsedGroups")) {
        collapsedGroups.insert(groups->begin(), groups->end());
    }
}

void MonitorRows::addRow(const std::string& source, const std::string& proto, const std::string& message,
                         const std::string& triggered, const std::optional<Trigger>& suggested) {
    auto now = platform::wallNow();
    // Rows keep a bounded part of outside text. A suggestion made from a
    // message too long to keep is not offered: its trigger would hold the
    // whole text.
    const std::string kept = MonitorText::bounded(message);
    MonRow row(platform::formatLocalMillis(now).substr(11), MonitorText::bounded(source), proto, kept,
               MonitorText::bounded(triggered), kept.size() == message.size() ? suggested : std::nullopt);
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
        beacon.update(std::nullopt, proto + " " + row.message + " @ " + row.time, std::nullopt, std::nullopt,
                      static_cast<int>(msgCount));
        auto field = lastFields.find(proto == "SysEx" ? "MIDI" : proto);
        if (field != lastFields.end()) {
            field->second.label =
                row.source + " \u00B7 " + row.message + (row.triggered.empty() ? "" : "   " + row.triggered);
            field->second.flashAt = platform::monoNow();
            startFlashClock();
        }
    }
    scheduleMonitorFlush();
}

bool MonitorRows::rowPasses(const MonRow& row) const {
    return MonitorFilter::rowPasses(row, mappedOnly, activeProtos, filterText);
}

void MonitorRows::reloadMonitor(bool force) {
    if (logPaused && !force) return;
    displayedRows = visibleRows;
    if (newestOnTop) std::reverse(displayedRows.begin(), displayedRows.end());
}

void MonitorRows::scheduleMonitorFlush() {
    if (monitorFlushPending) return;
    monitorFlushPending = true;
    platform::DispatchQueue::main()->after(std::chrono::milliseconds(80), [this, alive = lifetime()] {
        if (alive.expired()) return;
        monitorFlushPending = false;
        reloadMonitor(false);
    });
}

void MonitorRows::startFlashClock() {
    // The fading of the last-message pane belongs to the monitor view; until
    // it exists there is nothing to fade.
    flashClockRunning = true;
}

void MonitorRows::showLastMessage(const std::string& field, const std::string& beaconText, const std::string& label) {
    beacon.update(std::nullopt, MonitorText::bounded(beaconText), std::nullopt, std::nullopt,
                  static_cast<int>(msgCount));
    if (field.empty()) return;
    if (auto f = lastFields.find(field); f != lastFields.end()) {
        f->second.label = MonitorText::bounded(label);
        f->second.flashAt = platform::monoNow();
        startFlashClock();
    }
}

// The marks the cue table's flash is drawn from. The drawing comes with the
// Cues tab; until then the marks are kept so the tab finds them.
void MonitorRows::markFired(const Uuid& id, std::int64_t sweepMs) {
    const auto now = platform::monoNow();
    if (sweepMs < 1) firedAt[id] = now;
    else sweep[id] = {now, static_cast<double>(sweepMs) / 1000.0};
    startFlashClock();
}
