/*
 * Builds the listening controls and keeps them in step with the ListenSectionUI held in ui_. A
 * user's action first copies the widgets into ui_ and then calls onChange; the owner's read()
 * copies them once more before the settings are written. fill() runs the other way, setting ui_
 * first and then showing it through refresh().
 */
#include "ui/settings/ListenSectionView.h"

#include "ui/plate/ClampedLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/settings/SettingsLayout.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

ListenSectionView::ListenSectionView(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(10);
    // The state is taken before the callback runs, so a handler that looks at ui() finds the new
    // values. An unset onChange is skipped.
    const auto changed = [this] {
        takeFromWidgets();
        if (onChange) onChange();
    };

    const auto osc = SettingsLayout::houseToggle(ui_.oscIn.caption, ui_.oscIn.tooltip);
    const auto tcp = SettingsLayout::houseToggle(ui_.tcp.caption, ui_.tcp.tooltip);
    const auto midi = SettingsLayout::houseToggle(ui_.midiIn.caption, ui_.midiIn.tooltip);
    oscIn_ = osc.chip;
    tcp_ = tcp.chip;
    midiIn_ = midi.chip;
    oscIn_->setObjectName("oscInCheck");
    tcp_->setObjectName("oscInTCPCheck");
    midiIn_->setObjectName("midiInCheck");
    // chips() returns the three members, so this must come after they are assigned. The clicked
    // signal is not sent when code sets the checked state, which lets fill() show values without
    // reporting a change.
    for (auto* chip : chips()) connect(chip, &QAbstractButton::clicked, this, changed);

    port_ = SettingsLayout::settingsField(ui_.port);
    port_->setObjectName("oscInPortField");
    // Fires on Return or when the field loses focus, not at each keystroke, so a half-typed port
    // is not judged.
    connect(port_, &QLineEdit::editingFinished, this, changed);
    framing_ = SettingsLayout::settingsPopup(ui_.framing);
    framing_->setObjectName("oscInFramingPopup");
    connect(framing_, &QComboBox::activated, this, changed);

    // Two lines at most, as on the remote page: where a large text scale
    // leaves too little width, the second ends in "…" and the rest is in
    // the tool tip.
    auto* note = new ClampedLabel(2);
    note->setText(QString::fromStdString(ListenSectionUI::midiNote));
    note->setFont(Plate::mono(10.5));
    note->setInk(Plate::inkContext());
    note->setMaximumWidth(static_cast<int>(std::lround(520 * Plate::scale())));
    note->setObjectName("listenMIDINote");
    note->setToolTip(note->text());

    page->addWidget(SettingsLayout::settingsRow({osc.row, port_, tcp.row, framing_}, 8));
    // The note takes its width before the row's free space does, so that it
    // wraps into two lines, not three.
    note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* midiRow = SettingsLayout::settingsRow({midi.row, note}, 10);
    // The stretch is set only when the row's layout is a box layout; with another kind the note
    // keeps just its size policy.
    if (auto* line = qobject_cast<QBoxLayout*>(midiRow->layout())) line->setStretchFactor(note, 1);
    page->addWidget(midiRow);
    // Needs every widget above to exist. Until the first fill() the controls show the defaults of
    // ListenSectionUI, such as port 57130.
    refresh();
}

void ListenSectionView::takeFromWidgets() {
    ui_.oscIn.on = oscIn_->toggledOn();
    ui_.tcp.on = tcp_->toggledOn();
    ui_.midiIn.on = midiIn_->toggledOn();
    ui_.port.text = port_->text().toStdString();
    ui_.framing.selectIndex(framing_->currentIndex());
}

void ListenSectionView::refresh() {
    SettingsLayout::showChip(oscIn_, ui_.oscIn);
    SettingsLayout::showChip(tcp_, ui_.tcp);
    SettingsLayout::showChip(midiIn_, ui_.midiIn);
    SettingsLayout::showField(port_, ui_.port);
    SettingsLayout::showPopup(framing_, ui_.framing);
    framing_->setEnabled(ui_.framingEnabled);
}

void ListenSectionView::fill(const Settings& s) {
    ui_.fill(s);
    refresh();
}

std::optional<std::string> ListenSectionView::read(Settings& s) {
    takeFromWidgets();
    auto fault = ui_.read(s);
    // ui_.read() may have put the stored port back in place of the typed text, so the field is
    // shown again; the other controls already match ui_.
    SettingsLayout::showField(port_, ui_.port);
    return fault;
}
