// The Settings tab: its view and the way to it.
#include "ui/settings/SettingsPage.h"

#include <QWidget>

SettingsPage::SettingsPage() = default;
SettingsPage::~SettingsPage() = default;

void SettingsPage::buildSettingsView() {
    // An empty Settings view; each build sets the view field anew.
    auto* view = new QWidget;
    view->setObjectName("settingsView");
    settingsView = view;
}

void SettingsPage::showSettings(const std::string&) {
    // The Settings tab has no sub-tabs yet; it is selected all the same,
    // once any field being typed in has given up its edit.
    settingsEndEditing();
    settingsShowTab(2);
}
