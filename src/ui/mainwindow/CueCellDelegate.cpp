#include "ui/mainwindow/CueCellDelegate.h"

#include "ui/plate/GroupHeaderCellView.h"
#include "ui/plate/LevelCellView.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/RuleCellView.h"

#include <QPainter>
#include <QTableView>

CueCellDelegate::CueCellDelegate(CellAt cellAt, QStringList columnIDs, QObject* parent)
    : QStyledItemDelegate(parent), cellAt_(std::move(cellAt)), ids_(std::move(columnIDs)) {}

void CueCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString id = index.column() < ids_.size() ? ids_[index.column()] : QString();
    const auto cell = cellAt_(index.row(), id);
    const QRectF bounds(option.rect);
    // A selected row's texts in inks that read on the selection under them.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->setClipRect(option.rect);
    switch (cell.kind) {
        case CueCells::Kind::text:
            MonoCellView::draw(*painter, bounds, QString::fromStdString(cell.text), cellInkColor(cell.ink, selected),
                               cell.indent);
            break;
        case CueCells::Kind::header:
            GroupHeaderCellView::draw(*painter, bounds, QString::fromStdString(cell.text), cell.on);
            break;
        case CueCells::Kind::rule: {
            // The rule runs on from where the title in the name column ends.
            std::optional<double> titleEnd;
            const auto* table = qobject_cast<const QTableView*>(option.widget);
            const int nameColumn = int(ids_.indexOf("name"));
            if (table && nameColumn >= 0) {
                const auto title = cellAt_(index.row(), "name");
                const QRect nameRect = table->visualRect(index.sibling(index.row(), nameColumn));
                titleEnd = nameRect.x() + GroupHeaderCellView::ruleStart(QString::fromStdString(title.text), title.on);
            }
            GroupHeaderCellView::drawRule(*painter, bounds, RuleCellView::lineStartFrom(titleEnd, bounds.x(), 0),
                                          cell.on);
            break;
        }
        case CueCells::Kind::level:
            LevelCellView::draw(*painter, bounds, QString::fromStdString(cell.text), cellInkColor(cell.ink, selected),
                                cell.on);
            break;
        default:
            break;  // empty, or a control of its own
    }
    painter->restore();
}
