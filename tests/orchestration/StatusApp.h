#pragma once
// The device clients' part on its own, with a small stand-in for the rest of
// the application: each view the status pass refreshes is recorded in the
// order it is asked for, with the summary and tooltip it was given. Also:
// test doubles of the clients that start nothing, whose snapshots the test
// sets.
#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "orchestration/DeviceOrchestration.h"
#include "platform/UserDefaults.h"
#include "support/StandInServices.h"
#include "support/TestSupport.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace statustest {

class StatusApp : public virtual DeviceOrchestration, public virtual StandInServices {
public:
    explicit StatusApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    ~StatusApp() override { endLifetime(); }

    // What the pass asked of the views, in order.
    std::vector<std::string> asked;
    std::string summary = "(never shown)", tooltip;

    void refreshRecallFaces() override { asked.push_back("faces"); }
    void refreshAliasCategoryMarks() override { asked.push_back("marks"); }
    void showDeviceSummary(const std::string& text, const std::string& tip) override {
        asked.push_back("summary");
        summary = text;
        tooltip = tip;
    }
    void refreshDeviceStateCells() override { asked.push_back("cells"); }
    void reloadLinkSheet() override {}
    // Not the status pass's: the reconciles' and the cameras' views.
    void reloadCues() override {}
    void refreshGPIOViews() override {}
    void refreshHeader() override {
        StandInServices::refreshHeader();
        asked.push_back("header");
    }

    void addRow(const std::string&, const std::string&, const std::string&, const std::string& = {},
                const std::optional<Trigger>& = std::nullopt) override {}
    void refreshRecall() override {}
    void markFired(const Uuid&, std::int64_t) override {}
    void showLastMessage(const std::string&, const std::string&, const std::string&) override {}
};

// A hub whose published state the test sets.
struct StatusHub : VideohubClient {
    explicit StatusHub(std::string name, VideohubClient::Snapshot s = {}) : VideohubClient(std::move(name), Inert{}) {
        publish(std::move(s));
    }
};

// A deck, a HELO and a GPIO box whose snapshot the test sets.
template <class Client>
struct StatusSnapshotOf : Client {
    using Snapshot = typename Client::Snapshot;
    template <class... Args>
    explicit StatusSnapshotOf(Snapshot s, Args&&... args) : Client(std::forward<Args>(args)...), snap(std::move(s)) {}
    Snapshot snapshot() const override {
        std::lock_guard l(m);
        return snap;
    }
    void set(Snapshot s) {
        std::lock_guard l(m);
        snap = std::move(s);
    }
    mutable std::mutex m;
    Snapshot snap;
};

struct StatusDeck : StatusSnapshotOf<HyperDeckClient> {
    StatusDeck(std::string name, Snapshot s)
        : StatusSnapshotOf(std::move(s), std::move(name), testsupport::requireLocal("127.0.0.5"), Inert{}) {}
};
struct StatusHelo : StatusSnapshotOf<HeloClient> {
    StatusHelo(std::string name, Snapshot s)
        : StatusSnapshotOf(std::move(s), std::move(name), testsupport::requireLocal("127.0.0.6")) {}
};
struct StatusBox : StatusSnapshotOf<ModbusClient> {
    StatusBox(std::string name, Snapshot s)
        : StatusSnapshotOf(std::move(s), std::move(name), testsupport::requireLocal("127.0.0.7")) {}
};

// Clients that never connect: each stays in its first state.
struct StatusPTZ : PTZClient {
    explicit StatusPTZ(std::string name)
        : PTZClient(std::move(name), testsupport::requireLocal("127.0.0.8"), Inert{}) {}
};
struct StatusGalaxy : GalaxyClient {
    explicit StatusGalaxy(std::string name)
        : GalaxyClient(GalaxyDevice{.name = std::move(name), .host = testsupport::requireLocal("127.0.0.9")}, Inert{}) {
    }
};
struct StatusEos : EosClient {
    explicit StatusEos(std::string name)
        : EosClient(std::move(name), testsupport::requireLocal("127.0.0.10"), Inert{}) {}
};

struct StatusRig {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    std::unique_ptr<StatusApp> app = std::make_unique<StatusApp>(defaults);
};

}  // namespace statustest
