// The event lines of the device clients, brought to the main thread through
// each client's bounded feed (DeviceFeed.h), doing nothing when the
// application is gone by then; timing faults wait while the devices settle
// after launch; the rows and log lines fold in the device's own family of
// the row throttle. Each kind's other callbacks are made in its own file
// (kinds/).
#include "orchestration/DeviceOrchestration.h"

#include "net/SettlingHold.h"
#include "orchestration/DeviceFeed.h"
#include "orchestration/DeviceStateKey.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <utility>

std::shared_ptr<DeviceFeed> DeviceOrchestration::deviceFeed(const std::string& family, const std::string& source,
                                                            const std::string& name, const std::string& replacedWhat) {
    return DeviceFeed::make(
        lifetime(), [this, family, source, name, replacedWhat](long long leftOut, long long replaced) {
            // Each count is the state of the feed, folded under its kind alone.
            if (leftOut > 0)
                addDeviceRow(family, "fault left out", source, "FAULT",
                             name + ": " + std::to_string(leftOut) + (leftOut == 1 ? " message" : " messages") +
                                 " from the device came faster than Parlane could take them in, and were left out",
                             true);
            if (replaced > 0)
                addDeviceRow(family, "fault replaced", source, "FAULT",
                             name + ": " + std::to_string(replaced) + " " + replacedWhat, true);
        });
}

void DeviceOrchestration::deviceRow(const std::string& family, const std::string& kind, const std::string& source,
                                    const std::string& proto, const std::string& text, int lines) {
    // Each kind of line and text folds apart: a peer repeating itself costs
    // a few rows a second, and lines that differ are paced as new keys. The
    // client's own word on the device's state (a fault, its end, a
    // connection, what the device is) folds under what it is the state of,
    // never under the device's own words, and is shown whatever the peer's
    // lines spent of the pace: its latest within a display tick or two.
    const bool state = DeviceFeed::tellsState(kind);
    addDeviceRow(family, kind + "/" + (state ? DeviceStateKey::of(kind, text) : text), source, proto, text, state,
                 lines);
}

void DeviceOrchestration::postDeviceLogLine(const std::shared_ptr<DeviceFeed>& feed, const std::string& family,
                                            const std::string& text) {
    if (auto state = DeviceStateKey::ofLogLine(text))
        return feed->postStateLine("log/" + *state, [this, family, text, state = std::move(state)](int lines) {
            deviceLogLine(family, text, lines, state);
        });
    feed->post([this, family, text] { deviceLogLine(family, text); });
}

void DeviceOrchestration::deviceLogLine(const std::string& family, const std::string& text, int lines,
                                        const std::optional<std::string>& state) {
    const auto now = platform::monoNow();
    const auto row = LogThrottle::row("", "", text);
    const auto decision =
        state ? deviceLogLines.decideState(family + "/state/" + *state, now, false, row, LogThrottle::window, lines)
              : deviceLogLines.decide(family + "/" + text, now, false, row);
    if (decision.show) return log(text + LogThrottle::note(decision.stands));
    ++deviceLogLinesHeld;
    if (!deviceLogFlushArmed) flushDeviceLogLines();
}

void DeviceOrchestration::flushDeviceLogLines() {
    // A line held back is written with its count once its window has
    // passed; while lines are held, again a window later.
    deviceLogFlushArmed = true;
    platform::DispatchQueue::main()->after(
        platform::fromSeconds(LogThrottle::window),
        [this, alive = std::weak_ptr<void>(lifetime()), held = deviceLogLinesHeld] {
            if (alive.expired()) return;
            deviceLogFlushArmed = false;
            const auto due = deviceLogLines.due(platform::monoNow());
            for (const auto& folded : due)
                log(LogThrottle::splitRow(folded.row).message + LogThrottle::note(folded.stands));
            if (deviceLogLinesHeld != held || !due.empty()) flushDeviceLogLines();
        });
}

DeviceOrchestration::EventLine DeviceOrchestration::deviceEvent(const std::shared_ptr<DeviceFeed>& feed,
                                                                const std::string& family, const std::string& source,
                                                                const std::string& proto,
                                                                const std::map<std::string, std::string>& kindMap) {
    auto hold = std::make_shared<SettlingHold>();
    std::erase_if(settlingHolds, [](const std::weak_ptr<SettlingHold>& h) { return h.expired(); });
    settlingHolds.push_back(hold);
    const std::weak_ptr<void> alive = lifetime();
    const auto row = [this, alive, family, source, proto, kindMap](const std::string& kind, const std::string& text,
                                                                   int lines) {
        if (alive.expired()) return;
        std::string word = proto;
        if (kind.rfind("fault", 0) == 0) {
            word = "FAULT";
        } else if (const auto it = kindMap.find(kind); it != kindMap.end()) {
            word = it->second;
        }
        deviceRow(family, kind, source, word, text, lines);
    };
    hold->say = [row](const std::string& kind, const std::string& text) { row(kind, text, 1); };
    return [this, feed, family, hold, row](const std::string& kind, const std::string& text) {
        auto work = [this, family, hold, row, kind, text](int lines) {
            // A later failure of an outage already on the Monitor: the
            // session log keeps it, the Monitor keeps its one row.
            if (kind == "fault-log") return deviceLogLine(family, text);
            const bool settling = SettlingHold::settling(launchedAt, platform::monoNow());
            // The line stands for those of its state the feed folded into
            // it; a timing fault the hold releases before it, for itself.
            for (const auto& line : hold->pass(kind, text, settling))
                row(line.kind, line.message, line.kind == kind && line.message == text ? lines : 1);
        };
        feed->postEvent(kind, text, std::move(work));
    };
}

void DeviceOrchestration::closeSettlingWindow() {
    if (SettlingHold::settling(launchedAt, platform::monoNow())) return;
    std::erase_if(settlingHolds, [](const std::weak_ptr<SettlingHold>& h) { return h.expired(); });
    // A copy: a row written here may reach code that makes another hold.
    const auto holds = settlingHolds;
    for (const auto& weak : holds) {
        const auto hold = weak.lock();
        if (!hold) continue;
        if (const auto text = hold->close(); text && hold->say) hold->say("fault-timing", *text);
    }
}
