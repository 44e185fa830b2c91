#pragma once
// The Monitor's row store and the cue table's rows, with the cue engine below
// them (whose folded rows the Monitor shows), and a small stand-in for the
// rest of the application: the window's answers, recall-page refreshes
// counted, and no recall pick ever pending.
#include "engine/CueEngine.h"
#include "platform/UserDefaults.h"
#include "ui/mainwindow/CueRows.h"
#include "ui/mainwindow/MonitorRows.h"
#include "ui/mainwindow/WindowStandIn.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class MonitorApp : public virtual WindowStandIn {
public:
    // The views the device status pass refreshes are not part of this app.
    void refreshRecallFaces() override {}
    void refreshAliasCategoryMarks() override {}
    void refreshGPIOViews() override {}
    void showDeviceSummary(const std::string&, const std::string&) override {}
    void refreshDeviceStateCells() override {}
    void reloadLinkSheet() override {}
    // The Settings part's answers to the cue table's camera rows, recorded:
    // each sheet asked for, with the camera it names, and each switch.
    std::vector<std::optional<std::string>> linkSheetsAsked;
    std::vector<std::pair<int, bool>> linkSwitches, cameraSwitches;
    void presentLinkSheet() override { linkSheetsAsked.push_back(linkSheetCamera); }
    void toggleCameraLink(int link, bool on) override { linkSwitches.emplace_back(link, on); }
    void toggleCameraGroup(int row, bool on) override { cameraSwitches.emplace_back(row, on); }
    explicit MonitorApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    ~MonitorApp() override { endLifetime(); }

    int recallRefreshes = 0;
    void refreshRecall() override { ++recallRefreshes; }

    // Without the Recall page no pick is pending.
    bool finishRecallPick(int) override { return false; }
    void cancelRecallPickTapped() override {}
    void refreshCuePickBanner() override {}
};
