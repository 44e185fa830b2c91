#pragma once
// A table of the Settings tab: one row per entry of a list the application
// object keeps, in the plate's ruled look, with a header of capitals and one
// tool tip of its own. Its cells are widgets laid over the rows (editable
// text fields, pop-ups), made or reused by the part that owns the list; the
// model counts the list when told it changed and gives each cell's text to
// the table's own keyboard search and to accessibility.
//
// A reload fills every row again except one being typed in: an operator's
// unfinished text is never overwritten. A field counts as being typed in
// from its first typed key until its end of editing, which comes before any
// commit wired to it.
//
// Once told how each column gives way, the columns share the table's width
// and none stands past its edge: what each column cannot give is measured
// again at every reload from what its cells show.
#include "ui/settings/ColumnGive.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class FittedColumns;
class PlateField;

class SettingsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SettingsTableModel(QStringList titles, std::function<int()> count, std::function<QString(int, int)> text,
                       QObject* parent = nullptr);

    // The list changed: rows are added or taken at the end to match it, and
    // every row is asked again.
    void recount();
    // One row's texts changed; the count did not.
    void rowChanged(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList titles_;
    std::function<int()> count_;
    std::function<QString(int, int)> text_;
    int rows_ = 0;
};

class SettingsTableView : public QTableView {
    Q_OBJECT
public:
    struct Column {
        std::string id, title;
        double width = 0;  // points at text scale 1
    };
    // The widget of one cell: `reusable` is the one it has now (or null);
    // returning it keeps it, returning another replaces it.
    using CellMaker =
        std::function<QWidget*(SettingsTableView& table, int row, const std::string& column, QWidget* reusable)>;
    using CellText = std::function<QString(int row, const std::string& column)>;

    SettingsTableView(std::vector<Column> columns, std::function<int()> count, CellText text, CellMaker cell,
                      const QString& headerTip, QWidget* parent = nullptr);

    const std::vector<Column>& columns() const { return columns_; }
    // The list changed: see above.
    void reload();
    // The same, but only while no text field of the table's window takes
    // typing: a reload after a change made elsewhere waits for the next one
    // rather than disturb an operator typing in another table. Returns
    // whether it reloaded.
    bool reloadUnlessTyping();
    // From now on the columns (in order, as each gives) share the table's
    // width: see above.
    void fitColumns(const std::vector<ColumnGive>& gives);
    // What each column (by its order) needs now, from its title and what its
    // cells show: the width it keeps while any other column can still give
    // (a value's longest text, a cut text's few characters, a control), and
    // the least it gives down to after that (a value cut with "…", never
    // narrower than its title), and whether no row shows anything in it.
    // Empty before fitColumns.
    struct Needs {
        std::vector<int> keep, least;
        std::vector<bool> empty;
    };
    Needs columnNeeds() const;
    // A text field of the table's window has the focus and takes typing.
    bool windowTyping() const;
    // One entry changed: its row is filled again, unless it is being typed
    // in; a row outside the table does nothing.
    void reloadRow(int row);
    // Only the cells of the named columns, at each row given: the rest of
    // each row is left as it is. Rows outside the table, the row being
    // typed in and names no column has are left alone.
    void reloadCells(const std::vector<int>& rows, const std::vector<std::string>& columns);
    // The row whose field is being typed in, if any.
    std::optional<int> rowBeingEdited() const;
    QWidget* cellWidget(int row, const std::string& column) const;
    // The selected row, or -1.
    int selectedRow() const;

    // The editable text cell under an identifier: `reusable` when it is a
    // field of that identifier, else a new one (plain, borderless, in the
    // rows' font), told to `onNew` once its typing is followed here, so
    // that what `onNew` connects runs after the table knows editing ended.
    PlateField* editableCell(QWidget* reusable, const QString& identifier,
                             const std::function<void(PlateField*)>& onNew);

protected:
    // At its top or bottom, or with every row in view, the wheel goes on
    // to the page around the table.
    void wheelEvent(QWheelEvent* event) override;

private:
    void fillRow(int row);
    // The columns' least widths and empty columns again, from the cells of
    // now; nothing before fitColumns.
    void refitColumns();
    // What a column needs for its title, and for one cell's text or control.
    int titleNeed(std::size_t column) const;
    int cellNeed(std::size_t column, int row, int valueGap) const;

    std::vector<Column> columns_;
    std::vector<ColumnGive> gives_;
    FittedColumns* fitted_ = nullptr;
    SettingsTableModel* model_ = nullptr;
    CellMaker cell_;
};
