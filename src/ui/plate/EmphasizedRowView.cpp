/*
 * Copies the active selection colours over the inactive ones in a view's own palette, leaving
 * other roles alone.
 */
#include "ui/plate/EmphasizedRowView.h"

#include <QAbstractItemView>

void EmphasizedRowView::apply(QAbstractItemView* view) {
    if (!view) return;
    QPalette p = view->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    view->setPalette(p);
}
