// The width rules of the window's rows (see PlateWidths.h).
#include "ui/plate/PlateWidths.h"

#include "ui/plate/ElidingLabel.h"

#include <QBoxLayout>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

void PlateWidths::giveWidth(QWidget* view, double preferred, double floor) {
    if (!view) return;
    const int most = static_cast<int>(std::ceil(preferred));
    view->setMinimumWidth(static_cast<int>(std::lround(std::min(floor, preferred))));
    view->setMaximumWidth(most);
    // Room to spare goes to it, up to the preferred width, before it goes to
    // a row's plain free space; in a short row it shrinks towards its floor
    // while the views that keep their natural width do not. (A stretch
    // factor would split the row evenly and cut a long title first.)
    QSizePolicy policy = view->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    view->setSizePolicy(policy);
}

void PlateWidths::yieldsToWindow(ElidingLabel* label, double floor) {
    if (!label) return;
    label->setWordWrap(false);
    label->setMinimumWidth(static_cast<int>(std::lround(floor)));
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    label->setSizePolicy(policy);
}

namespace {

// A view with nothing in it: no children, no layout, no size of its own.
bool isEmptySpacer(const QWidget* w) {
    return w->metaObject() == &QWidget::staticMetaObject && !w->layout() && w->children().isEmpty() &&
           w->minimumWidth() == 0 && w->maximumWidth() == QWIDGETSIZE_MAX;
}

void tameLayout(QLayout* layout) {
    auto* box = qobject_cast<QBoxLayout*>(layout);
    const bool across =
        box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) {
            tameLayout(inner);
        } else if (QWidget* w = item->widget(); w && across && isEmptySpacer(w)) {
            // Wants no width, and takes what the real content leaves.
            QSizePolicy policy = w->sizePolicy();
            policy.setHorizontalPolicy(QSizePolicy::Expanding);
            policy.setHorizontalStretch(0);
            w->setSizePolicy(policy);
        }
    }
}

} // namespace

void PlateWidths::tameSpacers(QWidget* view) {
    if (!view) return;
    if (QLayout* layout = view->layout()) tameLayout(layout);
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) tameSpacers(child);
}
