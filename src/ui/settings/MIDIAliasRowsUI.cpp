/*
 * Works out what the MIDI alias rows show and turns picks back into values to store. The functions
 * keep no state: what they return follows from their arguments, the fixed texts and the MSCAddress
 * format table. Port items are paired with stored values by position, so a pick is resolved by
 * index and not by its title. Format items carry their own value, where -1 stands for no
 * particular format and is turned into an unset value by toggledFormats() and pickedTxFormat().
 */
#include "ui/settings/MIDIAliasRowsUI.h"

#include "model/NumberText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace MIDIAliasRowsUI {

namespace {

// A stored code as two upper-case hex digits at least; a code a document
// brought from outside 0–255 is written whole, with its sign.
std::string midiAliasHexCode(std::int64_t code) {
    // The negation is done in unsigned arithmetic because the lowest 64-bit value has no positive
    // counterpart and negating it as signed would overflow. For example, -10 has magnitude 10 and
    // comes out as "-0A", while 300 gives "12C".
    const std::uint64_t mag = code < 0 ? 0 - static_cast<std::uint64_t>(code) : static_cast<std::uint64_t>(code);
    // A 64-bit value needs at most 16 hex digits and a terminator, so the text is not cut off.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02llX", static_cast<unsigned long long>(mag));
    return (code < 0 ? "-" : "") + std::string(buf);
}

}  // namespace

std::vector<std::string> listedPorts(const std::vector<std::string>& names, const std::string& ownSourceName) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& name : names)
        if (name != ownSourceName) out.push_back(name);
    return out;
}

PortPopup portPopup(const std::vector<std::string>& names, const std::optional<std::string>& current,
                    const std::string& tooltip) {
    PortPopup out;
    RowPopup& p = out.popup;
    p.tooltip = tooltip;
    p.shown = true;
    // Items and ports must grow together, one entry each, or a pick would store the port of
    // another item.
    p.items.push_back(noPort);
    out.ports.push_back(std::nullopt);
    for (const auto& name : names) {
        p.items.push_back(name);
        out.ports.push_back(name);
    }
    p.selected = 0;
    if (current && !current->empty()) {
        // The first item of that name: names repeat when two devices share one.
        const auto named = std::find(names.begin(), names.end(), *current);
        if (named != names.end()) {
            // The added 1 skips the no-port item: with names A and B and B stored, the offset is 1
            // and item 2 is selected.
            p.selected = 1 + static_cast<int>(named - names.begin());
        } else {
            p.items.push_back(*current + notPresent);
            out.ports.push_back(*current);
            // With names A and B and C stored, there are now four items and the last, 3, is
            // selected.
            p.selected = static_cast<int>(p.items.size()) - 1;
        }
    }
    return out;
}

RowPopup pcPopup(bool pcBase1) {
    RowPopup p;
    p.items = {"PC 0\u2013127", "PC 1\u2013128"};
    p.selected = pcBase1 ? 1 : 0;
    p.shown = true;
    p.tooltip = pcTip;
    return p;
}

std::string numberText(const std::optional<std::int64_t>& value) {
    return value ? NumberText::integer(*value) : std::string();
}

std::string formatsTitle(const std::optional<MSCAddress::IDList>& formats) {
    if (!formats) return anyFormat;
    std::string out;
    // Codes appear in the order of the list, without sorting: 1 and 127 give "01, 7F".
    for (const int code : *formats) {
        if (!out.empty()) out += ", ";
        out += midiAliasHexCode(code);
    }
    return out;
}

std::vector<FormatItem> formatsItems(const std::optional<MSCAddress::IDList>& formats) {
    std::vector<FormatItem> items;
    items.push_back({anyFormat, -1, !formats.has_value(), false});
    items.push_back({{}, -1, false, true});
    // Only formats of the table get an item. A listed code outside it has none here, yet
    // formatsTitle() still names it and toggledFormats() carries it along.
    for (const auto& f : MSCAddress::formats()) {
        const bool listed = formats && std::find(formats->begin(), formats->end(), f.code) != formats->end();
        items.push_back({MSCAddress::formatText(f.code), f.code, listed, false});
    }
    return items;
}

std::optional<MSCAddress::IDList> toggledFormats(const std::optional<MSCAddress::IDList>& current, int code) {
    if (code < 0) return std::nullopt;
    std::set<int> codes;
    if (current) codes.insert(current->begin(), current->end());
    // erase() returns 0 when the code was not listed, and only then is it inserted. From 1 and
    // 127, toggling 1 leaves 127; toggling 127 next leaves nothing, which is returned as unset and
    // not as an empty list.
    if (!codes.erase(code)) codes.insert(code);
    if (codes.empty()) return std::nullopt;
    return MSCAddress::IDList(codes.begin(), codes.end());
}

std::vector<FormatItem> txFormatItems() {
    std::vector<FormatItem> items;
    items.push_back({showFormat, -1, false, false});
    for (const auto& f : MSCAddress::formats()) items.push_back({MSCAddress::formatText(f.code), f.code, false, false});
    return items;
}

int txFormatSelected(const std::optional<std::int64_t>& format) {
    if (!format) return 0;
    const auto table = MSCAddress::formats();
    // Relies on txFormatItems() walking the same table in the same order after its "show format"
    // item, hence the index plus 1.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].code == *format) return static_cast<int>(i) + 1;
    return 0;
}

std::optional<std::int64_t> pickedTxFormat(int value) {
    if (value < 0) return std::nullopt;
    return value;
}

std::string newAliasName(std::size_t midiAliasCount, const std::set<std::string>& takenNames) {
    // Starts past the count and climbs until a name is free: with 2 aliases and "alias 3" taken,
    // the result is "alias 4". The set is finite, so the search ends.
    for (std::size_t n = midiAliasCount + 1;; ++n) {
        std::string name = "alias " + NumberText::integer(static_cast<std::int64_t>(n));
        if (!takenNames.count(name)) return name;
    }
}

std::string removalMessage(const std::string& name) {
    return "MIDI alias \u201C" + name +
           "\u201D \u2014 cues that target it will fault until another alias takes the name";
}

bool stillHolds(const std::vector<MIDIAlias>& aliases, const Removal& removal) {
    // The bounds test must come first, since the list may have become shorter. An alias that moved
    // to another place does not count: for C asked about at index 2, a list of A and C gives
    // false.
    return removal.index < aliases.size() && aliases[removal.index].name == removal.name;
}

std::string removalStaleText(const std::string& name) {
    return "MIDI alias \u201C" + name +
           "\u201D was not removed \u2014 the list changed while the question was open; nothing was changed";
}

}  // namespace MIDIAliasRowsUI
