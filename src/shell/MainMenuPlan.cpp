/*
 * Holds the main menu as one constant table and answers questions about its commands. menus() is
 * the source of titles, order and keys; keysBeforeFields() reads its keys from there, so a key
 * changed in the table changes in both places.
 */
#include "shell/MainMenuPlan.h"

namespace MainMenuPlan {

const std::vector<Menu>& menus() {
    using C = Command;
    // Separators are ordinary items with empty text, so code that walks the items must check the
    // command.
    const Item separator{"", "", C::separator};
    // No update item: the system's package manager updates programs here.
    static const std::vector<Menu> table{
        {"Parlane",
         {
             {"About Parlane", "", C::about},
             separator,
             {"Quit Parlane", "Ctrl+Q", C::quit},
         }},
        {"File",
         {
             {"New", "Ctrl+N", C::newDoc},
             {"Universe Window…", "Ctrl+U", C::universeWindow},
             {"GPIO Window…", "Ctrl+G", C::gpioWindow},
             separator,
             {"Open…", "Ctrl+O", C::openDoc},
             separator,
             {"Save", "Ctrl+S", C::saveDoc},
             {"Save As…", "Ctrl+Shift+S", C::saveDocAs},
         }},
        {"Control",
         {
             {"Enable", "Ctrl+E", C::enable},
             {"Disable", "Ctrl+Shift+E", C::disable},
         }},
        {"Edit",
         {
             {"Cut", "Ctrl+X", C::cut},
             {"Copy", "Ctrl+C", C::copy},
             {"Paste", "Ctrl+V", C::paste},
             {"Select All", "Ctrl+A", C::selectAll},
             separator,
             {"Find in Monitor", "Ctrl+F", C::findInMonitor},
         }},
        {"Help",
         {
             {"Parlane Manual", "Ctrl+?", C::manual},
             {"Quick Reference", "", C::quickReference},
             separator,
             {"Collect Support Report…", "", C::supportReport},
         }},
    };
    // The table is built on the first call and lives until the program ends, so references to it
    // stay valid.
    return table;
}

// The names are those of Qt's text-field slots, spelled exactly, since a slot looked up by name
// must match.
const char* editSlot(Command command) {
    switch (command) {
        case Command::cut:
            return "cut";
        case Command::copy:
            return "copy";
        case Command::paste:
            return "paste";
        case Command::selectAll:
            return "selectAll";
        default:
            return "";
    }
}

// Chosen by command, not by position, so reordering the menus is harmless. The result is "Ctrl+E",
// "Ctrl+Shift+E".
std::vector<std::string> keysBeforeFields() {
    std::vector<std::string> keys;
    for (const auto& menu : menus())
        for (const auto& item : menu.items)
            if (item.command == Command::enable || item.command == Command::disable) keys.push_back(item.key);
    return keys;
}

}  // namespace MainMenuPlan
