/*
 * Sets the texts of the launch controls and fills them from this machine's record, where an unset
 * value counts as off or as showing the window.
 */
#include "ui/settings/MachineSectionUI.h"

MachineSectionUI::MachineSectionUI() {
    login = {"launch Parlane at login",
             "start Parlane when this user logs in. The desktop may list it under its startup applications; the "
             "line below says whether it is registered"};
    launchMode.items = {"Show the window", "Stay in the menu bar"};
    launchMode.selected = 0;
    launchMode.shown = true;
    launchMode.tooltip =
        "where Parlane starts. In the menu bar it still listens and translates; click the menu-bar item or the "
        "tray item for the window";
}

void MachineSectionUI::fill(const MachineConfig& machine, const std::string& loginStatus) {
    login.on = machine.launchAtLogin.value_or(false);
    // The status text comes from the caller and is not compared with the chip's value from the
    // record.
    status = loginStatus;
    launchMode.selected = machine.startInMenuBar.value_or(false) ? 1 : 0;
}
