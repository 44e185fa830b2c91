/*
 * Turns one camera link into the content of one sheet cell, touching no widget. `cell` checks that
 * the row's link exists, then branches on the column id: the pop-ups list the show's DMX aliases
 * or the camera parameters and select the link's current one, and the other columns become the
 * manual, mid-value or editable kind. Nothing is kept between calls, so each answer follows the
 * settings passed in.
 */
#include "ui/settings/CameraLinkCellsUI.h"

#include "model/CameraParams.h"
#include "ui/settings/ColumnTips.h"
#include "ui/settings/SettingsFrame.h"

namespace {

using CameraLinkInk = DeviceCellsUI::Ink;

// The current value selected; a value no item stands for is kept as an item
// of its own, marked missing, so the pop-up never shows another choice.
void cameraLinkSelect(CameraLinkCellsUI::Popup& p, const std::string& current) {
    for (std::size_t i = 0; i < p.values.size(); ++i)
        if (p.values[i] == current) {
            p.selected = int(i);
            return;
        }
    // Only the title carries the suffix; the value stays as the link stores it. Both lists grow
    // together because one index serves both: with two aliases and the new item, an unknown slot
    // lands at index 3.
    p.titles.push_back(current + CameraLinkCellsUI::missing);
    p.values.push_back(current);
    p.selected = int(p.values.size()) - 1;
}

CameraLinkCellsUI::Popup cameraLinkSlotPopup(const Settings& s, const CameraLink& link) {
    CameraLinkCellsUI::Popup p;
    p.tooltip = CameraLinkCellsUI::slotTip;
    for (const auto& alias : s.dmxAliases) {
        p.titles.push_back(alias.name);
        p.values.push_back(alias.name);
    }
    p.titles.push_back(CameraLinkCellsUI::newSlotTitle);
    p.values.push_back(CameraLinkCellsUI::newSlotValue);
    cameraLinkSelect(p, link.slot);
    return p;
}

CameraLinkCellsUI::Popup cameraLinkParamPopup(const CameraLink& link) {
    CameraLinkCellsUI::Popup p;
    p.tooltip = CameraLinkCellsUI::paramTip;
    for (const auto& param : CameraParams::all()) {
        p.titles.push_back(param.label);
        p.values.push_back(param.id);
    }
    cameraLinkSelect(p, link.param);
    return p;
}

}  // namespace

namespace CameraLinkCellsUI {

std::optional<Cell> cell(const Settings& s, std::optional<std::size_t> link, int row, std::string_view column) {
    // DeviceTables::linkSheetCell dereferences the link and the list for the manual cell on the
    // strength of this check.
    if (!link || !s.cameraLinks || *link >= s.cameraLinks->size()) return std::nullopt;
    const CameraLink& l = (*s.cameraLinks)[*link];
    const CameraParam* param = l.parameter();
    Cell c;
    c.tag = row;
    if (column == "cl-slot" || column == "cl-param") {
        c.kind = CellKind::popup;
        c.identifier = std::string(column);
        c.popup = column == "cl-slot" ? cameraLinkSlotPopup(s, l) : cameraLinkParamPopup(l);
        c.tooltip = c.popup.tooltip;
        const int at = c.popup.selected;
        // The text is the selected title, suffix included, and linkSheetCell colours the pop-up by
        // that ending.
        if (at >= 0) c.text = c.popup.titles[std::size_t(at)];
        return c;
    }
    if (column == "cl-manual") {
        c.kind = CellKind::manual;
        return c;
    }
    if (column == "cl-mid") {
        c.kind = CellKind::midText;
        const auto mid = l.midValue();
        if (!param || !mid) {
            c.text = "\u2014";
            c.ink = CameraLinkInk::alarm;
            return c;
        }
        c.text = param->text(*mid);
        // A neutral point on or outside the range's ends: the fader's middle
        // is not the camera's own default.
        if ((param->neutral - l.effLo()) * (l.effHi() - param->neutral) <= 0) {
            // With ends 0 and 100, a neutral of 50 gives 50 * 50 and passes, while 0 gives 0 and
            // 120 gives 120 * -20, so both are marked. A reversed range, 100 to 0, still passes
            // 50, as -50 * -50 is positive.
            c.text += noCentre;
            c.ink = CameraLinkInk::context;
        } else {
            c.ink = CameraLinkInk::inkFaint;
        }
        return c;
    }
    c.kind = CellKind::editable;
    c.identifier = cellID;
    c.tooltip = ColumnTips::columnTip(column);
    if (column == "cl-channel") {
        c.text = std::to_string(l.channel);
    } else if (column == "cl-lost") {
        c.suggestedValue = holdText;
        c.text = l.onLost ? SettingsFrame::trimNumber(*l.onLost) : holdText;
    } else {
        // Any column not handled above is read as the upper end. An end the link does not set
        // shows the parameter's own limit, or nothing when the parameter is unknown.
        const bool low = column == "cl-lo";
        if (param) c.suggestedValue = SettingsFrame::trimNumber(low ? param->lo : param->hi);
        const auto& own = low ? l.lo : l.hi;
        c.text = own ? SettingsFrame::trimNumber(*own) : c.suggestedValue.value_or("");
    }
    return c;
}

}  // namespace CameraLinkCellsUI
