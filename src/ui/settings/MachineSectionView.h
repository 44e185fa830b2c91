#pragma once
// The this-machine section's widgets: [login chip, "Login Items…"], the
// login status line, [on launch, launch-mode popup]. They show what
// MachineSectionUI holds.
#include "ui/settings/MachineSectionUI.h"

#include <QWidget>

#include <functional>

class ElidingLabel;
class PlateButton;
class PlateCheck;
class QComboBox;

class MachineSectionView : public QWidget {
public:
    explicit MachineSectionView(QWidget* parent = nullptr);

    void fill(const MachineConfig& machine, const std::string& loginStatus);  // sends nothing
    MachineSectionUI::Launch read();
    // The status line (plain text), also its tool tip.
    void showStatus(const std::string& text);
    std::function<void()> onChange;
    std::function<void()> onOpenLoginItems;

    MachineSectionUI& ui() { return ui_; }
    PlateCheck* loginCheck() const { return login_; }
    PlateButton* loginItemsButton() const { return loginItems_; }
    ElidingLabel* loginStatusLabel() const { return status_; }
    QComboBox* launchModePopup() const { return launchMode_; }

private:
    void takeFromWidgets();
    void refresh();

    MachineSectionUI ui_;
    PlateCheck* login_ = nullptr;
    PlateButton* loginItems_ = nullptr;
    ElidingLabel* status_ = nullptr;
    QComboBox* launchMode_ = nullptr;
};
