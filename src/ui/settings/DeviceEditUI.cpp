/*
 * Turns the text typed into a device cell into a decision, without touching a widget, the settings
 * or the disk. deviceColumn comes first: it maps a column identifier to a kind and a field, and
 * the caller picks the parser by that field. The parsers share no state and hand back a CellEdit
 * that says ignore, store or refuse, so the caller alone writes the setting, resets the cell and
 * reports the fault. A store without a value unsets the setting, which is why the outcome has to
 * be read before the value.
 */
#include "ui/settings/DeviceEditUI.h"

#include "model/WhiteSpace.h"
#include "platform/Text.h"
#include "ui/settings/EntryRefusal.h"
#include "ui/settings/SettingsText.h"

#include <array>

namespace DeviceEditUI {

namespace {

using Field = DeviceColumn::Field;

// The columns a device table's cells commit are its kind's prefix, a
// hyphen and one of these words; a kind has a name and a host, a MAC when
// it is followed by MAC, and its own columns beside.
struct DeviceEditFieldWord {
    std::string_view word;
    Field field;
};
constexpr std::array<DeviceEditFieldWord, 5> deviceEditFieldWords = {{
    {"name", Field::name},
    {"host", Field::host},
    {"mac", Field::mac},
    {"port", Field::port},
    {"unit", Field::unit},
}};

// Whether the kind's table has a column of the role.
bool deviceEditKindShows(DeviceKind kind, DeviceColumnRole role) {
    for (const DeviceColumnDef& c : deviceKindUI(kind).columns)
        if (c.role == role) return true;
    return false;
}

// Guards against a prefix and a word that are both known but do not belong together, such as a
// port column on a kind whose table shows none. The link fields fall to the default, since they
// are matched by whole column name and not by kind.
bool deviceEditKindHas(DeviceKind kind, Field field) {
    switch (field) {
        case Field::name:
        case Field::host:
            return true;
        case Field::mac:
            return followsMAC(kind);
        case Field::port:
            return deviceEditKindShows(kind, DeviceColumnRole::port);
        case Field::unit:
            return deviceEditKindShows(kind, DeviceColumnRole::unit);
        default:
            return false;
    }
}

// The camera-link sheet's columns, which count as the camera's.
constexpr std::array<DeviceEditFieldWord, 4> deviceEditLinkColumns = {{
    {"cl-channel", Field::linkChannel},
    {"cl-lo", Field::linkLo},
    {"cl-hi", Field::linkHi},
    {"cl-lost", Field::linkLost},
}};

// An empty value still counts as a store here and unsets the setting; a default-made CellEdit is
// ignore instead.
template <class T>
CellEdit<T> deviceEditStore(std::optional<T> value) {
    CellEdit<T> edit;
    edit.outcome = CellEdit<T>::Outcome::store;
    edit.value = value;
    return edit;
}

// The value stays empty on a refusal, so callers test refused() before they use it.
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
    // A GALAXY cell commits only the GALAXY's columns, any other device
    // cell only the other kinds' columns and the link sheet's.
    for (const DeviceKind kind : allDeviceKinds) {
        if ((kind == DeviceKind::galaxy) != galaxyCell) continue;
        const std::string_view prefix = deviceKindWords(kind).prefix;
        // The length test comes first, which keeps the index of the hyphen in range and demands at
        // least one character after it. With a prefix of 4 characters, a column of 5 is passed
        // over and one of 6 goes on to the hyphen test.
        if (column.size() <= prefix.size() + 1 || !column.starts_with(prefix) || column[prefix.size()] != '-')
            continue;
        const std::string_view word = column.substr(prefix.size() + 1);
        // A word that does not fit this kind ends nothing: the search goes on with the next kind.
        for (const auto& [fieldWord, field] : deviceEditFieldWords)
            if (fieldWord == word && deviceEditKindHas(kind, field)) return DeviceColumn{kind, field};
    }
    if (!galaxyCell)
        for (const auto& [linkColumn, field] : deviceEditLinkColumns)
            if (linkColumn == column) return DeviceColumn{DeviceKind::camera, field};
    return std::nullopt;
}

std::string deviceHost(std::string_view typed) { return std::string(WhiteSpace::trimmedBlanks(typed)); }

CellEdit<std::uint16_t> galaxyPort(std::string_view typed, const std::string& name, std::uint16_t stored) {
    // Only a text with no characters at all is ignored; the test is made before any trimming.
    if (typed.empty()) return {};
    if (const auto port = SettingsText::port(typed)) return deviceEditStore<std::uint16_t>(*port);
    // Port 0 would send nowhere: refused, as any other unusable text is.
    return deviceEditRefuse<std::uint16_t>(name, EntryRefusal::portFault(typed, name, stored), std::to_string(stored));
}

CellEdit<std::int64_t> gpioUnit(std::string_view typed, const std::optional<std::int64_t>& stored) {
    const std::string_view text = WhiteSpace::trimmedBlanks(typed);
    if (text.empty()) return deviceEditStore<std::int64_t>(std::nullopt);
    const auto unit = SettingsText::wholeNumber(text);
    // The test for a missing number stands first because the two range tests dereference it. Thus
    // "0" and "255" pass, while "256" and "-1" are refused.
    if (!unit || *unit < 0 || *unit > 255)
        return deviceEditRefuse<std::int64_t>(
            "gpio",
            deviceEditQuoted(text) + " is not a Modbus unit id — a number from 0 to 255 (most boxes answer to 1)",
            wholeText(stored));
    // Unit 1 is what an unset unit means: the file keeps it unset.
    return deviceEditStore<std::int64_t>(*unit == 1 ? std::nullopt : unit);
}

// A store from here always carries a channel, and the caller dereferences it without a further
// test.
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
    // No text to show again is given: the caller reloads the link sheet after a refusal, and that
    // brings the stored value back.
    return deviceEditRefuse<double>(
        "—", deviceEditQuoted(text) + " is not a number — leave it blank for the setting's own end", std::nullopt);
}

CellEdit<double> linkLost(std::string_view typed) {
    const std::string text = platform::text::lowercase(WhiteSpace::trimmedBlanks(typed));
    // Tested before the number parse, so a lone "-" means hold and is not refused. Lower-casing
    // first lets "Hold" and "HOLD" match too.
    if (text.empty() || text == "hold" || text == "-") return deviceEditStore<double>(std::nullopt);
    if (const auto value = SettingsText::number(text)) return deviceEditStore<double>(*value);
    return deviceEditRefuse<double>(
        "—", deviceEditQuoted(text) + " is not a number — leave it blank to hold the last value", std::nullopt);
}

// Tests whether a value is present, not whether it is nonzero: a stored 0 shows as "0".
std::string wholeText(const std::optional<std::int64_t>& value) { return value ? std::to_string(*value) : ""; }

// A full stop is added after the error, so an error that ends in one would show two.
std::string heloPasswordMoveFault(std::string_view oldName, std::string_view newName, std::string_view error) {
    return "the password saved for HELO '" + std::string(oldName) + "' could not follow it to '" +
           std::string(newName) + "' — " + std::string(error) + ". Save it again: Password…";
}

}  // namespace DeviceEditUI
