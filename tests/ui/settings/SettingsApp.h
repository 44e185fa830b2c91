#pragma once
// The Settings tab's part over the cue table's rows, with a small stand-in
// for the rest of the application: the window's answers are recorded (the
// tab shown, edits ended, rebuilds, clamps, login item syncs), and so are
// the shell's (each reconcile and device status refresh, by name, with
// `onHook` told of each as it happens); the show's file is the test's.
#include "ui/settings/DeviceTables.h"

#include "platform/UserDefaults.h"
#include "ui/mainwindow/WindowStandIn.h"

#include <QApplication>
#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SettingsApp : public virtual WindowStandIn, public virtual DeviceTables {
public:
    // No Recall tab in this app for the status pass to refresh.
    void refreshRecallFaces() override {}
    void refreshGPIOViews() override {}
    explicit SettingsApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    ~SettingsApp() override { endLifetime(); }

    void applySettings() override { SettingsPage::applySettings(); }
    void refreshSettingsUI() override { SettingsPage::refreshSettingsUI(); }
    bool finishRecallPick(int) override { return false; }
    void cancelRecallPickTapped() override {}
    void refreshCuePickBanner() override {}
    void refreshRecall() override {}
    // The Settings part's own answer, over the stand-in's shorter one.
    std::set<std::string> knownAliasNames() const override { return SettingsPage::knownAliasNames(); }
    int linkSheetReloads = 0;
    void reloadLinkSheet() override {
        ++linkSheetReloads;
        DeviceTables::reloadLinkSheet();
    }
    // Each close of the link sheet, as the window is told of it.
    int linkSheetEnds = 0;
    void linkSheetEnded() override { ++linkSheetEnds; }
    int gpioViewsAsked = 0;
    void showGPIOView() override { ++gpioViewsAsked; }
    std::vector<std::pair<std::string, std::string>> gpioRenames;
    void gpioBoxRenamed(const std::string& from, const std::string& to) override { gpioRenames.emplace_back(from, to); }

    std::vector<int> tabsShown;
    int editsEnded = 0, rebuilds = 0, clamps = 0;
    std::vector<bool> loginSyncs;           // each sync's `remove`
    std::vector<int> persistedAtLoginSync;  // documents saved before each sync
    void settingsEndEditing() override { ++editsEnded; }
    std::function<void()> onRebuild;  // what a rebuild does besides being counted
    void rebuildUI() override {
        ++rebuilds;
        if (onRebuild) onRebuild();
    }
    void settingsShowTab(int tab) override { tabsShown.push_back(tab); }
    bool settingsOnScreen = true;  // the Settings tab is the window's selected tab
    bool settingsTabShown() const override { return settingsOnScreen; }
    void clampWindowToScreen() override { ++clamps; }
    void syncLoginItem(bool remove) override {
        loginSyncs.push_back(remove);
        persistedAtLoginSync.push_back(persisted);
    }
    std::string loginStatus = "· off";
    int loginItemsOpened = 0;
    std::string loginItemStatusText() override { return loginStatus; }
    void openLoginItemsSettings() override { ++loginItemsOpened; }

    std::optional<std::filesystem::path> file;
    std::optional<std::filesystem::path> showFile() const override { return file; }
    std::vector<std::string> hooksCalled;
    std::function<void(const std::string&)> onHook;
    void reconcileVideohubs() override { hook("reconcileVideohubs"); }
    void reconcileHyperDecks() override { hook("reconcileHyperDecks"); }
    void reconcileGalaxies() override { hook("reconcileGalaxies"); }
    void reconcilePTZ() override { hook("reconcilePTZ"); }
    void reconcileHELO() override { hook("reconcileHELO"); }
    void reconcileEos() override { hook("reconcileEos"); }
    void reconcileGPIO() override { hook("reconcileGPIO"); }
    void reconcileCameras() override { hook("reconcileCameras"); }
    void refreshDeviceStatus() override { hook("refreshDeviceStatus"); }
    int wireLabelRefreshes = 0;
    bool stubWireLabel = true;  // false: the page's own line
    void refreshBeaconWireLabel() override {
        ++wireLabelRefreshes;
        if (!stubWireLabel) SettingsPage::refreshBeaconWireLabel();
    }
    // A sheet up on the window, as the test says; a field being typed in,
    // as Qt's focus says.
    bool sheetUp = false;
    bool settingsWindowBusy() const override {
        if (sheetUp) return true;
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return line && !line->isReadOnly();
    }
    // Each end of the HELO password dialog, as the window is told of it.
    int heloDialogEnds = 0;
    void heloPasswordDialogEnded() override { ++heloDialogEnds; }
    int virtualDrops = 0, browsingRestarts = 0;
    void dropVirtuallyRoutedClients() override { ++virtualDrops; }
    void restartDeviceBrowsing() override { ++browsingRestarts; }

private:
    void hook(const std::string& name) {
        hooksCalled.push_back(name);
        if (onHook) onHook(name);
    }
};
