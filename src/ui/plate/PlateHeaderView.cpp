/*
 * Paints a table header entirely in plate colours and answers its tool-tip requests. Painting
 * walks the sections in visual order and hands those that meet the dirty area to paintSection(),
 * which cuts long titles using the same inset that the tip code measures with. The header-wide tip
 * is kept in houseTip_ and copied into toolTip(); clearing the tips empties only the copy, which
 * is put back on a later event-loop turn.
 */
#include "ui/plate/PlateHeaderView.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateLabels.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

PlateHeaderView::PlateHeaderView(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
}

void PlateHeaderView::setHouseTip(std::optional<QString> tip) {
    houseTip_ = std::move(tip);
    restoreTip();
}

void PlateHeaderView::restoreTip() {
    if (houseTip_ && toolTip() != *houseTip_) setToolTip(*houseTip_);
}

void PlateHeaderView::removeAllToolTips() {
    setToolTip(QString());
    if (!houseTip_) return;
    // restoreTip() reads houseTip_ when it runs, so a tip set in the meantime is the one shown.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<PlateHeaderView>(this)] {
            if (self) self->restoreTip();
        },
        Qt::QueuedConnection);
}

void PlateHeaderView::showEvent(QShowEvent* event) {
    QHeaderView::showEvent(event);
    restoreTip();
}

bool PlateHeaderView::viewportEvent(QEvent* event) {
    // Over any column the header's own tip, not the column's; over a title
    // cut short by its column, the whole title first.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Past the last section this is -1: the title stays empty, cut is false, and sectionSize()
        // is not asked.
        const int logical = logicalIndexAt(help->pos());
        const QString title = model() && logical >= 0
                                  ? model()->headerData(logical, orientation(), Qt::DisplayRole).toString()
                                  : QString();
        const bool cut = !title.isEmpty() &&
                         fontMetrics().horizontalAdvance(title) > sectionSize(logical) - 2 * titleInset;
        const QString tip = cut ? PlateLabels::plainTip(toolTip().isEmpty() ? title : title + "\n\n" + toolTip())
                                : toolTip();
        // With no tip to show, the base class takes over and can show the model's own tip for the
        // column.
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
    }
    return QHeaderView::viewportEvent(event);
}

void PlateHeaderView::paintEvent(QPaintEvent* event) {
    // Drawn here whole, past the last column too: the style's header and
    // its empty area are not the plate's.
    QPainter p(viewport());
    const QRect area = event->rect();
    p.fillRect(area, Plate::cell());
    p.fillRect(QRect(area.left(), viewport()->height() - 1, area.width(), 1), Plate::frameLine());
    const bool across = orientation() == Qt::Horizontal;
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical)) continue;
        // The viewport position already includes scrolling, so it can be negative for a section
        // partly scrolled out.
        const int at = sectionViewportPosition(logical);
        const int size = sectionSize(logical);
        const QRect r = across ? QRect(at, 0, size, viewport()->height()) : QRect(0, at, viewport()->width(), size);
        if (r.intersects(area)) paintSection(&p, r, logical);
    }
}

void PlateHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // A section of zero size gives an invalid rectangle.
    if (!rect.isValid()) return;
    painter->save();
    painter->fillRect(rect, Plate::cell());
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Plate::frameLine());
    // The divider covers the middle half of the last pixel column: in a header 24 high it starts
    // at 6 and is 12 long.
    painter->fillRect(QRect(rect.right(), rect.top() + rect.height() / 4, 1, rect.height() / 2),
                      Plate::withAlpha(Plate::frameLine(), 0.6));
    const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
    const QRect text = rect.adjusted(titleInset, 0, -titleInset, 0);
    // A column no wider than both insets has no room for a title, not even the ellipsis.
    if (!title.isEmpty() && text.width() > 0) {
        painter->setFont(font());
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    }
    painter->restore();
}
