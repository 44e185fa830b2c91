#include "ui/mainwindow/RowTableLook.h"

#include "ui/plate/EmphasizedRowView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateHeaderView.h"

#include <QTableView>

namespace RowTableLook {

void dressTable(QTableView* table) {
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setWordWrap(false);
    // The plate's selection under the cells' own inks.
    QPalette tp = table->palette();
    tp.setColor(QPalette::Active, QPalette::Highlight, Plate::selection());
    table->setPalette(tp);
    EmphasizedRowView::apply(table);
}

void dressHeader(PlateHeaderView* header, const std::vector<double>& widths) {
    const auto caps = Plate::capsAttributes(8.5, Plate::inkFaint(), 1.2);
    header->setFont(caps.font);
    QPalette hp = header->palette();
    hp.setColor(QPalette::ButtonText, caps.color);
    header->setPalette(hp);
    for (int i = 0; i < int(widths.size()); ++i) {
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        header->resizeSection(i, int(Plate::colW(widths[std::size_t(i)])));
    }
    header->setStretchLastSection(true);
}

}  // namespace RowTableLook
