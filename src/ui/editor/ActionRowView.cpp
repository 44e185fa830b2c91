/*
 * Binds one action row's plain state to its widgets in both directions. An operator's change runs
 * takeFromWidgets(), then the state's own changed(), which may refill or hide controls, then
 * refresh(), which writes the result back. Pop-ups and fields are matched to the state purely by
 * array position, so the lists in takeFromWidgets() and refresh() must keep the same order.
 * Writing back cannot loop, because setCurrentIndex() and setText() emit neither activated nor
 * editingFinished.
 */
#include "ui/editor/ActionRowView.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlayButton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {

QString rowText(const std::string& s) { return QString::fromStdString(s); }

// The items are rebuilt only when count or text differs: a box holding A, B, C against a state of
// A, B fails on 3 versus 2 and is refilled. Clearing drops the current index, so the selection is
// set afterwards in either case.
void showPopup(QComboBox* box, const RowPopup& popup) {
    QStringList items;
    for (const auto& item : popup.items) items << rowText(item);
    bool same = box->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = box->itemText(i) == items[i];
    if (!same) {
        box->clear();
        box->addItems(items);
    }
    box->setCurrentIndex(popup.selected);
    box->setToolTip(rowText(popup.tooltip));
    box->setVisible(popup.shown);
}

// Setting a line edit's text moves its cursor to the end and drops its undo history, so an
// unchanged text is left alone.
void showField(PlateField* field, const RowField& f) {
    if (field->text() != rowText(f.text)) field->setText(rowText(f.text));
    field->setPlaceholderText(rowText(f.placeholder));
    field->setToolTip(rowText(f.tooltip));
    field->setVisible(f.shown);
}

}  // namespace

ActionRowView::ActionRowView(ActionEditorContext ctx, QWidget* parent) : QWidget(parent), ui_(std::move(ctx)) {
    const double scale = Plate::scale();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (std::size_t i = 0; i < popups_.size(); ++i) {
        auto* box = new QComboBox;
        box->setFont(Plate::mono(10.5));
        box->setMinimumWidth(int(96 * scale));
        connect(box, &QComboBox::activated, this, [this] { changed(); });
        popups_[i] = box;
        layout->addWidget(box, 0, Qt::AlignVCenter);
    }
    popups_[0]->setFixedWidth(int(140 * scale));
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        auto* field = new PlateField;
        PlateLabels::styleField(field);
        // Index 3 is the delay field, narrower than the general ones: at a scale of 1.5 it is 105
        // wide and the others 129.
        field->setFixedWidth(int((i == 3 ? 70 : 86) * scale));
        connect(field, &QLineEdit::editingFinished, this, [this] { changed(); });
        fields_[i] = field;
    }
    // The DMX value's percentage follows every keystroke.
    connect(fields_[2], &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only this one text and the percentage are brought up to date here. The full changed()
        // waits for editingFinished, so the row is not reconfigured in the middle of typing.
        ui_.f3.text = text.toStdString();
        ui_.refreshPercent();
        pctLabel_->setText(rowText(ui_.pctLabel));
    });
    // The fields are placed here and not in the loop that makes them, because the percentage label
    // sits between the third field and the delay.
    for (std::size_t i = 0; i < 3; ++i) layout->addWidget(fields_[i], 0, Qt::AlignVCenter);
    pctLabel_ = PlateLabels::body("", 10, Plate::inkContext());
    pctLabel_->setFixedWidth(int(52 * scale));
    pctLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(pctLabel_, 0, Qt::AlignVCenter);
    layout->addWidget(fields_[3], 0, Qt::AlignVCenter);
    layout->addStretch(1);

    testBtn_ = new PlayButton;
    testBtn_->setFixedSize(24, 18);
    testBtn_->setToolTip("fire THIS step now — the sends are real, Enabled or not");
    connect(testBtn_, &QAbstractButton::clicked, this, [this] {
        testBtn_->flash();
        ui_.testTapped();
    });
    layout->addWidget(testBtn_, 0, Qt::AlignVCenter);
    removeBtn_ = new PlateButton(QString::fromUtf8("\u2212"), PlateButton::Kind::quiet);
    removeBtn_->setToolTip("remove this step");
    connect(removeBtn_, &QAbstractButton::clicked, this, [this] { ui_.removeTapped(); });
    layout->addWidget(removeBtn_, 0, Qt::AlignVCenter);
    // Must come last: it writes to the label and the test button as well, whose pointers are null
    // until they are made above.
    refresh();
}

void ActionRowView::takeFromWidgets() {
    RowPopup* popups[] = {&ui_.kindPopup, &ui_.popupA, &ui_.popupB, &ui_.popupC, &ui_.popupD};
    // Choices travel as positions, which holds because each box lists the items of the state's
    // pop-up as the last refresh() left them.
    for (std::size_t i = 0; i < popups_.size(); ++i) popups[i]->selectIndex(popups_[i]->currentIndex());
    RowField* fields[] = {&ui_.f1, &ui_.f2, &ui_.f3, &ui_.dF};
    for (std::size_t i = 0; i < fields_.size(); ++i) fields[i]->text = fields_[i]->text().toStdString();
}

void ActionRowView::changed() {
    takeFromWidgets();
    // An inline creation may run a dialog whose event loop ends this row.
    const QPointer<ActionRowView> self(this);
    // The order of the two tests doesn't matter to safety, but both must pass before any member is
    // touched again: ui_ lives inside this widget and goes with it.
    if (!ui_.changed() || !self) return;
    refresh();
}

void ActionRowView::refresh() {
    const RowPopup* popups[] = {&ui_.kindPopup, &ui_.popupA, &ui_.popupB, &ui_.popupC, &ui_.popupD};
    for (std::size_t i = 0; i < popups_.size(); ++i) showPopup(popups_[i], *popups[i]);
    const RowField* fields[] = {&ui_.f1, &ui_.f2, &ui_.f3, &ui_.dF};
    for (std::size_t i = 0; i < fields_.size(); ++i) showField(fields_[i], *fields[i]);
    pctLabel_->setText(rowText(ui_.pctLabel));
    pctLabel_->setVisible(ui_.pctShown);
    testBtn_->setVisible(ui_.testShown);
}

// Stored in the state too, or the next refresh() would put the old visibility back.
void ActionRowView::setTestShown(bool shown) {
    ui_.testShown = shown;
    testBtn_->setVisible(shown);
}
