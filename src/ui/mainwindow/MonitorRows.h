#pragma once
// The Monitor part of the application object: the row store that is the
// one way every part of the program reports to the operator, what the
// Monitor tab shows of it, and the flash marks of fired cues. Main thread.
#include "model/Trigger.h"
#include "model/Uuid.h"
#include "platform/Clock.h"
#include "services/AppServices.h"
#include "ui/mainwindow/MonRow.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class MonitorRows : public virtual AppServices {
public:
    MonitorRows();

    struct LastField {
        std::string label;
        platform::MonoTime flashAt = platform::distantPastMono();
    };
    std::vector<MonRow> rows;
    static constexpr std::size_t maxRows = 2000;
    long long msgCount = 0;
    std::vector<MonRow> visibleRows;
    std::vector<MonRow> displayedRows;
    std::string filterText;
    std::set<std::string> activeProtos;
    bool mappedOnly = false;
    bool logPaused = false;
    int heldRows = 0;
    std::map<std::string, LastField> lastFields;  // filled when the monitor view is built
    bool monitorFlushPending = false;
    bool flashClockRunning = false;
    bool newestOnTop = false;
    std::set<std::string> collapsedGroups;
    platform::MonoTime lastUserScroll = platform::distantPastMono();

    void addRow(const std::string& source, const std::string& proto, const std::string& message,
                const std::string& triggered = {}, const std::optional<Trigger>& suggested = std::nullopt) override;
    void showLastMessage(const std::string& field, const std::string& beaconText, const std::string& label) override;
    bool rowPasses(const MonRow& row) const;
    void reloadMonitor(bool force);
    void scheduleMonitorFlush();
    void startFlashClock();

    // The cue table's flash marks: when each entry last fired, and the
    // sweeps of fired entries whose lists wait (start, seconds).
    std::map<Uuid, platform::MonoTime> firedAt;
    std::map<Uuid, std::pair<platform::MonoTime, double>> sweep;
    void markFired(const Uuid& id, std::int64_t sweepMs) override;
};
