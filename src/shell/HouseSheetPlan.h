#pragma once
// The decisions of the house sheet, apart from its widgets: which buttons it
// has and what their titles, tooltips and keys are, how the note is laid
// out, and what the keys and the window's close request do.
#include <optional>
#include <string>
#include <vector>

namespace HouseSheetPlan {

inline constexpr int contentWidth = 520;  // the sheet's content, points
inline constexpr int textWidth = 484;     // the message and note lines
inline constexpr int messageLines = 4;    // at most
inline constexpr int noteLines = 3;       // at most, when the note wraps
inline constexpr double messageSize = 13; // points: semibold mono in ink
inline constexpr double noteSize = 10;    // points: mono in faint ink
inline constexpr int columnSpacing = 12;  // between caption, message, note and buttons
inline constexpr int buttonSpacing = 10;
inline constexpr int margin = 18;         // top, left and right
inline constexpr int bottomMargin = 14;

enum class Role { cancel, confirm };
enum class Key { escape, enter };

struct Button {
    std::string title;
    std::string tooltip;
    Role role;
    Key key;
    bool alarmTint;  // the confirm button of a question does something that cannot be undone
    bool operator==(const Button&) const = default;
};

// In the order they sit at the right end of the sheet. A question (a
// confirm title) has Cancel and the confirm button; a message has OK.
std::vector<Button> buttons(const std::optional<std::string>& confirmTitle);

enum class NoteLayout {
    hidden,       // no note, or an empty one: no gap line either
    wrap,         // a sentence: wraps at word boundaries
    elideMiddle,  // one word (a path, a file name): one line, shortened in the middle
};
NoteLayout noteLayout(const std::optional<std::string>& note);

// What the operator's keys and the window's close request do. The sheet has
// no other way to close: Escape and closing act as Cancel on a question and
// do nothing on a message, which only OK (or Return) closes.
enum class Press { nothing, cancel, confirm };
Press onKey(Key key, bool question);
Press onCloseRequest(bool question);

} // namespace HouseSheetPlan
