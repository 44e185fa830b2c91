#pragma once
// A MAC address the operator typed into a device table's MAC cell, decided
// without widgets: what the device definition's `mac` becomes, or a refusal
// that leaves the definition alone. The settings window binds it: on a store
// it writes the value, saves and applies; on a refusal it shows `shown` in
// the cell again and writes a FAULT row from `source` saying `fault`.
#include <optional>
#include <string>
#include <string_view>

struct MACEdit {
    bool refused = false;
    // Stored: the new `mac`, in normal form; none clears it.
    std::optional<std::string> mac;
    // Refused: the text the cell shows again (the stored MAC, or empty when
    // none is stored), the row's source (the device kind's word) and its
    // message.
    std::string shown;
    std::string source;
    std::string fault;
};

// The typed text is trimmed of blanks and tabs at either end. Empty text
// clears the MAC; a MAC address in any form ARPTable::normalise reads is
// stored in its normal form; anything else is refused. `kind` is the device
// kind's word ("videohub", "hyperdeck", "galaxy", "ptz camera", "helo",
// "eos console", "camera"), the source of the refusal's row.
MACEdit macTyped(std::string_view typed, const std::optional<std::string>& current, std::string_view kind);
