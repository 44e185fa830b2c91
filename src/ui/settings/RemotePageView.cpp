/*
 * Lays out the remote-control page and moves text between its widgets and ui_, which takes the
 * decisions. An edit runs through changed(): the widgets are copied into ui_, then onChange is
 * called, and nothing is stored until read() is given the settings. fill() and read() both end in
 * refresh(), which shows what ui_ holds. Typing in an address field takes a shorter way through
 * onAddressTyped, and refreshApplyState then touches the Apply button alone.
 */
#include "ui/settings/RemotePageView.h"

#include "ui/plate/ClampedLabel.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlateWidths.h"
#include "ui/settings/RemoteRowView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString pageText(const std::string& s) { return QString::fromStdString(s); }

// The page layout takes ownership of the line, and lines appear in the order of these calls, so
// moving a call moves its line on the page.
QHBoxLayout* pageLine(QVBoxLayout* page) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    page->addLayout(line);
    return line;
}

PlateField* pageField(const RowField& f, int width) {
    auto* field = new PlateField;
    PlateLabels::styleField(field);
    field->setPlaceholderText(pageText(f.placeholder));
    field->setToolTip(pageText(f.tooltip));
    field->setFixedWidth(int(width * Plate::scale()));
    return field;
}

// QLineEdit::setText moves the cursor to the end and drops the selection and undo history, so a
// text that is already right is left alone.
void showPageField(PlateField* field, const RowField& f) {
    if (field->text() != pageText(f.text)) field->setText(pageText(f.text));
}

}  // namespace

RemotePageView::RemotePageView(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(8);

    // Both rows take the width of the longer caption, so their pop-ups line up.
    auto* probe = PlateLabels::caption("midi disable");
    const int captionWidth = int(std::ceil(probe->sizeHint().width())) + 10;
    delete probe;
    enableRow_ = new RemoteRowView(ui_.enableRow, captionWidth);
    disableRow_ = new RemoteRowView(ui_.disableRow, captionWidth);
    for (auto* row : {enableRow_, disableRow_}) {
        row->onChange = [this] { changed(); };
        page->addWidget(row);
    }

    auto* osc = pageLine(page);
    enableOSC_ = pageField(ui_.enableOSCField, 150);
    enableOSC_->setObjectName("remote-osc-en");
    disableOSC_ = pageField(ui_.disableOSCField, 150);
    disableOSC_->setObjectName("remote-osc-dis");
    apply_ = new PlateButton("Apply");
    apply_->setToolTip("apply the remote-control settings above");
    apply_->setEnabled(false);
    osc->addWidget(PlateLabels::body("osc enable", 10.5), 0, Qt::AlignVCenter);
    osc->addWidget(enableOSC_, 0, Qt::AlignVCenter);
    osc->addWidget(PlateLabels::body("osc disable", 10.5), 0, Qt::AlignVCenter);
    osc->addWidget(disableOSC_, 0, Qt::AlignVCenter);
    osc->addWidget(apply_, 0, Qt::AlignVCenter);
    osc->addStretch(1);
    // textEdited comes from the operator's typing and not from setText, so refresh() does not set
    // it off. It keeps ui_ current at each keystroke, while onChange waits for Return, a loss of
    // focus or Apply.
    for (auto* field : {enableOSC_, disableOSC_}) {
        connect(field, &QLineEdit::editingFinished, this, [this] { changed(); });
        connect(field, &QLineEdit::textEdited, this, [this] {
            takeFromWidgets();
            if (onAddressTyped) onAddressTyped();
        });
    }
    connect(apply_, &QAbstractButton::clicked, this, [this] { changed(); });

    // The status line: the label as wide as its text, the button right
    // after it; in a narrow window the text gives way, cut with an ellipsis.
    auto* status = pageLine(page);
    auto* statusText = new ElidingLabel;
    statusText->setFont(Plate::mono(10));
    QPalette ink = statusText->palette();
    ink.setColor(QPalette::WindowText, Plate::inkContext());
    statusText->setPalette(ink);
    PlateWidths::yieldsToWindow(statusText, 120 * Plate::scale());
    status_ = statusText;
    listen_ = new PlateButton("change in LISTEN");
    listen_->setToolTip(QString::fromUtf8("the OSC-in port is set in Settings \u2192 listen \u2014 go there"));
    // The callback is looked at on each click, so it may be set after the page is built.
    connect(listen_, &QAbstractButton::clicked, this, [this] {
        if (onJumpToOSCInPort) onJumpToOSCInPort();
    });
    status->addWidget(status_, 0, Qt::AlignVCenter);
    status->addWidget(listen_, 0, Qt::AlignVCenter);
    status->addStretch(1);

    auto* dmx = pageLine(page);
    dmxNet_ = new QComboBox;
    dmxNet_->setFont(Plate::mono(10.5));
    for (const auto& item : ui_.dmxNetPopup.items) dmxNet_->addItem(pageText(item));
    dmxNet_->setToolTip(pageText(ui_.dmxNetPopup.tooltip));
    // activated is sent for a choice by the operator, not for setCurrentIndex. With
    // currentIndexChanged, refresh() could call changed() again from within fill() or read().
    connect(dmxNet_, &QComboBox::activated, this, [this] { changed(); });
    dmxUni_ = pageField(ui_.dmxUniField, 90);
    dmxCh_ = pageField(ui_.dmxChField, 90);
    for (auto* field : {dmxUni_, dmxCh_}) connect(field, &QLineEdit::editingFinished, this, [this] { changed(); });
    dmx->addWidget(PlateLabels::caption("dmx"), 0, Qt::AlignVCenter);
    dmx->addWidget(dmxNet_, 0, Qt::AlignVCenter);
    dmx->addWidget(dmxUni_, 0, Qt::AlignVCenter);
    dmx->addWidget(dmxCh_, 0, Qt::AlignVCenter);
    dmx->addStretch(1);

    // Two lines at most: a window too narrow for them ends the second in
    // "…", and the tool tip holds the text whole.
    auto* note = new ClampedLabel(2);
    note->setText(pageText(RemotePageUI::note));
    note->setFont(Plate::mono(10));
    note->setInk(Plate::inkFaint());
    note->setObjectName("remoteNote");
    note->setToolTip(note->text());
    note->setMaximumWidth(int(640 * Plate::scale()));
    page->addWidget(note);
    // Has to stay last: it uses both rows, every field, the popup and the Apply button, so all of
    // them must exist.
    refresh();
}

