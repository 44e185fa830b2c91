// The listen, MSC out, show and this-machine sections on the tab: made at
// every build, each control's action an edit of the settings, and the
// beacon popup's own choice.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/ElidingLabel.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/ListenSectionView.h"
#include "ui/settings/MachineSectionView.h"
#include "ui/settings/MscOutView.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/ShowSectionView.h"

#include <QComboBox>

std::pair<PlateCheck*, QWidget*> SettingsPage::houseToggle(const std::string& caption, const std::string& tip) {
    const auto toggle = SettingsLayout::houseToggle(caption, tip);
    QObject::connect(toggle.chip, &QAbstractButton::clicked, toggle.chip, [this, alive = lifetime()] {
        if (!alive.expired()) settingsChanged();
    });
    houseToggles.emplace_back(toggle.chip);
    return {toggle.chip, toggle.row};
}

void SettingsPage::wireSettingsField(PlateField* field) {
    if (!field) return;
    QObject::connect(field, &QLineEdit::editingFinished, field, [this, alive = lifetime()] {
        if (!alive.expired()) settingsChanged();
    });
}

void SettingsPage::buildSettingsSections() {
    const auto edit = [this, alive = lifetime()] {
        if (!alive.expired()) settingsChanged();
    };
    auto* listen = new ListenSectionView;
    listen->onChange = edit;
    listenSection = listen;
    oscInPortField = listen->oscInPortField();

    auto* msc = new MscOutView;
    msc->onChange = edit;
    mscOutSection = msc;

    auto* show = new ShowSectionView;
    show->onChange = edit;
    show->onBeaconInterfaceChosen = [this, alive = lifetime()] {
        if (!alive.expired()) beaconInterfaceChanged();
    };
    showSection = show;

    auto* here = new MachineSectionView;
    here->onChange = edit;
    here->onOpenLoginItems = [this, alive = lifetime()] {
        if (!alive.expired()) openLoginItemsSettings();
    };
    machineSection = here;
    loginCheck = here->loginCheck();
    loginStatusLabel = here->loginStatusLabel();
    launchModePopup = here->launchModePopup();

    for (auto* chip : listen->chips()) houseToggles.emplace_back(chip);
    for (auto* chip : show->chips()) houseToggles.emplace_back(chip);
    houseToggles.emplace_back(here->loginCheck());
}
