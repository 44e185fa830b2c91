#pragma once
// One check over a window's tables that every column stands inside its
// table: no column reaches past the table's visible width, and no table
// shows a horizontal scroll bar to reach one. It names each table that does
// either, with how far its columns reach and the width it shows.
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

#include <string>
#include <vector>

namespace columnsinview {

inline std::string tableName(const QTableView* t) {
    return t->objectName().isEmpty() ? std::string(t->metaObject()->className()) : t->objectName().toStdString();
}

// Every table shown in the window of `root` whose columns do not all stand
// inside it, said as the operator would say it (textfit::listed lists them).
inline std::vector<std::string> pastView(QWidget* root) {
    std::vector<std::string> out;
    QWidget* window = root->window();
    QList<QTableView*> tables = root->findChildren<QTableView*>();
    if (auto* t = qobject_cast<QTableView*>(root)) tables.push_back(t);
    for (QTableView* t : tables) {
        if (!t->isVisibleTo(window) || t->width() <= 0) continue;
        const QHeaderView* header = t->horizontalHeader();
        const int reach = header->length();
        const int room = t->viewport()->width();
        // A pixel over is the layouts' rounding, not a column out of view.
        if (reach > room + 1)
            out.push_back(tableName(t) + ": its columns reach " + std::to_string(reach) + " in a view " +
                          std::to_string(room) + " wide");
        if (t->horizontalScrollBar()->isVisibleTo(window))
            out.push_back(tableName(t) + ": a horizontal scroll bar shows");
    }
    return out;
}

}  // namespace columnsinview
