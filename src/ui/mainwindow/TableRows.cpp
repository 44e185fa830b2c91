/*
 * Answers a view's questions about a list that is kept elsewhere, calling count_ and text_ afresh
 * for each one. Since no row is held here, a change to the list reaches the view only through the
 * reload calls or the two methods that wrap the change in begin and end notices.
 */
#include "ui/mainwindow/TableRows.h"

TableRows::TableRows(QStringList ids, QStringList titles, std::function<int()> count,
                     std::function<QString(int, const QString&)> text, QObject* parent)
    : QAbstractTableModel(parent),
      ids_(std::move(ids)),
      titles_(std::move(titles)),
      count_(std::move(count)),
      text_(std::move(text)) {}

void TableRows::reload() {
    beginResetModel();
    endResetModel();
}

int TableRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_(); }

int TableRows::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(ids_.size()); }

QVariant TableRows::data(const QModelIndex& index, int role) const {
    // The row is checked against the count of the moment, because an index may be older than the
    // list's last change.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count_() || index.column() >= ids_.size())
        return {};
    return text_(index.row(), ids_[index.column()]);
}

QVariant TableRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles_.size()) return {};
    return titles_[section];
}

void TableRows::reloadRows(const std::vector<int>& rows) {
    // One signal per run of adjacent rows: each costs the view a pass.
    const int last = columnCount() - 1;
    // Rows 3, 4, 5 and 9 give two signals, 3 to 5 and 9 alone; an empty list gives none.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
        Q_EMIT dataChanged(index(rows[i], 0), index(rows[j - 1], last));
        i = j;
    }
}

void TableRows::removeRowsBy(int first, int last, const std::function<void()>& change) {
    // The view must hear of the removal while the list still has the rows, and change must take
    // out exactly last - first + 1 of them, or the view's count and rowCount() part ways.
    beginRemoveRows({}, first, last);
    change();
    endRemoveRows();
}

void TableRows::insertRowsBy(int first, int last, const std::function<void()>& change) {
    beginInsertRows({}, first, last);
    change();
    endInsertRows();
}
