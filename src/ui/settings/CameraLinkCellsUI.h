#pragma once
// What each cell of the camera-link sheet shows for its row's link, as
// plain decisions: the DMX alias and camera setting pop-ups with their
// items, the values they stand for and the one selected; the mid value with
// its warning when the range has no centre; and the text fields with the
// values they suggest. The sheet's widgets only show these.
#include "model/Settings.h"
#include "ui/editor/TriggerControls.h"
#include "ui/settings/DeviceCellsUI.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CameraLinkCellsUI {

// The item after the DMX aliases that makes a new one: it stands for the
// value every "new" item of the program's pop-ups has, which no alias name
// can be.
inline const std::string newSlotTitle = "\uff0b New\u2026";
inline const std::string& newSlotValue = newPickItem;
inline const std::string missing = "  (missing)";
inline const std::string noCentre = "  (no centre)";
inline const std::string slotTip = "the DMX alias \u2014 the universe \u2014 this link reads its channel from";
inline const std::string paramTip = "the camera setting this channel drives";
inline const std::string holdText = "hold";
// The editable cells' identifier.
inline const std::string cellID = "clcell";

struct Popup {
    std::vector<std::string> titles;
    std::vector<std::string> values;  // what each item stands for
    int selected = -1;
    std::string tooltip;
};

enum class CellKind { popup, manual, midText, editable };

struct Cell {
    CellKind kind = CellKind::editable;
    std::string identifier;  // the pop-up's column, or the editable cells' identifier
    std::string text;
    DeviceCellsUI::Ink ink = DeviceCellsUI::Ink::ink;
    std::optional<std::string> suggestedValue;
    std::string tooltip;
    Popup popup;
    int tag = 0;  // the sheet row
};

// The cell of a sheet row and column for the link that row shows (an index
// into the show's camera links); none for a row without a link.
std::optional<Cell> cell(const Settings& s, std::optional<std::size_t> link, int row, std::string_view column);

}  // namespace CameraLinkCellsUI
