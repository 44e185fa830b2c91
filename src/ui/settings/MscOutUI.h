#pragma once
// The MSC out section's decisions: the show's device ID and command format
// for MIDI aliases that name none. The widgets (MscOutView) show this state.
#include "model/Settings.h"
#include "ui/settings/SettingsControls.h"

#include <optional>
#include <string>

class MscOutUI {
public:
    static inline const std::string title =
        "msc out \u2014 the show's device ID and format, for MIDI aliases that name none";
    static inline const std::string deviceCaption = "msc out \u2014 device id";
    static inline const std::string formatCaption = "command format";
    static inline const std::string applyTip = "apply the MSC out device ID and format";
    static inline const std::string midiOutLine =
        "MIDI out: virtual source \"Parlane Out\" \u00b7 MSC cue fields NUL-terminated";

    MscOutUI();

    SettingsField device, format;

    void fill(const Settings& s);
    // The device ID: trimmed digits 0-127, empty for not set; anything else
    // keeps the stored ID, shows it again and returns the FAULT text. The
    // format: a whole number clamped to 1-127, anything else not set; its
    // field then shows the format in force.
    std::optional<std::string> read(Settings& s);
};
