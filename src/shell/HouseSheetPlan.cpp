/*
 * Pure functions that map the sheet's content and input to a choice; the presence of a confirm
 * title, which picks the buttons here, also gives the question flag.
 */
#include "shell/HouseSheetPlan.h"

namespace HouseSheetPlan {

std::vector<Button> buttons(const std::optional<std::string>& confirmTitle) {
    if (!confirmTitle) return {{"OK", "close this message", Role::confirm, Key::enter, false}};
    return {
        {"Cancel", "leave everything as it is (Esc)", Role::cancel, Key::escape, false},
        {*confirmTitle, *confirmTitle + " — as described above", Role::confirm, Key::enter, true},
    };
}

NoteLayout noteLayout(const std::optional<std::string>& note) {
    if (!note || note->empty()) return NoteLayout::hidden;
    // A single space decides: "show.txt" is elided, "could not open" wraps.
    return note->find(' ') != std::string::npos ? NoteLayout::wrap : NoteLayout::elideMiddle;
}

Press onKey(Key key, bool question) {
    if (key == Key::enter) return Press::confirm;
    return question ? Press::cancel : Press::nothing;
}

Press onCloseRequest(bool question) { return question ? Press::cancel : Press::nothing; }

} // namespace HouseSheetPlan
