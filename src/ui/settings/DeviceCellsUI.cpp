/*
 * Decides what a device table's cell shows from the settings, the row and a picture of the live
 * clients, without touching a widget. cell() copies the row's definition into a DeviceRow that is
 * the same for all kinds, lets columnOf turn the column identifier into a role, and fills a Cell
 * by that role. State text and chips come from their own helpers. Nothing is kept between calls or
 * written back to the settings, so a caller asks again after either side changes.
 */
#include "ui/settings/DeviceCellsUI.h"

#include "ui/settings/ColumnTips.h"
#include "ui/settings/DeviceSwitchesUI.h"

#include <algorithm>
#include <type_traits>

namespace {

template <class Def>
DeviceCellsUI::DeviceRow deviceCellsRowOf(const Def& d) {
    DeviceCellsUI::DeviceRow out;
    out.name = d.name;
    out.host = d.host;
    out.suspended = d.suspended;
    // Not every definition type has these two fields. The test is made at compile time, and a type
    // without one leaves the optional empty.
    if constexpr (requires { d.mac; }) out.mac = d.mac;
    if constexpr (requires { d.followMAC; }) out.followMAC = d.followMAC;
    return out;
}

template <class Def>
std::optional<DeviceCellsUI::DeviceRow> deviceCellsRowIn(const std::optional<std::vector<Def>>& list, int row) {
    // The order matters: the list must exist before its size is read, and a negative row is
    // refused before the cast to an unsigned type.
    if (!list || row < 0 || std::size_t(row) >= list->size()) return std::nullopt;
    return deviceCellsRowOf((*list)[std::size_t(row)]);
}

// A kind's columns are told by their whole identifier, or (the first
// tables') by their ending alone but for the name and the MAC.
bool deviceCellsIs(const DeviceKindUI& ui, std::string_view column, std::string_view field) {
    // For the field "host" the suffix is "-host". A kind matched by ending accepts any identifier
    // that ends so, whatever stands before it; for "name" and "mac" the kind's own prefix must
    // come first.
    const std::string suffix = "-" + std::string(field);
    if (ui.columnsByEnding && field != "name" && field != "mac") return column.ends_with(suffix);
    return column == std::string(ui.prefix) + suffix;
}

// A column's word: its identifier after the kind's prefix and hyphen.
std::string_view deviceCellsWord(const DeviceKindUI& ui, const DeviceColumnDef& c) {
    // The identifier must be at least as long as the prefix and its hyphen, or substr throws
    // std::out_of_range.
    return c.id.substr(ui.prefix.size() + 1);
}

}  // namespace

