/*
 * Builds the widgets of one remote row and copies between them and the row's RemoteRowUI. An
 * operator's change runs through changed: the widgets are read into the state, the visible set is
 * worked out, the widgets are redrawn from the state, and onChange is called last. refresh alone
 * goes the other way, for when the state was loaded from elsewhere. The state is held by
 * reference, so it must outlive the view.
 */
#include "ui/settings/RemoteRowView.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QString remoteText(const std::string& s) { return QString::fromStdString(s); }

void showRemotePopup(QComboBox* box, const RowPopup& popup) {
    QStringList items;
    for (const auto& item : popup.items) items << remoteText(item);
    bool same = box->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = box->itemText(i) == items[i];
    // The list is rebuilt only when an item differs. clear also drops the current index, so the
    // selection is set afterwards.
    if (!same) {
        box->clear();
        box->addItems(items);
    }
    box->setCurrentIndex(popup.selected);
    box->setToolTip(remoteText(popup.tooltip));
    box->setVisible(popup.shown);
}

void showRemoteField(PlateField* field, const RowField& f) {
    // setText moves the cursor to the end and clears the undo history, so equal text is left
    // alone.
    if (field->text() != remoteText(f.text)) field->setText(remoteText(f.text));
    field->setPlaceholderText(remoteText(f.placeholder));
    field->setToolTip(remoteText(f.tooltip));
    field->setVisible(f.shown);
}

}  // namespace

RemoteRowView::RemoteRowView(RemoteRowUI& row, int captionWidth, QWidget* parent) : QWidget(parent), ui_(row) {
    const double scale = Plate::scale();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* caption = PlateLabels::caption(remoteText(ui_.caption));
    caption->setFixedWidth(captionWidth);
    layout->addWidget(caption, 0, Qt::AlignVCenter);
    const auto popup = [&] {
        auto* box = new QComboBox;
        box->setFont(Plate::mono(10.5));
        connect(box, &QComboBox::activated, this, [this] { changed(); });
        return box;
    };
    const auto field = [&](int width) {
        auto* f = new PlateField;
        PlateLabels::styleField(f);
        f->setFixedWidth(int(width * scale));
        // Fires on Return or when the field loses focus, so a half-typed number is not handed on
        // at each key.
        connect(f, &QLineEdit::editingFinished, this, [this] { changed(); });
        return f;
    };
    kindPopup_ = popup();
    numField_ = field(70);
    valField_ = field(70);
    listCap_ = PlateLabels::caption("list");
    listField_ = field(70);
    cueCap_ = PlateLabels::caption("cue");
    cueField_ = field(100);
    cmdPopup_ = popup();
    chPopup_ = popup();
    // Adding a widget to the layout makes it a child of this row. That must come before refresh,
    // whose setVisible(true) would open a parentless widget as a window of its own.
    for (QWidget* w : std::initializer_list<QWidget*>{kindPopup_, numField_, valField_, listCap_, listField_, cueCap_,
                                                      cueField_, cmdPopup_, chPopup_})
        layout->addWidget(w, 0, Qt::AlignVCenter);
    // Hidden controls take up no room in the layout; the stretch takes what is left over, keeping
    // the shown ones at the left.
    layout->addStretch(1);
    refresh();
}

// Hidden widgets are read as well, so their text survives a change of kind. The indexes fit
// because refresh gave each box the state's items in the same order.
void RemoteRowView::takeFromWidgets() {
    ui_.kindPopup.selectIndex(kindPopup_->currentIndex());
    ui_.cmdPopup.selectIndex(cmdPopup_->currentIndex());
    ui_.chPopup.selectIndex(chPopup_->currentIndex());
    ui_.numField.text = numField_->text().toStdString();
    ui_.valField.text = valField_->text().toStdString();
    ui_.cueField.text = cueField_->text().toStdString();
    ui_.listField.text = listField_->text().toStdString();
}

void RemoteRowView::changed() {
    // Must come before refresh, which would otherwise put the old state back over the operator's
    // choice.
    takeFromWidgets();
    // The kind's controls follow the choice at once, whatever the owner does.
    ui_.updateVisibility();
    refresh();
    // Called last, so an owner that calls trigger from here reads the new choice.
    if (onChange) onChange();
}

void RemoteRowView::refresh() {
    showRemotePopup(kindPopup_, ui_.kindPopup);
    showRemotePopup(cmdPopup_, ui_.cmdPopup);
    showRemotePopup(chPopup_, ui_.chPopup);
    showRemoteField(numField_, ui_.numField);
    showRemoteField(valField_, ui_.valField);
    showRemoteField(cueField_, ui_.cueField);
    showRemoteField(listField_, ui_.listField);
    cueCap_->setVisible(ui_.cueCapShown);
    listCap_->setVisible(ui_.listCapShown);
}
