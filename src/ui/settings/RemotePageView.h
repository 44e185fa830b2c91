#pragma once
// The remote page's content: the two MIDI/MSC rows, the OSC line with its
// Apply button, the OSC status line, the DMX line and the note. It shows
// what RemotePageUI holds; the owner fills it from the show (fill), reads it
// back on onChange (read), and keeps Apply's state (refreshApplyState, also
// on onAddressTyped while an address is typed).
#include "ui/settings/RemotePageUI.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class PlateButton;
class PlateField;
class RemoteRowView;

class RemotePageView : public QWidget {
    Q_OBJECT
public:
    explicit RemotePageView(QWidget* parent = nullptr);

    // Every control shows the show's remote settings. Sends nothing.
    void fill(const Settings& s);
    // Writes the controls into s; the FAULT messages of refused text, each
    // for a row of its own (the refused line shows the kept value again).
    std::vector<std::string> read(Settings& s);
    void refreshApplyState(const Settings& s);
    // The OSC status line's text, also its tool tip; plain text.
    void showOSCStatus(const std::string& text);

    // The operator changed a control or pressed Apply.
    std::function<void()> onChange;
    // An OSC address field was typed in.
    std::function<void()> onAddressTyped;
    // "change in LISTEN" was pressed.
    std::function<void()> onJumpToOSCInPort;

    RemotePageUI& ui() { return ui_; }
    RemoteRowView* enableRow() const { return enableRow_; }
    RemoteRowView* disableRow() const { return disableRow_; }
    PlateField* enableOSCField() const { return enableOSC_; }
    PlateField* disableOSCField() const { return disableOSC_; }
    PlateButton* applyButton() const { return apply_; }
    QLabel* statusLabel() const { return status_; }
    PlateButton* listenButton() const { return listen_; }
    QComboBox* dmxNetPopup() const { return dmxNet_; }
    PlateField* dmxUniField() const { return dmxUni_; }
    PlateField* dmxChField() const { return dmxCh_; }

private:
    void takeFromWidgets();
    void refresh();
    void changed();

    RemotePageUI ui_;
    RemoteRowView *enableRow_ = nullptr, *disableRow_ = nullptr;
    PlateField *enableOSC_ = nullptr, *disableOSC_ = nullptr, *dmxUni_ = nullptr, *dmxCh_ = nullptr;
    PlateButton *apply_ = nullptr, *listen_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* dmxNet_ = nullptr;
};
