#include "ui/mainwindow/FittedColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

FittedColumns::FittedColumns(QTableView* table, std::vector<ColumnFit::Column> columns)
    : QObject(table), header_(table->horizontalHeader()), viewport_(table->viewport()), columns_(std::move(columns)) {}

FittedColumns* FittedColumns::install(QTableView* table, std::vector<ColumnFit::Column> columns) {
    auto* f = new FittedColumns(table, std::move(columns));
    QHeaderView* header = table->horizontalHeader();
    // The fitter decides every width: nothing stretches on its own.
    header->setStretchLastSection(false);
    header->setCascadingSectionResizes(false);
    for (int i = 0; i < int(f->columns_.size()) && i < header->count(); ++i) {
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        f->fitting_ = true;
        header->resizeSection(i, f->columns_[std::size_t(i)].wanted);
        f->fitting_ = false;
    }
    QObject::connect(header, &QHeaderView::sectionResized, f,
                     [f](int logical, int, int newSize) { f->resized(logical, newSize); });
    table->viewport()->installEventFilter(f);
    f->refit();
    return f;
}

void FittedColumns::takeWidths() {
    if (!header_) return;
    const QHeaderView* header = header_;
    for (int i = 0; i < int(columns_.size()) && i < header->count(); ++i)
        if (!yields(std::size_t(i))) columns_[std::size_t(i)].wanted = header->sectionSize(i);
    refit();
}

bool FittedColumns::yields(std::size_t i) const {
    // As ColumnFit has it: empty columns give way only to columns with
    // something in them.
    return columns_[i].empty &&
           std::any_of(columns_.begin(), columns_.end(), [](const ColumnFit::Column& c) { return !c.empty; });
}

void FittedColumns::setEmpty(const std::vector<bool>& empty) {
    bool changed = false;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const bool e = i < empty.size() && empty[i];
        changed |= columns_[i].empty != e;
        columns_[i].empty = e;
    }
    if (changed) refit();
}

void FittedColumns::setLeast(const std::vector<int>& least, const std::vector<int>& keep) {
    bool changed = false;
    for (std::size_t i = 0; i < columns_.size() && i < least.size(); ++i) {
        const int kept = i < keep.size() ? keep[i] : 0;
        changed |= columns_[i].least != least[i] || columns_[i].keep != kept;
        columns_[i].least = least[i];
        columns_[i].keep = kept;
    }
    if (changed) refit();
}

void FittedColumns::refit(std::optional<int> held) {
    // A table not on screen has no width yet: it is fitted when it shows,
    // from the widths its columns want.
    if (!header_ || !viewport_ || fitting_ || !viewport_->isVisible()) return;
    QHeaderView* header = header_;
    // The stretch of a restored layout would fight the fitting.
    header->setStretchLastSection(false);
    std::vector<ColumnFit::Column> shown;
    std::vector<int> logical;
    std::optional<int> heldShown;
    for (int i = 0; i < int(columns_.size()) && i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        if (held && *held == i) heldShown = int(shown.size());
        shown.push_back(columns_[std::size_t(i)]);
        logical.push_back(i);
    }
    const auto widths = ColumnFit::fit(shown, viewport_->width(), heldShown);
    fitting_ = true;
    for (std::size_t k = 0; k < widths.size(); ++k)
        if (header->sectionSize(logical[k]) != widths[k]) header->resizeSection(logical[k], widths[k]);
    fitting_ = false;
}

void FittedColumns::resized(int logical, int newSize) {
    if (fitting_ || logical < 0 || logical >= int(columns_.size())) return;
    columns_[std::size_t(logical)].wanted = newSize;
    if (!viewport_ || !viewport_->isVisible()) return;
    refit(logical);
    // What shows after a drag is the layout the operator wants: a narrower
    // window and back again brings it back as it was.
    const QHeaderView* header = header_;
    for (int i = 0; i < int(columns_.size()) && header && i < header->count(); ++i)
        // An empty column is held at its least: what it wants waits for
        // its texts.
        if (!header->isSectionHidden(i) && (i == logical || !yields(std::size_t(i))))
            columns_[std::size_t(i)].wanted = header->sectionSize(i);
}

bool FittedColumns::eventFilter(QObject* watched, QEvent* event) {
    // A table laid out while its page was hidden has its width only when
    // the page shows.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == viewport_.data()) refit();
    return QObject::eventFilter(watched, event);
}
