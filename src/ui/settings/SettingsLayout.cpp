/*
 * Builds the settings pages' widgets and puts plain state into them. The building functions return
 * widgets without a parent, which the caller places; views handed to a box, row or stack become
 * its children and are deleted with it. The show functions for chips, fields and pop-ups update
 * existing widgets and accept a null one. A new pop-up is filled by the same function that
 * refreshes it later, so both follow the same rules.
 */
#include "ui/settings/SettingsLayout.h"

#include "ui/plate/ElidingLabel.h"
#include "ui/plate/PlateBox.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString layoutText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

namespace SettingsLayout {

// The layout makes the chip a child of the row, so the returned chip pointer is good only while
// the row lives. The tip goes on the chip; the caption has its own.
Toggle houseToggle(const std::string& caption, const std::string& tip) {
    auto* chip = new PlateCheck(QString());
    chip->setAutoOnOff(true);
    chip->setFixedWidth(52);
    if (!tip.empty()) chip->setToolTip(layoutText(tip));
    // The caption gives way to the window, cut at its end, so a long one
    // never pushes the row's controls past the page's edge at a large text
    // scale; its whole text is then in its tool tip.
    auto* label = new ElidingLabel;
    PlateLabels::recaption(label, layoutText(caption));
    label->setToolTip(layoutText(caption));
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(chip, 0, Qt::AlignVCenter);
    line->addWidget(label, 0, Qt::AlignVCenter);
    return {chip, row};
}

QWidget* settingsSubBox(const std::vector<QWidget*>& views) {
    auto* box = new PlateBox(Qt::transparent, Plate::frameLine());
    box->setObjectName("settingsSubBox");
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(10, 10, 10, 10);
    inner->setSpacing(8);
    for (QWidget* view : views) inner->addWidget(view);
    return box;
}

void sameWidth(const std::vector<QWidget*>& views) {
    if (views.empty() || !views.front()) return;
    // Measured once and then fixed: hints of 80, 120 and 60 all become 80, and a later change of
    // text does not widen them. A null first view leaves all as they are, and later null ones are
    // passed over.
    const int width = views.front()->sizeHint().width();
    views.front()->setFixedWidth(width);
    for (std::size_t i = 1; i < views.size(); ++i)
        if (views[i]) views[i]->setFixedWidth(width);
}

void singleLine(QLabel* label) {
    if (!label) return;
    label->setWordWrap(false);
    // Plain text keeps a "<" in a name from being read as markup.
    label->setTextFormat(Qt::PlainText);
}

QWidget* fullWidthStack(const std::vector<QWidget*>& views) {
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (QWidget* view : views) column->addWidget(view);
    return stack;
}

// Replaces whatever host holds with view. A null view leaves host empty, and a view already shown
// there is kept and added again.
void show(QWidget* view, QWidget* host) {
    if (!host) return;
    QLayout* layout = host->layout();
    if (!layout) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // What the host showed goes out of sight at once; it is deleted once
    // the handler that replaced it (perhaps one of its own buttons') returns.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget(); old && old != view) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // Catches children that were never in the layout, including pop-ups and other windows parented
    // to host. Widgets from the loop above are still children and come by again, which does no
    // harm: a repeated deleteLater deletes once.
    for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != view) {
            child->hide();
            child->deleteLater();
        }
    if (view) layout->addWidget(view);
}

QWidget* settingsRow(const std::vector<QWidget*>& views, int spacing) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    for (QWidget* view : views) line->addWidget(view, 0, Qt::AlignVCenter);
    line->addWidget(new QWidget);  // free space, given way by tameSpacers
    return row;
}

QLabel* settingsLabel(const std::string& text) {
    auto* label = PlateLabels::body(layoutText(text), 10.5);
    label->setTextFormat(Qt::PlainText);
    return label;
}

PlateField* settingsField(const SettingsField& f) {
    auto* field = new PlateField(layoutText(f.text));
    PlateLabels::styleField(field);
    field->setPlaceholderText(layoutText(f.placeholder));
    field->setToolTip(layoutText(f.tooltip));
    // A width of 100 at scale 1.25 gives 125; zero or less leaves the field to its layout.
    if (f.width > 0) field->setFixedWidth(static_cast<int>(std::lround(f.width * Plate::scale())));
    return field;
}

QComboBox* settingsPopup(const RowPopup& p) {
    auto* box = new QComboBox;
    box->setFont(Plate::mono(10.5));
    box->setToolTip(layoutText(p.tooltip));
    showPopup(box, p);
    return box;
}

QString plainTip(const std::string& text) { return PlateLabels::plainTip(QString::fromStdString(text)); }

void showChip(PlateCheck* chip, const SettingsChip& c) {
    if (chip) chip->setState(c.on ? Qt::Checked : Qt::Unchecked);
}

void showField(PlateField* field, const SettingsField& f) {
    if (!field) return;
    // Text that is already right is not set again, since setText on a Qt line edit moves the
    // cursor and drops the selection and undo history.
    if (field->text() != layoutText(f.text)) field->setText(layoutText(f.text));
    field->setPlaceholderText(layoutText(f.placeholder));
    // Cleared when the state has no suggestion, so an earlier one does not linger.
    field->suggestedValue = f.suggested ? std::optional<QString>(layoutText(*f.suggested)) : std::nullopt;
}

void showPopup(QComboBox* box, const RowPopup& p) {
    if (!box) return;
    // Clearing, filling and selecting would each be able to signal a change of index, as if the
    // user had picked; signals stay blocked until the function returns.
    const QSignalBlocker quiet(box);
    QStringList items;
    for (const auto& item : p.items) items << layoutText(item);
    // Only count and texts are compared. When they match, the items stay and just the selection
    // moves; otherwise the list is rebuilt, and any data attached to the old items goes with them.
    bool same = box->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = box->itemText(i) == items[i];
    if (!same) {
        box->clear();
        box->addItems(items);
    }
    // Set even when the items are unchanged, and after a refill, because clear() loses the
    // selection. An index of -1 selects nothing.
    box->setCurrentIndex(p.selected);
}

}  // namespace SettingsLayout
