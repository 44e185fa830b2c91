#pragma once
// What an on/off chip and a text field of a settings section hold, as plain
// values: the sections' decisions work on these, their widgets show them.
#include "ui/editor/RowControls.h"

#include <optional>
#include <string>

struct SettingsChip {
    std::string caption, tooltip;
    bool on = false;
};

// A field whose setting has a default shows it when the setting is not set,
// and offers it as the suggested value that goes when the field is entered.
struct SettingsField : RowField {
    std::optional<std::string> suggested;
    int width = 0;  // points at text scale 1
};
