#pragma once
// The cue table's part with the rest of the application answered by nothing:
// what the cue table's benchmarks measure is the table alone.
#include "platform/UserDefaults.h"
#include "ui/mainwindow/CueRows.h"
#include "ui/mainwindow/MonitorRows.h"
#include "ui/plate/Plate.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

class CueTableApp : public virtual MonitorRows, public virtual CueRows {
public:
    // The views the device status pass refreshes are not part of this app.
    void refreshRecallFaces() override {}
    void refreshAliasCategoryMarks() override {}
    void refreshGPIOViews() override {}
    void showDeviceSummary(const std::string&, const std::string&) override {}
    void refreshDeviceStateCells() override {}
    void reloadLinkSheet() override {}
    void presentLinkSheet() override {}
    void toggleCameraLink(int, bool) override {}
    void toggleCameraGroup(int, bool) override {}
    explicit CueTableApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    ~CueTableApp() override { endLifetime(); }
    void log(const std::string&) override {}
    void persist() override {}
    void refreshHeader() override {}
    void refreshRecall() override {}
    void refreshBanner() override {}
    std::optional<std::string> writeLink(const CameraLink&, int) override { return std::nullopt; }
    void applyCurrentDMXState(const std::string&, const std::optional<std::string>&) override {}
    void applyCurrentGPIOState(const std::string&, const std::optional<std::string>&) override {}
    bool cuesTabShowing() const override { return true; }
    void houseSheet(const std::string&, const std::string&, const std::optional<std::string>&,
                    const std::optional<std::string>&, std::function<void()>) override {}
    void showCuesTab() override {}
    void presentEditor(const CueEntry&, bool) override {}
    void applySettings() override {}
    void refreshSettingsUI() override {}
    std::set<std::string> knownAliasNames() const override { return {}; }
    RecallGridView* recallGridShown() override { return nullptr; }
    void showUniverseWindow() override {}
    bool finishRecallPick(int) override { return false; }
    void cancelRecallPickTapped() override {}
    void refreshCuePickBanner() override {}
};

// Runs the registered benchmarks on the offscreen platform, with the plate
// and `defaults` on a scratch preferences store that lives as long as they run.
inline int runCueTableBenchmarks(int argc, char** argv, platform::UserDefaults*& defaults) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir home;
    platform::UserDefaults store(home.filePath("defaults.json").toStdString());
    defaults = &store;
    Plate::useDefaults(store);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
