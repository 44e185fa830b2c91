#include "ui/settings/SettingsTable.h"

#include "ui/mainwindow/FittedColumns.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/NestedScrollView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateHeaderView.h"
#include "ui/plate/PlateLabels.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A column's width on screen. The plate widens columns by its own steps,
// but the rows' text grows faster than they do in the large layout: a host
// or a MAC typed whole would show cut. The columns grow with the text, never
// below the plate's width.
double settingsColumnWidth(double width) {
    // The rows' font against its size at the usual scale, where the widths
    // were chosen.
    const double textGrowth =
        Plate::rowFont().pointSizeF() / Plate::qtPoints(Plate::fontSizeAt(11.5, Plate::defaultScale));
    // A grown font's glyphs round up a little wider than its size: a few
    // pixels more keep a column's longest value whole.
    if (textGrowth <= 1) return Plate::colW(width);
    return std::max(Plate::colW(width), std::ceil(width * textGrowth) + 8);
}

constexpr const char* kSettingsTableTyping = "settingsTableTyping";

// The room kept after a value's text, so that it never runs into the next
// column's: a blank of the rows' font.
int settingsValueGap() {
    return int(std::ceil(QFontMetricsF(Plate::rowFont()).horizontalAdvance(QLatin1Char(' '))));
}
// What a text that ends in "…" keeps at the least: four characters and the
// ellipsis.
int settingsElidedLeast() { return int(std::ceil(MonoCellView::fittingWidth(QStringLiteral("0000\u2026")))); }
// What a field of one line takes beside its text: the line edit's own
// margin of two pixels each side, and a pixel for the cursor at its end.
constexpr int kSettingsFieldInsets = 5;

// Under the cells' widgets only the row's ground and selection are drawn:
// the cell's text is the widget's to show.
class SettingsCellUnderlay : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, view);
    }
    // A cell's text cut at its column's width shows whole as its tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (MonoCellView::showWholeText(event, view, option.rect, index.data(Qt::DisplayRole).toString())) return true;
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

}  // namespace

SettingsTableModel::SettingsTableModel(QStringList titles, std::function<int()> count,
                                       std::function<QString(int, int)> text, QObject* parent)
    : QAbstractTableModel(parent), titles_(std::move(titles)), count_(std::move(count)), text_(std::move(text)) {
    rows_ = std::max(0, count_());
}

void SettingsTableModel::recount() {
    const int now = std::max(0, count_());
    if (now > rows_) {
        beginInsertRows({}, rows_, now - 1);
        rows_ = now;
        endInsertRows();
    } else if (now < rows_) {
        beginRemoveRows({}, now, rows_ - 1);
        rows_ = now;
        endRemoveRows();
    }
    if (rows_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

void SettingsTableModel::rowChanged(int row) {
    if (row >= 0 && row < rows_ && columnCount() > 0) Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int SettingsTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int SettingsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant SettingsTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_ || index.row() >= count_() ||
        index.column() >= titles_.size())
        return {};
    return text_(index.row(), index.column());
}

QVariant SettingsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles_.size()) return {};
    return titles_[section];
}

