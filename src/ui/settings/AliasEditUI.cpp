/*
 * Turns typed text into a storable value by one of two policies. Universe and channel pull an
 * out-of-range number to the nearest limit, while device IDs and ports refuse it with a message.
 * In a Checked result, neither value nor fault means the field was empty where that is allowed, so
 * callers must look at refused() before reading an absent value.
 */
#include "ui/settings/AliasEditUI.h"

#include "model/DMXNet.h"
#include "model/WhiteSpace.h"
#include "ui/settings/EntryRefusal.h"
#include "ui/settings/SettingsText.h"

#include <algorithm>

namespace AliasEditUI {

std::optional<std::int64_t> universe(std::string_view typed, std::string_view net) {
    const auto value = SettingsText::wholeNumber(typed);
    if (!value) return std::nullopt;
    // The range of the protocol the alias really runs, whatever word the
    // file holds: the sender reads the word the same way.
    if (DMXNet::isSACN(net)) return std::clamp<std::int64_t>(*value, 1, 63999);
    // 70000 becomes 32767 here, and 0 stays 0; under sACN the same two give 63999 and 1.
    return std::clamp<std::int64_t>(*value, 0, 32767);
}

std::optional<std::int64_t> channel(std::string_view typed) {
    const auto value = SettingsText::wholeNumber(typed);
    if (!value) return std::nullopt;
    return std::clamp<std::int64_t>(*value, 1, 16);
}

Checked<std::optional<std::int64_t>> txDeviceID(std::string_view typed) {
    const std::string text(WhiteSpace::trimmedBlanks(typed));
    Checked<std::optional<std::int64_t>> out;
    if (text.empty()) return out;
    const auto value = SettingsText::digits(text);
    // Digits alone carry no sign, so only the upper limit needs testing: 127 is stored, 128 falls
    // through to the fault.
    if (value && *value <= MSCAddress::maxID) {
        out.value = *value;
        return out;
    }
    out.fault = "\u201C" + text + "\u201D is not an MSC device ID — use 0–127, or empty for the show-wide one";
    return out;
}

Checked<std::optional<MSCAddress::IDList>> rxDeviceIDs(std::string_view typed) {
    const auto parsed = MSCAddress::parseIDs(typed, {0, MSCAddress::maxID});
    Checked<std::optional<MSCAddress::IDList>> out;
    // One bad entry refuses the whole list; no part of it is stored.
    if (parsed.error) out.fault = parsed.error->message();
    else out.value = parsed.ids;
    return out;
}

Checked<std::optional<std::uint16_t>> destinationPort(const OSCDestination& destination, std::string_view typed) {
    Checked<std::optional<std::uint16_t>> out;
    // Tested untrimmed, so a lone blank does not count as empty and goes on to the port reader.
    if (typed.empty()) return out;
    out.value = SettingsText::port(typed);
    const std::string holder = destination.name.empty() ? "The destination" : destination.name;
    if (!out.value) out.fault = EntryRefusal::portFault(typed, holder, destination.port);
    return out;
}

std::string destinationHost(std::string_view typed) { return std::string(WhiteSpace::trimmedBlanks(typed)); }

}  // namespace AliasEditUI
