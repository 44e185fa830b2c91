#pragma once
// The cue engine's parts on their own, with a small stand-in for the rest of
// the application: rows, flash marks and log lines are kept in lists, and
// the other calls are counted.
#include "engine/MIDIInput.h"
#include "engine/OSCInput.h"
#include "model/Trigger.h"
#include "model/Uuid.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "support/StandInServices.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One row as the Monitor would have it.
struct EngineRow {
    std::string source;
    std::string proto;
    std::string message;
    std::string triggered;
    std::optional<Trigger> suggestedTrigger;
};

class EngineApp : public virtual OSCInput, public virtual MIDIInput, public virtual StandInServices {
public:
    explicit EngineApp(platform::UserDefaults& defaults) : AppServices(defaults) {
        // No DMX a test sets leaves this machine: no sACN at all, and no
        // ArtPoll on the default route (Art-Net goes only to nodes that
        // subscribed, and none does).
        dmxTx.configure({}, 100, {""}, {""}, false, false, false, std::nullopt);
    }
    ~EngineApp() override { endLifetime(); }

    std::vector<EngineRow> rows;
    long long msgCount = 0;
    std::map<Uuid, platform::MonoTime> firedAt;
    std::map<Uuid, std::pair<platform::MonoTime, double>> sweep;
    std::map<std::string, std::string> lastFields;  // field → label
    int recallRefreshes = 0;
    int remoteOSCStatusShown = 0;
    std::vector<std::string> dmxStateApplied;
    std::vector<std::string> gpioStateApplied;

    void addRow(const std::string& source, const std::string& proto, const std::string& message,
                const std::string& triggered = {}, const std::optional<Trigger>& suggested = std::nullopt) override {
        rows.push_back({source, proto, message, triggered, suggested});
        ++msgCount;
    }
    void refreshRecall() override { ++recallRefreshes; }
    // No camera link is written below the device part.
    std::optional<std::string> writeLink(const CameraLink&, int) override { return std::nullopt; }
    void markFired(const Uuid& id, std::int64_t sweepMs) override {
        const auto now = platform::monoNow();
        if (sweepMs < 1) firedAt[id] = now;
        else sweep[id] = {now, static_cast<double>(sweepMs) / 1000.0};
    }
    void showLastMessage(const std::string& field, const std::string& beaconText, const std::string& label) override {
        beacon.update(std::nullopt, beaconText, std::nullopt, std::nullopt, static_cast<std::int64_t>(msgCount));
        if (!field.empty()) lastFields[field] = label;
    }
    void applyCurrentDMXState(const std::string& reason, const std::optional<std::string>&) override {
        dmxStateApplied.push_back(reason);
    }
    void applyCurrentGPIOState(const std::string& reason, const std::optional<std::string>&) override {
        gpioStateApplied.push_back(reason);
    }
    void showRemoteOSCStatus() override { ++remoteOSCStatusShown; }
};
