#include "ui/settings/HeloPasswordUI.h"

namespace HeloPasswordUI {

std::string heloPasswordWords(bool has, const std::string& keptWhere) {
    std::string out = "Only for a HELO with User Authentication on. ";
    // A store that keeps nothing must not be described as a place: the
    // operator would believe the password survives a restart.
    if (keptWhere.empty()) out += "This computer has nowhere to keep it yet, and the show file never holds it. ";
    else out += "Kept " + keptWhere + ", not in the show file. ";
    out += "Sent to the HELO as its own web page sends it, unencrypted. ";
    out += has ? "One is saved now." : "None is saved now.";
    return out;
}

Dialog dialog(const std::string& alias, bool has, const std::string& keptWhere) {
    Dialog d;
    d.title = "Parlane";
    d.message = "Password for HELO \u201c" + alias + "\u201d";
    d.informative = heloPasswordWords(has, keptWhere);
    d.placeholder = has ? "a new password" : "the HELO\u2019s password";
    d.buttons = {saveTitle, cancelTitle};
    if (has) d.buttons.push_back(forgetTitle);
    return d;
}

Row noSelectionRow() { return {"helo", "system", "select a HELO in the table first, then Password\u2026"}; }

Row outcomeRow(const std::string& alias, bool saving, const std::optional<std::string>& failure,
               const std::string& keptWhere) {
    if (failure) {
        return {"helo", "FAULT",
                "the password for HELO '" + alias + "' could not be " + (saving ? "saved" : "forgotten") + " \u2014 " +
                    *failure};
    }
    if (saving) {
        std::string where = keptWhere.empty() ? std::string() : " " + keptWhere;
        return {"helo", "system",
                "a password for HELO '" + alias + "' is saved" + where + " \u2014 not in the show file"};
    }
    if (keptWhere.empty())
        return {"helo", "system", "the password for HELO '" + alias + "' is forgotten on this computer"};
    return {"helo", "system", "the password for HELO '" + alias + "' is forgotten, no longer kept " + keptWhere};
}

}  // namespace HeloPasswordUI
