#pragma once
// What one pop-up or text field of an action row holds, as plain values: the
// row's decisions work on these, and its widgets only show them.
#include <optional>
#include <string>
#include <vector>

struct RowPopup {
    std::vector<std::string> items;
    int selected = -1;  // -1: nothing selected
    bool shown = false;
    std::string tooltip;

    std::optional<std::string> title() const {
        if (selected < 0 || std::size_t(selected) >= items.size()) return std::nullopt;
        return items[std::size_t(selected)];
    }
    int indexOf(const std::string& t) const {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == t) return int(i);
        return -1;
    }
    // Selects the item titled t; nothing is added, and an unknown title
    // leaves the selection as it was.
    void select(const std::string& t) {
        if (const int i = indexOf(t); i >= 0) selected = i;
    }
    // Selects the item titled t, adding it at the end first when missing.
    void ensure(const std::string& t) {
        if (indexOf(t) < 0) items.push_back(t);
        select(t);
    }
    void selectIndex(int i) { selected = i >= 0 && std::size_t(i) < items.size() ? i : -1; }
};

struct RowField {
    std::string text;
    std::string placeholder;
    std::string tooltip;
    bool shown = false;
};
