#pragma once
// The main menu as a table: its menus, their items in order, each item's
// key and what it does. Built once into menus the application object keeps;
// every window shows the same ones.
#include <string>
#include <vector>

namespace MainMenuPlan {

enum class Command {
    separator,
    about,
    quit,
    newDoc,
    universeWindow,
    gpioWindow,
    openDoc,
    saveDoc,
    saveDocAs,
    enable,
    disable,
    cut,
    copy,
    paste,
    selectAll,
    findInMonitor,
    manual,
    quickReference,
    supportReport,
};

struct Item {
    std::string title;  // empty for a separator
    std::string key;    // in the portable form of a key sequence ("Ctrl+Shift+S"); empty: none
    Command command;
    bool enabled = true;  // false: present, but what it opens is not in this build
    bool operator==(const Item&) const = default;
};

struct Menu {
    std::string title;
    std::vector<Item> items;
};

// The application menu ("Parlane"), "File", "Control", "Edit", "Help".
const std::vector<Menu>& menus();

// What the Edit items ask of the focused field (its slot); empty for others.
const char* editSlot(Command command);

// The keys that act from anywhere in the window, a focused text field
// included: the gate's, Enable and Disable. A field that would take one for
// its own editing (a line edit's Ctrl+E, end of line) is refused it.
std::vector<std::string> keysBeforeFields();

}  // namespace MainMenuPlan
