#pragma once
// The listen section's decisions: OSC input (the chip, the port, TCP and its
// framing) and MIDI input. fill() shows a show's settings; read() writes the
// controls back. The widgets (ListenSectionView) only show this state.
#include "model/Settings.h"
#include "ui/settings/SettingsControls.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

class ListenSectionUI {
public:
    static inline const std::string title = "listen";
    static inline const std::string midiNote =
        "every source, connected automatically \u00b7 which MSC device IDs and formats each alias hears is set on "
        "its MSC line below";
    // The framing words the popup's items store, in item order.
    static constexpr std::array<std::string_view, 4> framingWords{"auto", "slip", "lengthPrefixed", "unframed"};

    ListenSectionUI();

    SettingsChip oscIn, tcp, midiIn;
    SettingsField port;
    RowPopup framing;
    bool framingEnabled = true;

    void fill(const Settings& s);
    // The chips as set; the port only when it is a usable port; the framing
    // by its item, "auto" when none is selected. The port field then shows
    // the port in force. Other text keeps the port and returns the FAULT
    // text saying so; an emptied field keeps it and says nothing.
    std::optional<std::string> read(Settings& s);
};
