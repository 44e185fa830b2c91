#pragma once
// What a typed alias field or destination cell stores, decided without
// widgets: one function per field, given the text as the operator left it.
// The texts are read the same in every locale (SettingsText), integers are
// whole texts of an optional sign and ASCII digits.
#include "model/MSCAddress.h"
#include "model/OSCDestination.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace AliasEditUI {

// A DMX alias's universe: an integer held to what its network numbers
// (sACN 1-63999, Art-Net 0-32767, the network as DMXNet reads the word);
// none for empty or other text, which changes nothing.
std::optional<std::int64_t> universe(std::string_view typed, std::string_view net);

// A MIDI alias's default channel: an integer held to 1-16; none (unset) for
// empty or other text.
std::optional<std::int64_t> channel(std::string_view typed);

// A field whose text is either stored or refused with a fault row.
template <class T>
struct Checked {
    T value{};                         // what is stored when not refused
    std::optional<std::string> fault;  // the refusal's message
    bool refused() const { return fault.has_value(); }
};

// The MSC device ID sent through an alias: trimmed; empty unsets it (the
// show's own applies); otherwise ASCII digits only, 0-127.
Checked<std::optional<std::int64_t>> txDeviceID(std::string_view typed);

// The MSC device IDs an alias hears: a list as MSCAddress reads it (0-127);
// empty text hears any.
Checked<std::optional<MSCAddress::IDList>> rxDeviceIDs(std::string_view typed);

// A destination's port as typed: 1-65535 is stored; an empty cell changes
// nothing. Port 0 would send nowhere: it and any other text are refused,
// naming the port the destination keeps.
Checked<std::optional<std::uint16_t>> destinationPort(const OSCDestination& destination, std::string_view typed);

// A destination's host: the text without its blanks at either end, which no
// resolver reads as part of a host.
std::string destinationHost(std::string_view typed);

}  // namespace AliasEditUI
