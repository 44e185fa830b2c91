#pragma once
// The Recall part over the Monitor's rows and the cue engine, with a small
// stand-in for the rest of the application, and stand-in device clients
// whose read-back a test sets.
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/mainwindow/RecallPage.h"

#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/VideohubClient.h"
#include "platform/UserDefaults.h"
#include "ui/mainwindow/MonitorRows.h"
#include "ui/mainwindow/WindowStandIn.h"

#include <optional>
#include <string>
#include <vector>

class RecallApp : public virtual WindowStandIn, public virtual RecallPage {
public:
    // No alias pages in this app for the status pass to tint.
    void refreshAliasCategoryMarks() override {}
    void refreshGPIOViews() override {}
    void showDeviceSummary(const std::string&, const std::string&) override {}
    void refreshDeviceStateCells() override {}
    void reloadLinkSheet() override {}
    void presentLinkSheet() override {}
    void toggleCameraLink(int, bool) override {}
    void toggleCameraGroup(int, bool) override {}
    explicit RecallApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    ~RecallApp() override { endLifetime(); }

    std::vector<int> tabsShown;
    int pickBannerRefreshes = 0;
    int dialogsEnded = 0;

    void recallShowTab(int tab) override { tabsShown.push_back(tab); }
    void recallDialogEnded() override { ++dialogsEnded; }
    void refreshCuePickBanner() override {
        ++pickBannerRefreshes;
        RecallPage::refreshCuePickBanner();
    }
};

// Routers, decks, HELOs and boxes that report what the test sets.
struct FakeHub : VideohubClient {
    explicit FakeHub(std::string name) : VideohubClient(std::move(name), Inert{}) {}
    void set(State state, std::map<std::int64_t, std::int64_t> routing) {
        Snapshot s;
        s.state = state;
        s.routing = std::move(routing);
        publish(s);
    }
};
struct FakeDeck : HyperDeckClient {
    FakeDeck(std::string name, std::string host) : HyperDeckClient(std::move(name), std::move(host), Inert{}) {}
    Snapshot snap;
    Snapshot snapshot() const override { return snap; }
};
struct FakeHelo : HeloClient {
    using HeloClient::HeloClient;
    Snapshot snap;
    Snapshot snapshot() const override { return snap; }
};
struct FakeBox : ModbusClient {
    using ModbusClient::ModbusClient;
    Snapshot snap;
    Snapshot snapshot() const override { return snap; }
};
