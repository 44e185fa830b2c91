#include "ui/mainwindow/RowTableLook.h"

#include "ui/mainwindow/FittedColumns.h"
#include "ui/plate/EmphasizedRowView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateHeaderView.h"
#include "ui/plate/RowSelection.h"

#include <QFontMetricsF>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace RowTableLook {

void dressTable(QTableView* table) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setWordWrap(false);
    // The plate's selection laid lightly under the cells' inks, which the
    // delegates keep readable on it.
    QPalette tp = table->palette();
    tp.setColor(QPalette::Active, QPalette::Highlight, RowSelection::fill());
    table->setPalette(tp);
    EmphasizedRowView::apply(table);
}

ColumnFit::Column scaledColumn(double width, double minWidth, bool flexible) {
    return {int(Plate::colW(width)), int(Plate::colW(minWidth)), flexible};
}

FittedColumns* dressHeader(PlateHeaderView* header, QTableView* table, std::vector<ColumnFit::Column> columns) {
    const auto caps = Plate::capsAttributes(8.5, Plate::inkFaint(), 1.2);
    header->setFont(caps.font);
    QPalette hp = header->palette();
    hp.setColor(QPalette::ButtonText, caps.color);
    header->setPalette(hp);
    // Every column wants at least its whole title, an empty one too; only
    // a table too narrow for them all cuts a title short.
    if (const QAbstractItemModel* model = table->model()) {
        const QFontMetricsF metrics(caps.font);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QString title = model->headerData(int(i), Qt::Horizontal, Qt::DisplayRole).toString();
            if (title.isEmpty()) continue;
            columns[i].title = int(std::ceil(metrics.horizontalAdvance(title))) + 2 * PlateHeaderView::titleInset + 1;
            columns[i].wanted = std::max(columns[i].wanted, columns[i].title);
        }
    }
    return FittedColumns::install(table, std::move(columns));
}

}  // namespace RowTableLook
