#include "ui/settings/DeviceEditUI.h"

#include "model/WhiteSpace.h"
#include "platform/Text.h"
#include "ui/settings/EntryRefusal.h"
#include "ui/settings/SettingsText.h"

#include <array>

namespace DeviceEditUI {

namespace {

using Field = DeviceColumn::Field;

struct DeviceEditColumnRow {
    std::string_view column;
    DeviceColumn edits;
};

// Every column a device cell commits; the GALAXY's are its cells' alone.
constexpr std::array<DeviceEditColumnRow, 4> deviceEditGalaxyColumns = {{
    {"g-name", {DeviceKind::galaxy, Field::name}},
    {"g-host", {DeviceKind::galaxy, Field::host}},
    {"g-port", {DeviceKind::galaxy, Field::port}},
    {"g-mac", {DeviceKind::galaxy, Field::mac}},
}};

constexpr std::array<DeviceEditColumnRow, 25> deviceEditOtherColumns = {{
    {"vh-name", {DeviceKind::videohub, Field::name}},   {"vh-host", {DeviceKind::videohub, Field::host}},
    {"hdk-name", {DeviceKind::hyperdeck, Field::name}}, {"hdk-host", {DeviceKind::hyperdeck, Field::host}},
    {"hdk-mac", {DeviceKind::hyperdeck, Field::mac}},   {"gpio-name", {DeviceKind::gpio, Field::name}},
    {"gpio-host", {DeviceKind::gpio, Field::host}},     {"gpio-unit", {DeviceKind::gpio, Field::unit}},
    {"ptz-name", {DeviceKind::ptz, Field::name}},       {"ptz-host", {DeviceKind::ptz, Field::host}},
    {"ptz-mac", {DeviceKind::ptz, Field::mac}},         {"helo-name", {DeviceKind::helo, Field::name}},
    {"helo-host", {DeviceKind::helo, Field::host}},     {"helo-mac", {DeviceKind::helo, Field::mac}},
    {"eos-name", {DeviceKind::eos, Field::name}},       {"eos-host", {DeviceKind::eos, Field::host}},
    {"eos-mac", {DeviceKind::eos, Field::mac}},         {"vh-mac", {DeviceKind::videohub, Field::mac}},
    {"cam-name", {DeviceKind::camera, Field::name}},    {"cam-host", {DeviceKind::camera, Field::host}},
    {"cam-mac", {DeviceKind::camera, Field::mac}},      {"cl-channel", {DeviceKind::camera, Field::linkChannel}},
    {"cl-lo", {DeviceKind::camera, Field::linkLo}},     {"cl-hi", {DeviceKind::camera, Field::linkHi}},
    {"cl-lost", {DeviceKind::camera, Field::linkLost}},
}};

template <std::size_t N>
std::optional<DeviceColumn> deviceEditFind(const std::array<DeviceEditColumnRow, N>& rows, std::string_view column) {
    for (const auto& row : rows)
        if (row.column == column) return row.edits;
    return std::nullopt;
}

template <class T>
CellEdit<T> deviceEditStore(std::optional<T> value) {
    CellEdit<T> edit;
    edit.outcome = CellEdit<T>::Outcome::store;
    edit.value = value;
    return edit;
}

template <class T>
CellEdit<T> deviceEditRefuse(std::string source, std::string fault, std::optional<std::string> shown) {
    CellEdit<T> edit;
    edit.outcome = CellEdit<T>::Outcome::refuse;
    edit.source = std::move(source);
    edit.fault = std::move(fault);
    edit.shown = std::move(shown);
    return edit;
}

std::string deviceEditQuoted(std::string_view text) { return "\u201C" + std::string(text) + "\u201D"; }

}  // namespace

std::optional<DeviceColumn> deviceColumn(std::string_view column, bool galaxyCell) {
    return galaxyCell ? deviceEditFind(deviceEditGalaxyColumns, column)
                      : deviceEditFind(deviceEditOtherColumns, column);
}

std::string deviceHost(std::string_view typed) { return std::string(WhiteSpace::trimmedBlanks(typed)); }

CellEdit<std::uint16_t> galaxyPort(std::string_view typed, const std::string& name, std::uint16_t stored) {
    if (typed.empty()) return {};
    if (const auto port = SettingsText::port(typed)) return deviceEditStore<std::uint16_t>(*port);
    // Port 0 would send nowhere: refused, as any other unusable text is.
    return deviceEditRefuse<std::uint16_t>(name, EntryRefusal::portFault(typed, name, stored), std::to_string(stored));
}

CellEdit<std::int64_t> gpioUnit(std::string_view typed, const std::optional<std::int64_t>& stored) {
    const std::string_view text = WhiteSpace::trimmedBlanks(typed);
    if (text.empty()) return deviceEditStore<std::int64_t>(std::nullopt);
    const auto unit = SettingsText::wholeNumber(text);
    if (!unit || *unit < 0 || *unit > 255)
        return deviceEditRefuse<std::int64_t>(
            "gpio",
            deviceEditQuoted(text) + " is not a Modbus unit id — a number from 0 to 255 (most boxes answer to 1)",
            wholeText(stored));
    // Unit 1 is what an unset unit means: the file keeps it unset.
    return deviceEditStore<std::int64_t>(*unit == 1 ? std::nullopt : unit);
}

CellEdit<std::int64_t> linkChannel(std::string_view typed, std::int64_t stored) {
    const auto channel = SettingsText::wholeNumber(WhiteSpace::trimmedBlanks(typed));
    if (channel && *channel >= 1 && *channel <= 512) return deviceEditStore<std::int64_t>(*channel);
    const std::string kept = wholeText(stored);
    return deviceEditRefuse<std::int64_t>("—", "a DMX channel is 1–512 — " + kept + " kept", kept);
}

CellEdit<double> linkEnd(std::string_view typed) {
    const std::string_view text = WhiteSpace::trimmedBlanks(typed);
    if (text.empty()) return deviceEditStore<double>(std::nullopt);
    if (const auto value = SettingsText::number(text)) return deviceEditStore<double>(*value);
    return deviceEditRefuse<double>(
        "—", deviceEditQuoted(text) + " is not a number — leave it blank for the setting's own end", std::nullopt);
}

CellEdit<double> linkLost(std::string_view typed) {
    const std::string text = platform::text::lowercase(WhiteSpace::trimmedBlanks(typed));
    if (text.empty() || text == "hold" || text == "-") return deviceEditStore<double>(std::nullopt);
    if (const auto value = SettingsText::number(text)) return deviceEditStore<double>(*value);
    return deviceEditRefuse<double>(
        "—", deviceEditQuoted(text) + " is not a number — leave it blank to hold the last value", std::nullopt);
}

std::string wholeText(const std::optional<std::int64_t>& value) { return value ? std::to_string(*value) : ""; }

std::string heloPasswordMoveFault(std::string_view oldName, std::string_view newName, std::string_view error) {
    return "the password saved for HELO '" + std::string(oldName) + "' could not follow it to '" +
           std::string(newName) + "' — " + std::string(error) + ". Save it again: Password…";
}

}  // namespace DeviceEditUI
