/*
 * Decides a typed MAC in three steps: blank text clears it, readable text is stored in normal
 * form, and the rest is refused with what the cell and the fault row need.
 */
#include "devices/discovery/MACEdit.h"

#include "devices/discovery/ARPTable.h"
#include "model/WhiteSpace.h"

MACEdit macTyped(std::string_view typed, const std::optional<std::string>& current, std::string_view kind) {
    const std::string_view text = WhiteSpace::trimmedBlanks(typed);
    MACEdit edit;
    if (text.empty()) return edit;
    std::string mac = ARPTable::normalise(text);
    if (!mac.empty()) {
        edit.mac = std::move(mac);
        return edit;
    }
    // `mac` stays unset here just as it does for a clear, so a caller must look at `refused`
    // first.
    edit.refused = true;
    edit.shown = current.value_or(std::string());
    edit.source = std::string(kind);
    edit.fault =
        "\u201c" + std::string(text) + "\u201d is not a MAC address \u2014 six hex pairs, like e8:9f:80:01:f9:69";
    return edit;
}
