// The event lines of the device clients, brought to the main thread: each
// hops to the main queue once per call (MainHop.h) and does nothing when
// the application is gone by then; timing faults wait while the devices
// settle after launch. Each kind's other callbacks are made in its own
// file (kinds/).
#include "orchestration/DeviceOrchestration.h"

#include "net/SettlingHold.h"
#include "orchestration/MainHop.h"
#include "platform/Clock.h"

#include <algorithm>
#include <utility>

DeviceOrchestration::EventLine DeviceOrchestration::deviceEvent(const std::string& source, const std::string& proto,
                                                                const std::map<std::string, std::string>& kindMap) {
    auto hold = std::make_shared<SettlingHold>();
    std::erase_if(settlingHolds, [](const std::weak_ptr<SettlingHold>& h) { return h.expired(); });
    settlingHolds.push_back(hold);
    const std::weak_ptr<void> alive = lifetime();
    hold->say = [this, alive, source, proto, kindMap](const std::string& kind, const std::string& text) {
        if (alive.expired()) return;
        std::string word = proto;
        if (kind.rfind("fault", 0) == 0) {
            word = "FAULT";
        } else if (const auto it = kindMap.find(kind); it != kindMap.end()) {
            word = it->second;
        }
        addRow(source, word, text);
    };
    const MainHop hop{alive};
    return [this, hop, hold](const std::string& kind, const std::string& text) {
        hop([this, hold, kind, text] {
            // A later failure of an outage already on the Monitor: the
            // session log keeps it, the Monitor keeps its one row.
            if (kind == "fault-log") return log(text);
            const bool settling = SettlingHold::settling(launchedAt, platform::monoNow());
            for (const auto& line : hold->pass(kind, text, settling))
                if (hold->say) hold->say(line.kind, line.message);
        });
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