namespace DeviceCellsUI {

Column columnOf(DeviceKind kind, std::string_view column) {
    const DeviceKindUI& ui = deviceKindUI(kind);
    const auto is = [&](std::string_view field) { return deviceCellsIs(ui, column, field); };
    // A kind without a follow key has no follow chip, so a follow column asked of it ends at
    // otherColumns, as the loop below skips that role too.
    if (!ui.followKey.empty() && is("follow")) return Column::follow;
    if (is("susp")) return Column::suspend;
    if (is("state")) return Column::state;
    if (is("name")) return Column::name;
    // The kind's own columns, then what it takes any other for.
    for (const DeviceColumnDef& c : ui.columns) {
        switch (c.role) {
            case Column::follow:
            case Column::suspend:
            case Column::state:
            case Column::name:
                // These four roles were already tried above by their fixed words, so the kind's
                // own list is not asked about them again.
                continue;
            case Column::mac:
            case Column::host:
            case Column::port:
            case Column::links:
            case Column::gpioKind:
            case Column::unit:
                if (is(deviceCellsWord(ui, c))) return c.role;
                continue;
        }
    }
    return ui.otherColumns;
}

std::optional<DeviceRow> deviceRow(const Settings& s, DeviceKind kind, int row) {
    return withDeviceList(s, kind, [row](const auto& list) -> std::optional<DeviceRow> {
        auto out = deviceCellsRowIn(list, row);
        if (!out) return out;
        // Dereferencing is allowed here because deviceCellsRowIn returned a row, which proves that
        // the list exists and the index lies within it.
        const auto& def = (*list)[std::size_t(row)];
        using Def = std::remove_cvref_t<decltype(def)>;
        // A GALAXY's port, a GPIO box's unit and kind.
        if constexpr (std::is_same_v<Def, GalaxyDevice>) out->port = def.port;
        // The lambda is compiled for each kind's list type, so fields that only one type has must
        // sit behind a compile-time test.
        if constexpr (std::is_same_v<Def, GPIOBoxDef>) {
            out->unit = def.unit;
            out->standard = def.isStandard();
        }
        return out;
    });
}

int linkCount(const Settings& s, const std::string& camera) {
    if (!s.cameraLinks) return 0;
    return int(std::count_if(s.cameraLinks->begin(), s.cameraLinks->end(),
                             [&](const CameraLink& l) { return l.camera == camera; }));
}

StateWords cameraStateWords(CameraSeen seen, const std::string& detail, bool settling) {
    switch (seen) {
        case CameraSeen::connecting:
            return {cameraLookingText, Ink::inkFaint};
        case CameraSeen::connected:
            return {detail, Ink::ok};
        case CameraSeen::failed:
            // A camera still starting up after launch is looked for, not
            // yet called unreachable.
            if (settling) return {cameraLookingText, Ink::inkFaint};
            return {detail, Ink::alarm};
        // Leaves the switch for the alarm below, whether or not the program is settling: the grace
        // after launch covers only a failure.
        case CameraSeen::notACamera:
            break;
    }
    return {detail, Ink::alarm};
}

std::string linksTitle(int count) {
    if (count <= 0) return "Link\u2026";
    return std::to_string(count) + " link" + (count == 1 ? "" : "s") + "\u2026";
}

StateText stateText(DeviceKind kind, const DeviceRow& device, const Live& live) {
    // Tested first, so a suspended device reads as suspended even if it has no address or a client
    // still runs under its name.
    if (device.suspended.value_or(false)) return {suspendedText, Ink::inkFaint};
    if (kind == DeviceKind::camera) {
        // A camera without a client has nothing to say but whether it has an
        // address; a running one says what its client sees.
        if (!live.clients.contains(device.name))
            return {device.host.empty() ? cameraNoAddressText : cameraUnknownText, Ink::inkFaint};
        if (live.stateOf)
            if (auto words = live.stateOf(device.name)) return {std::move(words->text), words->ink};
        return {cameraUnknownText, Ink::inkFaint};
    }
    // The order differs from the camera's. Here a missing address wins even over a running client,
    // while a camera with a client shows that client's words even when its host is empty.
    if (device.host.empty()) return {noAddressText, Ink::inkFaint};
    if (!live.clients.contains(device.name)) return {startingText, Ink::inkFaint};
    // An unset function would throw when called, so it is tested first; with no function or no
    // words, a device that has a client still reads as starting.
    if (live.stateOf)
        if (auto words = live.stateOf(device.name)) return {std::move(words->text), words->ink};
    return {startingText, Ink::inkFaint};
}

namespace {

// The follow and suspend chips are the switches' own decisions.
Cell deviceCellsChip(DeviceKind kind, Column column, const DeviceRow& d) {
    Cell c;
    const auto words = deviceKindWords(kind);
    const bool follow = column == Column::follow;
    const auto chip =
        follow ? DeviceSwitchesUI::followChip(d.host, d.followMAC) : DeviceSwitchesUI::suspendChip(d.suspended);
    c.kind = follow ? CellKind::followChip : CellKind::suspendChip;
    c.identifier = std::string(follow ? words.followKey : words.suspendKey);
    c.text = chip.label;
    c.tooltip = chip.tooltip;
    c.on = chip.on;
    c.chipLive = chip.enabled;
    return c;
}

}  // namespace

std::optional<Cell> cell(DeviceKind kind, const Settings& s, int row, std::string_view column, const Live& live) {
    const auto d = deviceRow(s, kind, row);
    if (!d) return std::nullopt;
    const Column which = columnOf(kind, column);
    Cell c;
    switch (which) {
        case Column::follow:
        case Column::suspend:
            // Replaces the whole Cell, which is why column and tag are set only after the switch;
            // set earlier, they would be lost for chips.
            c = deviceCellsChip(kind, which, *d);
            break;
        case Column::state: {
            const auto state = stateText(kind, *d, live);
            c.kind = CellKind::stateText;
            c.text = state.text;
            c.ink = state.ink;
            // The whole words, for a column too narrow to show them.
            c.tooltip = state.text;
            break;
        }
        case Column::links:
            c.kind = CellKind::linksButton;
            c.identifier = linksIdentifier;
            c.text = linksTitle(linkCount(s, d->name));
            c.tooltip = linksTip;
            break;
        case Column::gpioKind:
            c.kind = CellKind::kindChip;
            c.identifier = kindIdentifier;
            c.text = d->standard ? "Standard" : "Waveshare";
            break;
        case Column::unit:
            c.kind = CellKind::unitField;
            c.identifier = std::string(deviceKindWords(kind).cellID);
            // An absent unit leaves the text empty so that the placeholder shows, while a stored 0
            // is shown as "0".
            c.text = d->unit ? std::to_string(*d->unit) : "";
            c.placeholder = unitPlaceholder;
            c.tooltip = unitTip;
            break;
        case Column::name:
        case Column::mac:
        case Column::host:
        case Column::port:
            c.kind = which == Column::port ? CellKind::portText : CellKind::editableText;
            c.identifier = std::string(deviceKindWords(kind).cellID);
            // An absent MAC shows as empty text, but an absent port shows as "0".
            c.text = which == Column::name   ? d->name
                     : which == Column::mac  ? d->mac.value_or("")
                     : which == Column::host ? d->host
                                             : std::to_string(d->port.value_or(0));
            // Looked up by the identifier as given, not by the role, so a column that columnOf
            // took for the kind's fallback gets the tip of its own name, or none.
            c.tooltip = ColumnTips::columnTip(column);
            break;
    }
    c.column = which;
    c.tag = row;
    return c;
}

}  // namespace DeviceCellsUI
