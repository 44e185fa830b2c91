#pragma once
// The show section's widgets: the start row, the apply-state chip, the
// beacon row with its interface popup, the backups row, the two DMX timeout
// rows and the debounce row. They show what ShowSectionUI holds. The beacon
// popup has its own action (onBeaconInterfaceChosen), every other control
// sends onChange.
#include "ui/settings/ShowSectionUI.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class PlateCheck;
class PlateField;
class QComboBox;

class ShowSectionView : public QWidget {
public:
    explicit ShowSectionView(QWidget* parent = nullptr);

    void fill(const Settings& s);  // sends nothing
    void fillBeaconInterfaces(const Settings& s);
    void showBeaconInterfaces(const RowPopup& popup, const std::vector<std::string>& values);  // sends nothing
    // The FAULT text of a refused beacon port, whose field then shows the
    // port in force.
    std::optional<std::string> read(Settings& s);
    std::function<void()> onChange;
    std::function<void()> onBeaconInterfaceChosen;

    ShowSectionUI& ui() { return ui_; }
    QComboBox* startPopup() const { return start_; }
    PlateCheck* applyStateCheck() const { return applyState_; }
    PlateCheck* beaconCheck() const { return beacon_; }
    PlateField* beaconPortField() const { return beaconPort_; }
    QComboBox* beaconInterfacesPopup() const { return beaconInterfaces_; }
    PlateCheck* backupCheck() const { return backups_; }
    PlateField* backupKeepField() const { return backupKeep_; }
    PlateField* dmxLossField() const { return loss_; }
    PlateField* dmxSilentField() const { return silent_; }
    PlateField* debounceField() const { return debounce_; }
    std::vector<PlateCheck*> chips() const { return {applyState_, beacon_, backups_}; }

private:
    void takeFromWidgets();
    // The beacon's interface pop-up as wide as its longest title.
    void fitBeaconInterfaces();
    void refresh();

    ShowSectionUI ui_;
    QComboBox *start_ = nullptr, *beaconInterfaces_ = nullptr;
    PlateCheck *applyState_ = nullptr, *beacon_ = nullptr, *backups_ = nullptr;
    PlateField *beaconPort_ = nullptr, *backupKeep_ = nullptr, *loss_ = nullptr, *silent_ = nullptr,
               *debounce_ = nullptr;
};
