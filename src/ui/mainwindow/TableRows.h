#pragma once
// The model behind a table of the main window: its rows are a list the
// application object keeps (the Monitor's displayed rows, the cue table's
// display rows), counted and read at the moment the table asks, so a reload
// only tells the table that the list changed. Cells are drawn by the table's
// delegate; the text of a cell is also its display data, for the table's own
// keyboard search and for accessibility.
#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

class TableRows : public QAbstractTableModel {
    Q_OBJECT
public:
    // The column identifiers, in order, and each column's header title.
    TableRows(QStringList ids, QStringList titles, std::function<int()> count,
              std::function<QString(int row, const QString& id)> text, QObject* parent = nullptr);

    const QStringList& ids() const { return ids_; }
    // The list changed: the table counts and asks again.
    void reload();
    // Only these rows (ascending) changed: the table asks again for every
    // cell of each.
    void reloadRows(const std::vector<int>& rows);
    // The rows first..last leave (remove) or join (insert) the list: change
    // does it to the list, between the table's notices, so the table keeps
    // every other row, its selection and its place.
    void removeRowsBy(int first, int last, const std::function<void()>& change);
    void insertRowsBy(int first, int last, const std::function<void()>& change);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList ids_;
    QStringList titles_;
    std::function<int()> count_;
    std::function<QString(int, const QString&)> text_;
};
