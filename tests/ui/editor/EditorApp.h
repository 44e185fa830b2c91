#pragma once
// The cue editor's part over the cue table, with a small stand-in for the
// rest of the application and a main window holding the Cues tab, which
// the sheet opens on.
#include "ui/editor/CueEditor.h"

#include "platform/UserDefaults.h"
#include "ui/mainwindow/WindowStandIn.h"

#include <QMainWindow>

#include <memory>

class EditorApp : public virtual WindowStandIn, public virtual CueEditor {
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
    explicit EditorApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    ~EditorApp() override {
        endLifetime();
        window.reset();
    }

    int sheetsEnded = 0;
    void presentEditor(const CueEntry& entry, bool isNew) override { CueEditor::presentEditor(entry, isNew); }
    void editorSheetEnded() override { ++sheetsEnded; }
    bool finishRecallPick(int) override { return false; }
    void cancelRecallPickTapped() override {}
    void refreshCuePickBanner() override {}
    void refreshRecall() override {}

    // The main window with the Cues tab, shown.
    std::unique_ptr<QMainWindow> window;
    void showWindow() {
        window = std::make_unique<QMainWindow>();
        buildCuesView();
        window->setCentralWidget(cuesView);
        window->resize(1200, 760);
        window->show();
        reloadCues();
    }
};
