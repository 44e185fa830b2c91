// The cells of the device tables: each row's name, address and MAC fields
// edited in place, its follow and suspend chips (DeviceSwitches.cpp), its
// state, a camera's links button and a GPIO box's kind chip and unit field,
// made or reused at every reload from the decisions of DeviceCellsUI.
#include "ui/settings/DeviceTables.h"

#include "orchestration/DeviceKindClients.h"

#include "ui/plate/FollowCellView.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/DeviceCellsUI.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QPalette>

namespace {

QString deviceCellsText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QColor DeviceTables::cellInk(DeviceCellsUI::Ink ink) {
    using DeviceCellsUI::Ink;
    switch (ink) {
        case Ink::ink:
            return Plate::ink();
        case Ink::inkFaint:
            return Plate::inkFaint();
        case Ink::ok:
            return Plate::ok();
        case Ink::alarm:
            return Plate::alarm();
        case Ink::context:
            return Plate::inkContext();
        case Ink::warn:
            return Plate::warn();
    }
    // Reached only by a value outside the enumeration. The switch has no default label, so a
    // compiler can warn when a new ink is left without a case.
    return Plate::ink();
}

namespace {

// The devices of a kind that have a live client, by name.
DeviceCellsUI::Live deviceCellsLive(const AppServices& app, DeviceKind kind) {
    // The names are copied now, while stateOf is a function called later, and DeviceCellsUI asks
    // it only about a device whose name is in clients.
    DeviceCellsUI::Live live;
    live.settling = app.settling();
    forEachClient(app, kind, [&live](const std::string& name, const DeviceClient&) { live.clients.insert(name); });
    live.stateOf = DeviceTables::deviceStateWords(app, kind);  // the state cells' words
    return live;
}

QWidget* deviceCellsState(const DeviceCellsUI::Cell& c, QWidget* reusable) {
    // The widget offered for reuse is kept only if it is a MonoCellView named "cell"; null or
    // anything else leads to a new one. Text, ink, tip and indent are then all set again, since
    // the old ones may come from an earlier state or another row.
    auto* cell = qobject_cast<MonoCellView*>(reusable);
    if (!cell || cell->objectName() != "cell") {
        cell = new MonoCellView;
        cell->setObjectName("cell");
    }
    cell->setText(deviceCellsText(c.text));
    cell->setColor(DeviceTables::cellInk(c.ink));
    cell->setToolTip(c.tooltip.empty() ? QString() : SettingsLayout::plainTip(c.tooltip));
    cell->setIndent(0);
    return cell;
}

}  // namespace

QWidget* DeviceTables::deviceCell(DeviceKind kind, SettingsTableView& table, int row, const std::string& column,
                                  QWidget* reusable) {
    // Gathered anew for each cell, which costs a walk over the kind's clients every time but
    // leaves no cached state to go stale between reloads.
    const auto live = deviceCellsLive(*this, kind);
    const auto c = DeviceCellsUI::cell(kind, doc.settings, row, column, live);
    if (!c) return nullptr;
    using K = DeviceCellsUI::CellKind;
    switch (c->kind) {
        case K::followChip:
        case K::suspendChip: {
            // The row was found a moment ago by cell(), which returns nothing for a row without a
            // definition, so the optional holds a value when it is dereferenced below.
            const auto device = DeviceCellsUI::deviceRow(doc.settings, kind, row);
            return c->kind == K::followChip ? followCell(table, *device, row, c->identifier, reusable)
                                            : suspendCell(table, *device, row, c->identifier, reusable);
        }
        case K::stateText:
            return deviceCellsState(*c, reusable);
        case K::kindChip:
            // Reads gpioBoxes without a further check, so the gpioKind column must belong to the
            // GPIO boxes' table alone: the row was checked against the list of `kind`.
            return gpioKindCell(table, (*doc.settings.gpioBoxes)[std::size_t(row)], row, reusable);
        case K::linksButton: {
            // Kept rather than replaced: a reload runs inside the commit of a
            // cell of the same row, and swapping a cell widget while the
            // focus moves within the table breaks Qt's focus chain.
            auto* button = qobject_cast<PlateButton*>(reusable);
            if (!button || button->objectName() != deviceCellsText(c->identifier)) {
                button = new PlateButton(QString(), PlateButton::Kind::quiet);
                button->setObjectName(deviceCellsText(c->identifier));
                // Connected only when the button is made, so reuse does not stack up a second
                // handler. The lifetime check covers a click that arrives after the DeviceTables
                // object has gone.
                QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetime(), button] {
                    if (!alive.expired()) openLinkSheet(button);
                });
            }
            button->setLabel(deviceCellsText(c->text));
            button->setToolTip(SettingsLayout::plainTip(c->tooltip));
            // The click handler captures the button and no row number, so the tag has to be
            // brought up to date even on a reused button.
            button->setProperty("tag", row);
            return button;
        }
        // The three kinds that isEditable names leave the switch and share the text field built
        // below.
        case K::editableText:
        case K::unitField:
        case K::portText:
            break;
    }
    PlateField* field = deviceTextCell(table, reusable, c->identifier, c->text, c->ink, row, column, c->tooltip);
    field->setPlaceholderText(deviceCellsText(c->placeholder));
    // A reused field may still hold a suggestion from its earlier use, which must not be taken for
    // this cell's.
    field->suggestedValue.reset();
    return field;
}

PlateField* DeviceTables::deviceTextCell(SettingsTableView& table, QWidget* reusable, const std::string& identifier,
                                       const std::string& text, DeviceCellsUI::Ink ink, int row,
                                       const std::string& column, const std::string& tooltip) {
    PlateField* field = table.editableCell(reusable, deviceCellsText(identifier),
                                           [this](PlateField* made) { wireAliasField(made); });
    const QString shown = deviceCellsText(text);
    // Written only when it differs, because setting a line edit's text again drops its selection
    // and undo history even if the words are the same.
    if (field->text() != shown) field->setText(shown);
    field->setFont(Plate::rowFont());
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, cellInk(ink));
    field->setPalette(palette);
    // Row and column travel with the field, so both are renewed at each reload along with the ink;
    // a reused field would otherwise speak for its former cell.
    field->setProperty("tag", row);
    field->columnID = deviceCellsText(column);
    field->setToolTip(tooltip.empty() ? QString() : SettingsLayout::plainTip(tooltip));
    return field;
}

// Asks the same decision that deviceCell draws from, so the text agrees with the cell shown; a row
// outside the list gives an empty string.
QString DeviceTables::deviceCellText(DeviceKind kind, int row, const std::string& column) const {
    const auto c = DeviceCellsUI::cell(kind, doc.settings, row, column, deviceCellsLive(*this, kind));
    return c ? deviceCellsText(c->text) : QString();
}

int DeviceTables::linkCount(const std::string& camera) const { return DeviceCellsUI::linkCount(doc.settings, camera); }
