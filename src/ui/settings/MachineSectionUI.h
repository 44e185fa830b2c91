#pragma once
// The this-machine section's decisions: launch at login and where the
// program starts, kept in this machine's record and never in the show. The
// widgets (MachineSectionView) only show this state.
#include "model/MachineConfig.h"
#include "ui/settings/SettingsControls.h"

#include <string>

class MachineSectionUI {
public:
    static inline const std::string title = "this machine \u2014 not saved in the document";
    static inline const std::string loginItemsTitle = "Login Items\u2026";
    static inline const std::string loginItemsTip =
        "open this computer's startup applications (the desktop's autostart folder), where launch at login is "
        "listed";
    static inline const std::string launchCaption = "on launch";

    MachineSectionUI();

    SettingsChip login;
    std::string status;  // the login item's state, also the label's tool tip
    RowPopup launchMode;

    void fill(const MachineConfig& machine, const std::string& loginStatus);
    struct Launch {
        bool login = false, menuBar = false;
    };
    // What the controls ask for: "Stay in the menu bar" is item 1.
    Launch read() const { return {login.on, launchMode.selected == 1}; }
};