SettingsTableView::SettingsTableView(std::vector<Column> columns, std::function<int()> count, CellText text,
                                     CellMaker cell, const QString& headerTip, QWidget* parent)
    : QTableView(parent), columns_(std::move(columns)), cell_(std::move(cell)) {
    QStringList titles;
    for (const auto& c : columns_) titles << QString::fromStdString(c.title).toUpper();
    model_ = new SettingsTableModel(
        titles, std::move(count),
        [this, text = std::move(text)](int row, int column) { return text(row, columns_[std::size_t(column)].id); },
        this);
    PlateLabels::ruleTable(this);
    setModel(model_);
    setItemDelegate(new SettingsCellUnderlay(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);

    auto* header = static_cast<PlateHeaderView*>(horizontalHeader());
    const auto caps = Plate::capsAttributes(8.5, Plate::inkFaint(), 1.2);
    header->setFont(caps.font);
    QPalette hp = header->palette();
    hp.setColor(QPalette::ButtonText, caps.color);
    header->setPalette(hp);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        header->resizeSection(int(i), int(std::lround(settingsColumnWidth(columns_[i].width))));
    header->setHouseTip(headerTip);
    reload();
}

void SettingsTableView::reload() {
    const auto editing = rowBeingEdited();
    model_->recount();
    for (int row = 0; row < model_->rowCount(); ++row)
        if (row != editing) fillRow(row);
    refitColumns();
}

void SettingsTableView::fitColumns(const std::vector<ColumnGive>& gives) {
    gives_ = gives;
    gives_.resize(columns_.size(), ColumnGive::value);
    std::vector<ColumnFit::Column> fit;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const int title = titleNeed(c);
        const int scaled = horizontalHeader()->sectionSize(int(c));
        switch (gives_[c]) {
            case ColumnGive::value:
                fit.push_back({std::max(scaled, title), title, true, false, title, 0, title});
                break;
            case ColumnGive::elides:
                fit.push_back({std::max(scaled, title), title, true, false, title, 1, title});
                break;
            case ColumnGive::never:
                // As wide as its control and its title, whatever width the
                // column was first given: its room is the texts'.
                fit.push_back({title, title, false, false, title, 0, title});
                break;
        }
    }
    fitted_ = FittedColumns::install(this, std::move(fit));
    refitColumns();
}

int SettingsTableView::titleNeed(std::size_t column) const {
    const QString title = model_->headerData(int(column), Qt::Horizontal, Qt::DisplayRole).toString();
    if (title.isEmpty()) return 0;
    const QFontMetricsF metrics(horizontalHeader()->font());
    return int(std::ceil(metrics.horizontalAdvance(title))) + 2 * PlateHeaderView::titleInset + 1;
}

int SettingsTableView::cellNeed(std::size_t column, int row, int gap) const {
    const QModelIndex at = model_->index(row, int(column));
    const QWidget* cell = indexWidget(at);
    if (const auto* field = qobject_cast<const PlateField*>(cell)) {
        const QString text = field->text().isEmpty() ? field->placeholderText() : field->text();
        if (text.isEmpty()) return 0;
        const QMargins inner = field->textMargins();
        const QMargins outer = field->contentsMargins();
        return int(std::ceil(QFontMetricsF(field->font()).horizontalAdvance(text))) + inner.left() + inner.right() +
               outer.left() + outer.right() + kSettingsFieldInsets + gap;
    }
    if (const auto* mono = qobject_cast<const MonoCellView*>(cell))
        return mono->text().isEmpty() ? 0 : int(std::ceil(MonoCellView::fittingWidth(mono->text(), mono->indent())));
    if (cell && !cell->isHidden()) return std::max(cell->sizeHint().width(), cell->minimumSizeHint().width());
    const QString text = model_->data(at, Qt::DisplayRole).toString();
    return text.isEmpty() ? 0 : int(std::ceil(MonoCellView::fittingWidth(text)));
}

SettingsTableView::Needs SettingsTableView::columnNeeds() const {
    Needs needs;
    const int gap = settingsValueGap();
    for (std::size_t c = 0; c < gives_.size(); ++c) {
        int need = 0;
        for (int row = 0; row < model_->rowCount(); ++row) need = std::max(need, cellNeed(c, row, gap));
        // A column with nothing in any row keeps only its title's width.
        needs.empty.push_back(need == 0);
        // A cut text keeps a few characters: no more than it has.
        if (gives_[c] == ColumnGive::elides)
            need = std::min(need, settingsElidedLeast());
        const int title = titleNeed(c);
        needs.keep.push_back(std::max(need, title));
        // Only a value gives on past its text, when nothing else can give.
        needs.least.push_back(gives_[c] == ColumnGive::value ? title : needs.keep.back());
    }
    return needs;
}

