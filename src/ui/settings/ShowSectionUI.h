#pragma once
// The show section's decisions: the start state, the current DMX state on
// Enable, the health beacon, backups, the DMX timeouts and the debounce.
// fill() shows a show's settings, each default filled in when not set;
// read() writes the controls back. The widgets (ShowSectionView) only show
// this state.
#include "model/Settings.h"
#include "ui/settings/SettingsControls.h"

#include <optional>
#include <string>
#include <vector>

class ShowSectionUI {
public:
    static inline const std::string title = "show";
    static inline const std::string startCaption = "on open";
    static inline const std::string beaconViaCaption = "sent via";
    static inline const std::string allInterfaces = "all interfaces";
    static inline const std::string lossCaption = "camera links: seconds of silence before the DMX counts as lost";
    static inline const std::string silentCaption = "alert when a universe the show needs is silent for";
    static inline const std::string debounceCaption = "debounce: ignore the same message again within";
    static inline const std::string debounceUnit = "ms";
    static inline const std::string debounceTip =
        "if the same message arrives again within this many milliseconds \u2014 main and backup QLab answering one "
        "GO \u2014 the second is ignored, and the Monitor says so.\n0 fires on every copy.";

    ShowSectionUI();

    RowPopup start;
    SettingsChip applyState, beacon, backups;
    SettingsField beaconPort, backupKeep, loss, silent, debounce;
    // The interfaces the beacon goes out on; each item stands for the text
    // in beaconValues at its index ("" for every active interface).
    RowPopup beaconInterfaces;
    std::vector<std::string> beaconValues;

    void fill(const Settings& s);
    // Lists "all interfaces" and the stored choice, and selects it.
    void fillBeaconInterfaces(const Settings& s);
    // The beacon popup's items as the network page lists them, with what
    // each stands for.
    void setBeaconInterfaces(const RowPopup& popup, const std::vector<std::string>& values);
    // Everything but the beacon's interfaces, which the popup stores itself.
    // Text that does not read makes its setting not set; nothing is said.
    // But a beacon port typed that is no port keeps the port in force, which
    // its field shows again, and returns the FAULT text saying so. The
    // debounce, clamped to 0-10000 ms, shows the debounce in force.
    std::optional<std::string> read(Settings& s);
    // The stored text the beacon popup's item at index stands for; nothing
    // for every active interface.
    std::optional<std::string> beaconChoice(int index) const;
};
