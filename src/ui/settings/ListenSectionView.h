#pragma once
// The listen section's widgets: [OSC chip, port, TCP chip, framing] and
// [MIDI chip, note]. They show what ListenSectionUI holds; the owner fills
// them (fill), reads them back on onChange (read) and refreshes the framing
// popup's state only by fill.
#include "ui/settings/ListenSectionUI.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class PlateCheck;
class PlateField;
class QComboBox;

class ListenSectionView : public QWidget {
public:
    explicit ListenSectionView(QWidget* parent = nullptr);

    void fill(const Settings& s);  // sends nothing
    // Reads the controls into s and shows the port in force; the FAULT
    // text of a refused port.
    std::optional<std::string> read(Settings& s);
    // A chip was switched, the port field's edit ended or a framing chosen.
    std::function<void()> onChange;

    ListenSectionUI& ui() { return ui_; }
    PlateCheck* oscInCheck() const { return oscIn_; }
    PlateField* oscInPortField() const { return port_; }
    PlateCheck* oscInTCPCheck() const { return tcp_; }
    QComboBox* oscInFramingPopup() const { return framing_; }
    PlateCheck* midiInCheck() const { return midiIn_; }
    std::vector<PlateCheck*> chips() const { return {oscIn_, tcp_, midiIn_}; }

private:
    void takeFromWidgets();
    void refresh();

    ListenSectionUI ui_;
    PlateCheck *oscIn_ = nullptr, *tcp_ = nullptr, *midiIn_ = nullptr;
    PlateField* port_ = nullptr;
    QComboBox* framing_ = nullptr;
};
