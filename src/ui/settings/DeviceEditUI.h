#pragma once
// What a typed device cell stores, decided without widgets: which column a
// cell edits, and per column what its text becomes — a value stored, the
// setting unset, a refusal (the row's source and message, and what the cell
// shows again) or nothing at all. Names go through the shared name commit
// and MAC addresses through macTyped; everything else is here.
#include "ui/settings/DeviceKinds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DeviceEditUI {

// What one column of a device table, or of the camera-link sheet, edits.
struct DeviceColumn {
    enum class Field {
        name,
        host,
        mac,
        port,         // the GALAXY's port
        unit,         // a GPIO box's Modbus unit
        linkChannel,  // a camera link's DMX channel
        linkLo,       // the value a camera link gives at DMX 0
        linkHi,       // the value at DMX 255
        linkLost,     // the value it goes to when DMX is lost
    };
    DeviceKind kind;  // a camera link's columns count as the camera's
    Field field;
    bool operator==(const DeviceColumn&) const = default;
};

// The column a cell edits: a GALAXY cell only the GALAXY columns, any other
// device cell only the other kinds' columns and the link sheet's. None for a
// column that commits nothing.
std::optional<DeviceColumn> deviceColumn(std::string_view column, bool galaxyCell);

// A typed cell's outcome.
template <class T>
struct CellEdit {
    enum class Outcome {
        ignore,  // nothing changes and nothing is said
        store,   // `value` is stored; none unsets the setting
        refuse,  // nothing changes: a FAULT row from `source` says `fault`
    };
    Outcome outcome = Outcome::ignore;
    std::optional<T> value;
    std::string source, fault;
    // Refused: the text the cell shows again; none when the table's own
    // reload shows the stored value.
    std::optional<std::string> shown;
    bool refused() const { return outcome == Outcome::refuse; }
};

// A device's host, whatever its kind: without the blanks at either end, which
// no resolver reads as part of a host and which would keep it from ever
// connecting.
std::string deviceHost(std::string_view typed);

// A GALAXY's port as typed: 1-65535 is stored; empty changes nothing (the
// cell shows the stored port again); 0 and any other text are refused from
// the GALAXY `name`, naming the port it keeps.
CellEdit<std::uint16_t> galaxyPort(std::string_view typed, const std::string& name, std::uint16_t stored);

// A GPIO box's Modbus unit: trimmed; empty unsets it, 0-255 is stored, but 1,
// what a box answers to anyway, is stored as unset.
CellEdit<std::int64_t> gpioUnit(std::string_view typed, const std::optional<std::int64_t>& stored);

// A camera link's DMX channel: trimmed, an integer 1-512; empty is refused
// too, naming the channel kept.
CellEdit<std::int64_t> linkChannel(std::string_view typed, std::int64_t stored);

// A camera link's end of range: trimmed; empty unsets it (the setting's own
// end applies); otherwise a finite number, stored without a range test.
CellEdit<double> linkEnd(std::string_view typed);

// A camera link's value on DMX loss: trimmed and lower-cased; empty, "hold"
// or "-" unsets it (the last value holds); otherwise a finite number.
CellEdit<double> linkLost(std::string_view typed);

// The text a cell shows for a stored whole number; empty when unset.
std::string wholeText(const std::optional<std::int64_t>& value);

// The fault row of a HELO password that could not follow its HELO's new name.
std::string heloPasswordMoveFault(std::string_view oldName, std::string_view newName, std::string_view error);

}  // namespace DeviceEditUI