void SettingsTableView::refitColumns() {
    if (!fitted_) return;
    const Needs needs = columnNeeds();
    fitted_->setEmpty(needs.empty);
    fitted_->setLeast(needs.least, needs.keep);
}

bool SettingsTableView::windowTyping() const {
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return line && !line->isReadOnly() && line->window() == window();
}

bool SettingsTableView::reloadUnlessTyping() {
    if (windowTyping()) return false;
    reload();
    return true;
}

void SettingsTableView::reloadRow(int row) {
    if (row < 0 || row >= model_->rowCount() || row == rowBeingEdited()) return;
    model_->rowChanged(row);
    fillRow(row);
    refitColumns();
}

void SettingsTableView::reloadCells(const std::vector<int>& rows, const std::vector<std::string>& columns) {
    const auto editing = rowBeingEdited();
    for (int row : rows) {
        if (row < 0 || row >= model_->rowCount() || row == editing) continue;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (std::find(columns.begin(), columns.end(), columns_[c].id) == columns.end()) continue;
            const QModelIndex at = model_->index(row, int(c));
            QWidget* now = indexWidget(at);
            QWidget* made = cell_(*this, row, columns_[c].id, now);
            if (made != now) setIndexWidget(at, made);
            Q_EMIT model_->dataChanged(at, at);
        }
    }
    refitColumns();
}

void SettingsTableView::fillRow(int row) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const QModelIndex at = model_->index(row, int(c));
        QWidget* now = indexWidget(at);
        QWidget* made = cell_(*this, row, columns_[c].id, now);
        if (made != now) setIndexWidget(at, made);
    }
}

std::optional<int> SettingsTableView::rowBeingEdited() const {
    auto* field = qobject_cast<PlateField*>(QApplication::focusWidget());
    if (!field || !field->property(kSettingsTableTyping).toBool()) return std::nullopt;
    for (int row = 0; row < model_->rowCount(); ++row)
        for (int c = 0; c < model_->columnCount(); ++c)
            if (indexWidget(model_->index(row, c)) == field) return row;
    return std::nullopt;
}

QWidget* SettingsTableView::cellWidget(int row, const std::string& column) const {
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].id == column) return indexWidget(model_->index(row, int(c)));
    return nullptr;
}

int SettingsTableView::selectedRow() const {
    const auto rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
    return rows.isEmpty() ? -1 : rows.front().row();
}

PlateField* SettingsTableView::editableCell(QWidget* reusable, const QString& identifier,
                                            const std::function<void(PlateField*)>& onNew) {
    if (auto* field = qobject_cast<PlateField*>(reusable); field && field->objectName() == identifier) return field;
    auto* field = new PlateField;
    field->setObjectName(identifier);
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setAutoFillBackground(false);
    field->setStyleSheet("QLineEdit { background: transparent; border: none; }");
    field->setReadOnly(false);
    // A value too long for its column reads "…" and whole in its tip.
    field->setElidesWhenCut(true);
    connect(field, &QLineEdit::textEdited, field, [field] { field->setProperty(kSettingsTableTyping, true); });
    connect(field, &QLineEdit::editingFinished, field, [field] { field->setProperty(kSettingsTableTyping, false); });
    if (onNew) onNew(field);
    return field;
}

void SettingsTableView::wheelEvent(QWheelEvent* event) {
    const QScrollBar* bar = verticalScrollBar();
    const double deltaY = event->pixelDelta().isNull() ? event->angleDelta().y() : event->pixelDelta().y();
    if (NestedScrollView::passesUp(deltaY, bar->value() <= bar->minimum(), bar->value() >= bar->maximum(),
                                   bar->maximum() <= bar->minimum())) {
        event->ignore();
        return;
    }
    QTableView::wheelEvent(event);
}
