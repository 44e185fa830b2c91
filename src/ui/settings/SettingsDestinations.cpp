// The OSC destination table on the aliases sub-tab: one row per destination
// with its name, host and port edited in place and its interface pop-up,
// and the buttons that add one and remove the selected one. Made at every
// build; adding and removing reload the table only.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/settings/DestinationTableUI.h"
#include "ui/settings/InterfacePinUI.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <cmath>

namespace {

QString destText(const std::string& s) { return QString::fromStdString(s); }

std::vector<SettingsTableView::Column> destColumns() {
    std::vector<SettingsTableView::Column> out;
    for (const auto& c : DestinationTableUI::columns) out.push_back({std::string(c.id), std::string(c.title), c.width});
    return out;
}

}  // namespace

QWidget* SettingsPage::buildOSCDestinationSection() {
    auto* caption = PlateLabels::body(destText(DestinationTableUI::caption), 10.5);
    caption->setTextFormat(Qt::PlainText);

    const auto count = [this, alive = lifetime()] {
        return alive.expired() ? 0 : int(doc.settings.oscDestinations.size());
    };
    const auto text = [this](int row, const std::string& column) {
        const auto c = DestinationTableUI::cell(doc.settings, machine, knownIfaces, row, column);
        if (!c) return QString();
        return destText(c->isPopup ? c->iface.popup.title().value_or("") : c->text);
    };
    const auto cell = [this, alive = lifetime()](SettingsTableView& table, int row, const std::string& column,
                                                 QWidget* reusable) -> QWidget* {
        if (alive.expired()) return reusable;
        const auto c = DestinationTableUI::cell(doc.settings, machine, knownIfaces, row, column);
        if (!c) return nullptr;
        if (c->isPopup) {
            // Refilled whole at each request, so it never keeps another
            // row's choice. It is kept rather than replaced: a reload runs
            // inside the commit of a cell of the same row, and swapping a
            // cell widget while the focus moves within the table breaks
            // Qt's focus chain.
            auto* box = qobject_cast<QComboBox*>(reusable);
            if (!box || box->objectName() != "destiface") {
                box = new QComboBox;
                box->setObjectName("destiface");
                box->setFont(Plate::mono(10));
                box->setFrame(false);
                QObject::connect(box, &QComboBox::activated, box, [this, alive, box] {
                    if (!alive.expired()) destIfaceChanged(box);
                });
            }
            {
                const QSignalBlocker quiet(box);
                box->clear();
                const auto& p = c->iface;
                for (std::size_t i = 0; i < p.popup.items.size(); ++i)
                    box->addItem(destText(p.popup.items[i]), destText(p.values[i]));
                box->setCurrentIndex(p.popup.selected);
            }
            box->setToolTip(SettingsLayout::plainTip(c->tooltip));
            box->setProperty("tag", row);
            return box;
        }
        PlateField* field = table.editableCell(reusable, destText(DestinationTableUI::cellID),
                                               [this](PlateField* made) { wireAliasField(made); });
        const QString shown = destText(c->text);
        if (field->text() != shown) field->setText(shown);
        field->setFont(Plate::rowFont());
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, Plate::ink());
        field->setPalette(palette);
        field->setProperty("tag", row);
        field->columnID = destText(column);
        field->setToolTip(destText(c->tooltip));
        field->suggestedValue.reset();
        return field;
    };
    auto* table = new SettingsTableView(destColumns(), count, text, cell, destText(DestinationTableUI::headerTip));
    table->setObjectName("destTable");
    table->setFixedHeight(int(std::lround(5 * Plate::rowPitch())));
    destTable = table;

    auto* add = sectionButton(DestinationTableUI::addTitle, "addDestination", DestinationTableUI::addTip,
                              &SettingsPage::addDestination);
    auto* remove = sectionButton(DestinationTableUI::removeTitle, "removeDestination", DestinationTableUI::removeTip,
                                 &SettingsPage::removeDestination);
    addDestinationButton = add;
    removeDestinationButton = remove;
    auto* box = SettingsLayout::settingsSubBox({caption, table, SettingsLayout::settingsRow({add, remove}, 8)});
    box->setProperty("section", "osc-destinations");
    return box;
}

void SettingsPage::reloadDestTable() {
    if (destTable) destTable->reload();
}

void SettingsPage::destIfaceChanged(QComboBox* sender) {
    if (!sender) return;
    bool ok = false;
    const int tag = sender->property("tag").toInt(&ok);
    const auto& list = doc.settings.oscDestinations;
    if (!ok || tag < 0 || std::size_t(tag) >= list.size()) return;
    pinPicked(list[std::size_t(tag)].name, sender);
    saveMachineRecord();
    persist();
}

void SettingsPage::addDestination() {
    doc.settings.oscDestinations.push_back(DestinationTableUI::newDestination(knownAliasNames()));
    persist();
    if (!destTable) return;
    destTable->reload();
    const int last = int(doc.settings.oscDestinations.size()) - 1;
    destTable->scrollTo(destTable->model()->index(last, 0));
    if (auto* name = qobject_cast<PlateField*>(destTable->cellWidget(last, "d-name"))) {
        name->setFocus(Qt::OtherFocusReason);
        name->selectAll();
    }
}

void SettingsPage::removeDestination() {
    if (!destTable) return;
    const int row = destTable->selectedRow();
    const auto& list = doc.settings.oscDestinations;
    if (row < 0 || std::size_t(row) >= list.size()) return;
    const std::string name = list[std::size_t(row)].name;
    houseSheet(DestinationTableUI::removalCaption, DestinationTableUI::removalMessage(name),
               DestinationTableUI::removalNote, DestinationTableUI::removalConfirm,
               [this, alive = lifetime(), row, name] {
                   if (alive.expired()) return;
                   auto& now = doc.settings.oscDestinations;
                   // Only the destination asked about: the rows may have moved
                   // while the question waited.
                   if (!DestinationTableUI::stillHolds(now, row, name)) return;
                   now.erase(now.begin() + row);
                   // The pin would otherwise wait for the next destination of
                   // this name; a DMX alias of the name still uses it.
                   if (!InterfacePinUI::nameInUse(doc.settings, name) && machine.slotInterfaces.erase(name) > 0)
                       saveMachineRecord();
                   persist();
                   reloadDestTable();
                   addRow("\u2014", "system", DestinationTableUI::removedMessage(name));
               });
}
