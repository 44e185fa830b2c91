/*
 * Builds the show section's widgets from a ShowSectionUI and keeps the two in step. State flows
 * out through refresh() and back through takeFromWidgets(); the settings themselves are converted
 * only in ui_. A change by the operator is first copied into ui_ and then announced through
 * onChange, so a listener finds ui() current. The beacon's interface popup goes its own way, with
 * a separate callback and a width fitted again whenever its list is replaced through this class's
 * two interface methods.
 */
#include "ui/settings/ShowSectionView.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateWidths.h"
#include "ui/settings/SettingsFrame.h"
#include "ui/settings/SettingsLayout.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QVBoxLayout>

ShowSectionView::ShowSectionView(QWidget* parent) : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(10);
    // All controls are taken over, not just the one that changed, before the callback runs. The
    // callback may be unset, and calling an empty std::function would throw.
    const auto changed = [this] {
        takeFromWidgets();
        if (onChange) onChange();
    };
    const auto field = [&](const SettingsField& f, const char* name) {
        auto* made = SettingsLayout::settingsField(f);
        made->setObjectName(name);
        // editingFinished comes on Return or loss of focus, not on each key, so half-typed numbers
        // are not announced. Setting the text from code does not emit it, which lets refresh() run
        // without calling onChange.
        connect(made, &QLineEdit::editingFinished, this, changed);
        return made;
    };
    // Gives back both the row, which goes into the page layout below, and the chip inside it,
    // which the members keep for reading and showing its state.
    const auto toggle = [&](const SettingsChip& c, const char* name) {
        auto made = SettingsLayout::houseToggle(c.caption, c.tooltip);
        made.chip->setObjectName(name);
        connect(made.chip, &QAbstractButton::clicked, this, changed);
        return made;
    };

    start_ = SettingsLayout::settingsPopup(ui_.start);
    start_->setObjectName("startPopup");
    // activated comes only from the operator's choice, unlike currentIndexChanged, which would
    // also answer to refresh() filling the popup.
    connect(start_, &QComboBox::activated, this, changed);
    const auto applyState = toggle(ui_.applyState, "applyStateCheck");
    const auto beacon = toggle(ui_.beacon, "beaconCheck");
    const auto backups = toggle(ui_.backups, "backupCheck");
    applyState_ = applyState.chip;
    beacon_ = beacon.chip;
    backups_ = backups.chip;
    beaconPort_ = field(ui_.beaconPort, "beaconPortField");
    backupKeep_ = field(ui_.backupKeep, "backupKeepField");
    loss_ = field(ui_.loss, "dmxLossField");
    silent_ = field(ui_.silent, "dmxSilentField");
    debounce_ = field(ui_.debounce, "debounceField");

    beaconInterfaces_ = SettingsLayout::settingsPopup(ui_.beaconInterfaces);
    beaconInterfaces_->setObjectName("beaconInterfacesPopup");
    // The font has to be set before fitBeaconInterfaces() runs, since that measures the titles
    // with the widget's own font.
    beaconInterfaces_->setFont(Plate::mono(10));
    // As wide as an interface popup listing no interface yet: the list of
    // this machine's interfaces fills it later, and widens it to its
    // longest title.
    fitBeaconInterfaces();
    // Only the selection is copied here. ShowSectionUI::read() does not write this choice to the
    // settings, so storing it is left to the callback.
    connect(beaconInterfaces_, &QComboBox::activated, this, [this] {
        ui_.beaconInterfaces.selectIndex(beaconInterfaces_->currentIndex());
        if (onBeaconInterfaceChosen) onBeaconInterfaceChosen();
    });

    auto* debounceLabel = SettingsLayout::settingsLabel(ShowSectionUI::debounceCaption);
    auto* debounceUnit = SettingsLayout::settingsLabel(ShowSectionUI::debounceUnit);
    for (QWidget* w : {static_cast<QWidget*>(debounceLabel), static_cast<QWidget*>(debounceUnit)})
        w->setToolTip(QString::fromStdString(ShowSectionUI::debounceTip));

    // A container of its own lets the two timeout rows sit 6 apart while the page keeps 10 between
    // its other rows.
    auto* timeouts = new QWidget;
    auto* timeoutRows = new QVBoxLayout(timeouts);
    timeoutRows->setContentsMargins(0, 0, 0, 0);
    timeoutRows->setSpacing(6);
    timeoutRows->addWidget(
        SettingsLayout::settingsRow({SettingsLayout::settingsLabel(ShowSectionUI::lossCaption), loss_}, 8));
    timeoutRows->addWidget(
        SettingsLayout::settingsRow({SettingsLayout::settingsLabel(ShowSectionUI::silentCaption), silent_}, 8));

    page->addWidget(
        SettingsLayout::settingsRow({SettingsLayout::settingsLabel(ShowSectionUI::startCaption), start_}, 10));
    page->addWidget(applyState.row);
    page->addWidget(SettingsLayout::settingsRow(
        {beacon.row, beaconPort_, SettingsLayout::settingsLabel(ShowSectionUI::beaconViaCaption), beaconInterfaces_},
        8));
    page->addWidget(SettingsLayout::settingsRow({backups.row, backupKeep_}, 8));
    page->addWidget(timeouts);
    page->addWidget(SettingsLayout::settingsRow({debounceLabel, debounce_, debounceUnit}, 8));
    // Comes last because refresh() touches every control, so all of them must exist by now.
    refresh();
}

