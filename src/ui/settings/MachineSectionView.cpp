/*
 * Lays out the launch controls and passes values between them and the MachineSectionUI in ui_. The
 * chip and the popup travel both ways, through refresh() and takeFromWidgets(), while the status
 * line is only shown. User actions reach the owner through two optional callbacks, one for changed
 * settings and one for the login items button.
 */
#include "ui/settings/MachineSectionView.h"

#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateWidths.h"
#include "ui/settings/SettingsLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

MachineSectionView::MachineSectionView(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(10);
    const auto changed = [this] {
        takeFromWidgets();
        if (onChange) onChange();
    };
    const auto login = SettingsLayout::houseToggle(ui_.login.caption, ui_.login.tooltip);
    login_ = login.chip;
    login_->setObjectName("loginCheck");
    connect(login_, &QAbstractButton::clicked, this, changed);
    loginItems_ = new PlateButton(QString::fromStdString(MachineSectionUI::loginItemsTitle));
    loginItems_->setObjectName("loginItems");
    loginItems_->setToolTip(QString::fromStdString(MachineSectionUI::loginItemsTip));
    // This button changes no setting, so it neither takes the widgets' state nor calls onChange.
    connect(loginItems_, &QAbstractButton::clicked, this, [this] {
        if (onOpenLoginItems) onOpenLoginItems();
    });

    status_ = new ElidingLabel;
    status_->setObjectName("loginStatusLabel");
    // Without this the label would guess the format, and a status text that looks like markup
    // would be rendered instead of shown as written.
    status_->setTextFormat(Qt::PlainText);
    status_->setFont(Plate::mono(10));
    // palette() gives a palette to copy, so the new colour takes effect only through setPalette()
    // below.
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, Plate::inkContext());
    status_->setPalette(palette);
    PlateWidths::yieldsToWindow(status_, 120);

    launchMode_ = SettingsLayout::settingsPopup(ui_.launchMode);
    launchMode_->setObjectName("launchModePopup");
    connect(launchMode_, &QComboBox::activated, this, changed);

    page->addWidget(SettingsLayout::settingsRow({login.row, loginItems_}, 8));
    page->addWidget(SettingsLayout::settingsRow({status_}, 8));
    page->addWidget(
        SettingsLayout::settingsRow({SettingsLayout::settingsLabel(MachineSectionUI::launchCaption), launchMode_}, 8));
    refresh();
}

void MachineSectionView::takeFromWidgets() {
    ui_.login.on = login_->toggledOn();
    ui_.launchMode.selectIndex(launchMode_->currentIndex());
}

void MachineSectionView::refresh() {
    SettingsLayout::showChip(login_, ui_.login);
    SettingsLayout::showPopup(launchMode_, ui_.launchMode);
    // This passes ui_.status to a function that assigns it to itself, which leaves a std::string
    // unchanged.
    showStatus(ui_.status);
}

void MachineSectionView::showStatus(const std::string& text) {
    // Kept in ui_ as well, so that a later refresh() shows this text and not an older one.
    ui_.status = text;
    const QString shown = QString::fromStdString(text);
    status_->setText(shown);
    status_->setToolTip(shown);
}

void MachineSectionView::fill(const MachineConfig& machine, const std::string& loginStatus) {
    ui_.fill(machine, loginStatus);
    refresh();
}

MachineSectionUI::Launch MachineSectionView::read() {
    // Taking the widgets first makes the answer match what they show now, even if no signal came
    // since the last change.
    takeFromWidgets();
    return ui_.read();
}
