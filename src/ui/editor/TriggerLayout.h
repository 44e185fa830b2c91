#pragma once
// Which trigger controls the sheet shows for the chosen type, and their
// captions, placeholders and hint. Decided afresh from the controls after
// every change of the type, the condition, an alias pop-up or a level field.
#include "ui/editor/TriggerControls.h"

#include <string>
#include <string_view>

struct TriggerLayout {
    // The value row, left to right, as the sheet lays it out: BOX, INPUT,
    // MET WHEN (gpio), CONSOLE, CUE LIST, ALIAS, value 1, the dots "…",
    // value 2, DEVICE ID, CONDITION, LEVEL, HIGH, FIRES, the external-only
    // chip and its caption. Each flag says whether that column shows.
    bool gpioColumns = false;   // BOX, INPUT and MET WHEN together
    bool console = false;
    bool cueList = false;
    bool alias = false;
    bool value1 = true;
    bool dots = false;
    bool value2 = false;
    bool deviceID = false;
    bool condition = false;
    bool level = false;
    bool high = false;
    bool fires = false;
    bool external = false;      // the chip and its caption
    bool channelRow = false;    // the "Channel" row: channel pop-up, "from", MIDI port
    bool exitRow = false;       // the "When unmet" row with the exit list

    // Caps captions (the sheet draws them in its caps style).
    std::string valueCaption = "VALUE";    // the label at the left of the value row
    std::string actionsCaption = "ACTIONS";  // above the first list: "ACTIONS" or "WHEN MET"
    std::string value1Caption = "VALUE";   // "CUE NUMBER", "CUE FROM", "NOTE", "OUTPUT" …
    std::string value2Caption = "MATCH VALUE";
    std::string levelCaption = "LEVEL";    // "LEVEL" or "LOW", then asPercent of the level
    std::string highCaption = "HIGH";      // "HIGH", then asPercent of the high level
    // Captions that never change, for building the columns.
    static inline const std::string aliasCaption = "ALIAS", conditionCaption = "CONDITION",
                                    firesCaption = "FIRES", consoleCaption = "CONSOLE",
                                    cueListCaption = "CUE LIST", deviceIDCaption = "DEVICE ID",
                                    boxCaption = "BOX", inputCaption = "INPUT", metWhenCaption = "MET WHEN";

    std::string value1Placeholder = "value";
    std::string value2Placeholder = "match·any";
    std::string hint;  // the line under the trigger, empty for OSC, manual and none

    bool operator==(const TriggerLayout&) const = default;
};

TriggerLayout triggerLayout(const TriggerControls& controls);

// A level field's percentage for its caption: "  ·  50%" for 128 under
// "DMX level"; empty for any other type and for text that is not a whole
// number 0–255 (an optional sign, nothing else: " 5" and "12a" give none).
std::string asPercent(std::string_view type, std::string_view levelText);