// The labels of an empty interface list set the least width, and the popup's present items can
// only raise it: if those labels measure 90 at most and the longest item 120, 120 goes into
// ifacePickerWidth(). The items are read from the widget, so it must be filled before this is
// called.
void ShowSectionView::fitBeaconInterfaces() {
    if (!beaconInterfaces_) return;
    const QFontMetricsF metrics(beaconInterfaces_->font());
    double widest = 0;
    for (const auto& label : SettingsFrame::ifacePickerLabels({}))
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(label)));
    for (int i = 0; i < beaconInterfaces_->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(beaconInterfaces_->itemText(i)));
    const double wanted = SettingsFrame::ifacePickerWidth(widest, Plate::scale());
    PlateWidths::giveWidth(beaconInterfaces_, wanted, wanted);
}

// The beacon's interface popup is left out: its selection reaches ui_ through its own handler.
void ShowSectionView::takeFromWidgets() {
    ui_.start.selectIndex(start_->currentIndex());
    ui_.applyState.on = applyState_->toggledOn();
    ui_.beacon.on = beacon_->toggledOn();
    ui_.backups.on = backups_->toggledOn();
    ui_.beaconPort.text = beaconPort_->text().toStdString();
    ui_.backupKeep.text = backupKeep_->text().toStdString();
    ui_.loss.text = loss_->text().toStdString();
    ui_.silent.text = silent_->text().toStdString();
    ui_.debounce.text = debounce_->text().toStdString();
}

void ShowSectionView::refresh() {
    SettingsLayout::showPopup(start_, ui_.start);
    SettingsLayout::showChip(applyState_, ui_.applyState);
    SettingsLayout::showChip(beacon_, ui_.beacon);
    SettingsLayout::showChip(backups_, ui_.backups);
    // The pairs hold pointers because a braced list copies its elements; the fields themselves
    // would be copied into it.
    for (auto [widget, state] :
         {std::pair{beaconPort_, &ui_.beaconPort}, std::pair{backupKeep_, &ui_.backupKeep}, std::pair{loss_, &ui_.loss},
          std::pair{silent_, &ui_.silent}, std::pair{debounce_, &ui_.debounce}})
        SettingsLayout::showField(widget, *state);
    SettingsLayout::showPopup(beaconInterfaces_, ui_.beaconInterfaces);
}

// Replaces anything typed but not yet read. It also cuts the beacon popup back to "all interfaces"
// and the stored choice, so a fuller list has to be given again through showBeaconInterfaces().
void ShowSectionView::fill(const Settings& s) {
    ui_.fill(s);
    refresh();
}

// Touches the beacon popup alone, so text being typed in the other fields survives.
void ShowSectionView::fillBeaconInterfaces(const Settings& s) {
    ui_.fillBeaconInterfaces(s);
    SettingsLayout::showPopup(beaconInterfaces_, ui_.beaconInterfaces);
    fitBeaconInterfaces();
}

void ShowSectionView::showBeaconInterfaces(const RowPopup& popup, const std::vector<std::string>& values) {
    ui_.setBeaconInterfaces(popup, values);
    SettingsLayout::showPopup(beaconInterfaces_, ui_.beaconInterfaces);
    fitBeaconInterfaces();
    if (beaconInterfaces_) beaconInterfaces_->setToolTip(SettingsLayout::plainTip(popup.tooltip));
}

std::optional<std::string> ShowSectionView::read(Settings& s) {
    // Taking the widgets first includes text whose editing has not finished yet, for which no
    // signal has come.
    takeFromWidgets();
    auto fault = ui_.read(s);
    // ui_.read() rewrites the text of these two fields only: a refused port turns back into the
    // one in force, and a debounce of 20000 shows as 10000.
    SettingsLayout::showField(beaconPort_, ui_.beaconPort);
    SettingsLayout::showField(debounce_, ui_.debounce);
    return fault;
}
