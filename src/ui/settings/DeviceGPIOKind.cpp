// The kind chip of the GPIO box table: it shows whether a box is a standard
// Modbus TCP box or a Waveshare one, and a click switches the kind, saves
// and applies, so that the box's client is remade for the other kind.
#include "ui/settings/DeviceTables.h"

#include "model/GPIOBoxDef.h"
#include "ui/plate/GPIOKindCellView.h"
#include "ui/plate/PlateCheck.h"
#include "ui/settings/GPIOKindUI.h"
#include "ui/settings/SettingsTable.h"

#include <QApplication>
#include <QLineEdit>

#include <memory>

namespace {

void gpioKindShow(GPIOKindCellView& cell, const GPIOBoxDef& box, int row) {
    cell.chip()->setEnabled(true);
    cell.setOn(false);
    cell.setLabel(QString::fromStdString(GPIOKindUI::label(box)));
    cell.setTip(QString::fromStdString(GPIOKindUI::tip(box)));
    cell.setTag(row);
}

// A field of the table's window being typed in: a reload would take the
// operator's unfinished text.
bool gpioKindTyping(SettingsTableView& table) {
    if (table.rowBeingEdited()) return true;
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return line && !line->isReadOnly() && line->window() == table.window();
}

}  // namespace

QWidget* DeviceTables::gpioKindCell(SettingsTableView&, const GPIOBoxDef& box, int row, QWidget* reusable) {
    auto* cell = qobject_cast<GPIOKindCellView*>(reusable);
    if (!cell || cell->objectName() != "gpiokindcell") {
        // The chip reports to this part with the cell itself, so the row is
        // read from the cell's tag at the click, whatever row it shows then.
        auto self = std::make_shared<QPointer<GPIOKindCellView>>();
        cell = new GPIOKindCellView(
            [this, alive = lifetime(), self](int, bool) {
                if (!alive.expired() && *self) toggleGPIOKind(*self);
            },
            GPIOKindCellView::defaultWidth);
        *self = cell;
        cell->setObjectName("gpiokindcell");
    }
    gpioKindShow(*cell, box, row);
    return cell;
}

void DeviceTables::toggleGPIOKind(GPIOKindCellView* sender) {
    if (!sender) return;
    const int row = sender->tag();
    auto& boxes = doc.settings.gpioBoxes;
    if (!boxes || row < 0 || row >= static_cast<int>(boxes->size())) return;
    GPIOBoxDef& box = (*boxes)[static_cast<std::size_t>(row)];
    box.profile = GPIOKindUI::toggledProfile(box);
    const GPIOBoxDef now = box;
    addRow("device", "system", GPIOKindUI::switchedMessage(now));
    // The chip shows the new kind at once, even when the table waits below.
    gpioKindShow(*sender, now, row);
    const std::weak_ptr<void> alive = lifetime();
    persist();
    applySettings();
    if (alive.expired()) return;
    if (gpioTable && !gpioKindTyping(*gpioTable)) gpioTable->reload();
}