// Takes the whole page, not just the control that changed, because ui_.read writes all the
// settings at once and would otherwise store old text for the rest.
void RemotePageView::takeFromWidgets() {
    enableRow_->takeFromWidgets();
    disableRow_->takeFromWidgets();
    ui_.enableOSCField.text = enableOSC_->text().toStdString();
    ui_.disableOSCField.text = disableOSC_->text().toStdString();
    ui_.dmxNetPopup.selectIndex(dmxNet_->currentIndex());
    ui_.dmxUniField.text = dmxUni_->text().toStdString();
    ui_.dmxChField.text = dmxCh_->text().toStdString();
}

void RemotePageView::refresh() {
    enableRow_->refresh();
    disableRow_->refresh();
    showPageField(enableOSC_, ui_.enableOSCField);
    showPageField(disableOSC_, ui_.disableOSCField);
    dmxNet_->setCurrentIndex(ui_.dmxNetPopup.selected);
    showPageField(dmxUni_, ui_.dmxUniField);
    showPageField(dmxCh_, ui_.dmxChField);
    apply_->setEnabled(ui_.applyEnabled);
}

// ui_ is updated before the call, and with no handler set the edit simply waits there.
void RemotePageView::changed() {
    takeFromWidgets();
    if (onChange) onChange();
}

void RemotePageView::fill(const Settings& s) {
    ui_.fill(s);
    refresh();
}

// The refresh makes ui_'s corrections visible: trimmed addresses, the default in an emptied field,
// and the stored DMX line in place of a refused one. It overwrites what was typed, so the faults
// returned are what tells the operator why.
std::vector<std::string> RemotePageView::read(Settings& s) {
    takeFromWidgets();
    auto faults = ui_.read(s);
    refresh();
    return faults;
}

// Sets the button only and leaves the fields as they are, so it can run while an address is half
// typed. The settings are compared, not written.
void RemotePageView::refreshApplyState(const Settings& s) {
    takeFromWidgets();
    ui_.refreshApplyState(s);
    apply_->setEnabled(ui_.applyEnabled);
}

void RemotePageView::showOSCStatus(const std::string& text) {
    status_->setText(pageText(text));
    // The label may cut the text short in a narrow window; the tool tip keeps it whole and has to
    // change along with it.
    status_->setToolTip(pageText(text));
}
