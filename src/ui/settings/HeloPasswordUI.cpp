/*
 * Puts together the words of the password dialog and of the monitor rows that answer it. The
 * dialog takes its informative text from heloPasswordWords, and that text and outcomeRow both
 * choose between "saved" and "kept" by whether the store lasts. Nothing is remembered between
 * calls: the caller says each time whether a password exists and how the store answered.
 */
#include "ui/settings/HeloPasswordUI.h"

namespace HeloPasswordUI {

std::string heloPasswordWords(bool has, const Place& place) {
    std::string out = "Only for a HELO with User Authentication on. ";
    out += "Kept " + place.keptWhere + ", not in the show file. ";
    // Where no keyring answers the operator must know to type it again
    // after a restart, before the show depends on it.
    if (!place.lasts) out += "No keyring answers on this computer: type it again each time Parlane starts. ";
    out += "Sent to the HELO as its own web page sends it, unencrypted. ";
    const char* verb = place.lasts ? "saved" : "kept";
    out += std::string(has ? "One is " : "None is ") + verb + " now.";
    return out;
}

Dialog dialog(const std::string& alias, bool has, const Place& place) {
    Dialog d;
    d.title = "Parlane";
    d.message = "Password for HELO \u201c" + alias + "\u201d";
    d.informative = heloPasswordWords(has, place);
    d.placeholder = has ? "a new password" : "the HELO\u2019s password";
    d.buttons = {saveTitle, cancelTitle};
    // Offered only when there is a password to forget; appended last, it leaves Save first as the
    // default.
    if (has) d.buttons.push_back(forgetTitle);
    return d;
}

Row noSelectionRow() { return {"helo", "system", "select a HELO in the table first, then Password\u2026"}; }

Row outcomeRow(const std::string& alias, bool saving, const std::optional<std::string>& failure, const Place& place) {
    // A failure is settled first, so the rows below speak only of a store that did as it was
    // asked.
    if (failure) {
        return {"helo", "FAULT",
                "the password for HELO '" + alias + "' could not be " + (saving ? "saved" : "forgotten") + " \u2014 " +
                    *failure};
    }
    // The leading space belongs to the phrase, so an empty place leaves no double space in the
    // sentence.
    const std::string where = place.keptWhere.empty() ? std::string() : " " + place.keptWhere;
    if (saving && place.lasts)
        return {"helo", "system",
                "a password for HELO '" + alias + "' is saved" + where + " \u2014 not in the show file"};
    if (saving)
        return {"helo", "system",
                "a password for HELO '" + alias + "' is kept" + where +
                    " \u2014 no keyring answers on this computer, and the show file never holds it"};
    // Without a place, "no longer kept" would have nothing to follow it, so the sentence names
    // this computer instead.
    if (where.empty()) return {"helo", "system", "the password for HELO '" + alias + "' is forgotten on this computer"};
    return {"helo", "system", "the password for HELO '" + alias + "' is forgotten, no longer kept" + where};
}

}  // namespace HeloPasswordUI
