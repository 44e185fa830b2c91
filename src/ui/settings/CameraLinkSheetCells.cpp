// The cells of the camera-link sheet's table, made or reused at every
// reload from the decisions of CameraLinkCellsUI: the setting and universe
// pop-ups, the channel, ends and lost value edited in place (committed by
// the Settings tab's end of editing), the read-only mid value and the
// manual-override cell.
#include "ui/settings/DeviceTables.h"

#include "ui/plate/MonoCellView.h"
#include "ui/plate/OverrideCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/CameraLinkCellsUI.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QComboBox>
#include <QPalette>
#include <QSignalBlocker>

namespace {

QString linkCellText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QWidget* DeviceTables::linkSheetCell(SettingsTableView& table, int row, const std::string& column,
                                     QWidget* reusable) {
    const auto link = sheetLink(row);
    const auto c = CameraLinkCellsUI::cell(doc.settings, link, row, column);
    if (!c) return nullptr;
    using K = CameraLinkCellsUI::CellKind;
    switch (c->kind) {
        case K::popup: {
            auto* popup = qobject_cast<QComboBox*>(reusable);
            if (!popup || popup->objectName() != linkCellText(c->identifier)) {
                popup = new QComboBox;
                popup->setObjectName(linkCellText(c->identifier));
                popup->setFont(Plate::mono(10));
                // The operator's pick alone: a refill sends nothing.
                QObject::connect(popup, &QComboBox::activated, popup, [this, alive = lifetime(), popup] {
                    if (!alive.expired()) cameraLinkPicked(popup);
                });
            }
            const QSignalBlocker quiet(popup);
            popup->clear();
            for (std::size_t i = 0; i < c->popup.titles.size(); ++i)
                popup->addItem(linkCellText(c->popup.titles[i]), linkCellText(c->popup.values[i]));
            popup->setCurrentIndex(c->popup.selected);
            // A value the show no longer has reads as an alarm.
            QPalette palette = popup->palette();
            const bool missing = c->text.ends_with(CameraLinkCellsUI::missing);
            palette.setColor(QPalette::ButtonText, missing ? Plate::alarm() : Plate::ink());
            palette.setColor(QPalette::Text, missing ? Plate::alarm() : Plate::ink());
            popup->setPalette(palette);
            popup->setToolTip(SettingsLayout::plainTip(c->tooltip));
            popup->setProperty("tag", row);
            return popup;
        }
        case K::manual: {
            auto* cell = dynamic_cast<OverrideCellView*>(reusable);
            if (!cell || cell->objectName() != "cloverride") {
                cell = new OverrideCellView;
                cell->setObjectName("cloverride");
                cell->chip()->setAutoDefault(false);  // Return is Done's
                // The cell names its link by id, so a reused cell acts on
                // the link its row shows now.
                cell->onLevel = [this, alive = lifetime()](const Uuid& id, int level) {
                    if (!alive.expired()) setManualLevel(id, level);
                };
                cell->onTake = [this, alive = lifetime()](const Uuid& id) {
                    if (!alive.expired()) toggleManual(id);
                };
            }
            const CameraLink& l = (*doc.settings.cameraLinks)[*link];
            cell->show(l.id, effectiveLevel(l).value_or(0), manualOverrides.contains(l.id));
            return cell;
        }
        case K::midText: {
            auto* cell = qobject_cast<MonoCellView*>(reusable);
            if (!cell || cell->objectName() != "clmid") {
                cell = new MonoCellView;
                cell->setObjectName("clmid");
            }
            cell->setText(linkCellText(c->text));
            cell->setColor(DeviceTables::cellInk(c->ink));
            cell->setIndent(0);
            return cell;
        }
        case K::editable:
            break;
    }
    PlateField* field = deviceTextCell(table, reusable, c->identifier, c->text, c->ink, row, column, c->tooltip);
    if (c->suggestedValue) field->suggestedValue = linkCellText(*c->suggestedValue);
    else field->suggestedValue.reset();
    return field;
}
