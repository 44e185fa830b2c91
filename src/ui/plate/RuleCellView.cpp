/*
 * Draws a cell's share of its row's group rule, looking up the start among the sibling widgets at
 * each paint. No header position is stored here, so a header that moves or is retitled takes
 * effect at this cell's next repaint.
 */
#include "ui/plate/RuleCellView.h"

#include "ui/plate/GroupHeaderCellView.h"

#include <QPainter>

#include <algorithm>

RuleCellView::RuleCellView(QWidget* parent) : QWidget(parent) {}

void RuleCellView::setOn(bool on) {
    on_ = on;
    update();
}

void RuleCellView::setStartX(double x) {
    startX_ = x;
    update();
}

double RuleCellView::lineStartFrom(std::optional<double> headerRuleStart, double cellX, double startX) {
    // With the title ending at 120, a cell at 80 starts its line at 40; one at 200 would get -80
    // and starts at 0.
    return std::max(0.0, headerRuleStart ? *headerRuleStart - cellX : startX);
}

double RuleCellView::lineStart() const {
    std::optional<double> header;
    if (QWidget* row = parentWidget()) {
        // The cells of one row share its height; a table's other rows may
        // hold their own headers beside this cell's parent.
        const QRect mine = geometry();
        for (QObject* child : row->children()) {
            auto* h = qobject_cast<GroupHeaderCellView*>(child);
            // Only a header overlapping this cell vertically counts as its row's.
            if (!h || h->geometry().bottom() < mine.top() || h->geometry().top() > mine.bottom()) continue;
            header = h->geometry().x() + GroupHeaderCellView::ruleStart(h->title(), h->on());
            break;
        }
    }
    return lineStartFrom(header, geometry().x(), startX_);
}

void RuleCellView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    GroupHeaderCellView::drawRule(p, rect(), lineStart(), on_);
}
