/*
 * Carries the text of two fields between the widgets and ui_, which turns it into settings and
 * back. An edit, or a press of Apply, copies both fields into ui_ and calls onChange; settings are
 * written in read alone. There the order is widgets to ui_, ui_ to the settings, then ui_ back to
 * the widgets.
 */
#include "ui/settings/MscOutView.h"

#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsLayout.h"

#include <QLabel>
#include <QVBoxLayout>

MscOutView::MscOutView(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(10);
    // ui_ is brought up to date first, so a handler that looks at ui() finds the new text.
    // onChange may be left unset.
    const auto changed = [this] {
        takeFromWidgets();
        if (onChange) onChange();
    };
    device_ = SettingsLayout::settingsField(ui_.device);
    device_->setObjectName("mscDevField");
    format_ = SettingsLayout::settingsField(ui_.format);
    format_->setObjectName("mscFmtField");
    for (auto* field : {device_, format_}) connect(field, &QLineEdit::editingFinished, this, changed);
    apply_ = new PlateButton("Apply");
    apply_->setObjectName("mscOutApply");
    apply_->setToolTip(QString::fromStdString(MscOutUI::applyTip));
    connect(apply_, &QAbstractButton::clicked, this, changed);
    page->addWidget(
        SettingsLayout::settingsRow({SettingsLayout::settingsLabel(MscOutUI::deviceCaption), device_,
                                     SettingsLayout::settingsLabel(MscOutUI::formatCaption), format_, apply_},
                                    8));
    page->addWidget(SettingsLayout::settingsLabel(MscOutUI::midiOutLine));
    refresh();
}

void MscOutView::takeFromWidgets() {
    ui_.device.text = device_->text().toStdString();
    ui_.format.text = format_->text().toStdString();
}

void MscOutView::refresh() {
    SettingsLayout::showField(device_, ui_.device);
    SettingsLayout::showField(format_, ui_.format);
}

void MscOutView::fill(const Settings& s) {
    ui_.fill(s);
    refresh();
}

std::optional<std::string> MscOutView::read(Settings& s) {
    takeFromWidgets();
    auto fault = ui_.read(s);
    // Runs whether or not a fault came back, because ui_.read may have replaced a refused text.
    refresh();
    return fault;
}
