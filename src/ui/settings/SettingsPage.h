#pragma once
// The Settings tab's part of the application object: the tab itself
// (`settingsView`, built anew at every window build), the way to it
// (`showSettings`, `gotoNetworkSettings`), the apply cycle that carries the
// settings into the running parts (`applySettings`) and back into the
// controls (`refreshSettingsUI`), the login controls and the remote OSC
// status line. It builds on the cue table's rows and on OSC and MIDI input,
// which it configures. It reaches the window (its focus, a rebuild, the tab
// switch, its size on the screen) and the login item through hooks the
// shell answers. Main thread.
// The cue engine first: Qt's keywords must not meet its headers.
#include "engine/MIDIInput.h"
#include "engine/OSCInput.h"
#include "ui/mainwindow/CueRows.h"

#include <QPointer>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

class SettingsPage : public virtual CueRows, public virtual OSCInput, public virtual MIDIInput {
public:
    SettingsPage();
    ~SettingsPage() override;

    // ---- The tab (SettingsView.cpp), made at every window build.
    QPointer<QWidget> settingsView;
    void buildSettingsView();
    // Brings the Settings tab forward; the sub-tab is named.
    void showSettings(const std::string& sub);
    void gotoNetworkSettings() { showSettings("network"); }

    // ---- The apply cycle (SettingsApply.cpp)
    // The settings into the running parts: the send gate, host names, OSC
    // input, DMX.
    void applySettings() override;
    // The model into every control; nothing before the tab is built.
    void refreshSettingsUI() override;

    // ---- This machine's launch controls, made by the tab; the shell's
    // login item writes its state into the status label.
    QPointer<QCheckBox> loginCheck;
    QPointer<QLabel> loginStatusLabel;
    QPointer<QComboBox> launchModePopup;

    // ---- The remote OSC status line, shown as plain text.
    QPointer<QLabel> remoteOSCStatusLabel;
    void showRemoteOSCStatus() override;

    // ---- What the window answers.
    // Ends any editing in the window: the focused field gives up its focus.
    virtual void settingsEndEditing() = 0;
    // Builds the window anew (its controls are made again and refilled).
    virtual void rebuildUI() = 0;
    // Shows the main window's tab (0 Monitor, 1 Cues, 2 Settings, 3 Recall).
    virtual void settingsShowTab(int tab) = 0;
    // Keeps the window on its screen after its content changed size.
    virtual void clampWindowToScreen() = 0;
    // Writes (or removes) the desktop's autostart entry of this program.
    virtual void syncLoginItem(bool remove) = 0;
};
