// Editing in place: an alias field or a Settings table cell is a PlateField
// known by its object name (the identifier), its "tag" property (the row, or
// the index in its list) and, for a cell, its columnID. Taking the focus
// selects a cell's row alone; the end of editing (Return, or leaving the
// field: the operator's own act, never a refill) commits the text.
#include "ui/settings/SettingsPage.h"

#include "ui/kinds/DeviceKindsUI.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/AliasNamesUI.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

namespace {

// Tells of the field taking the focus; a child of the field, it goes with it.
class AliasFieldFocusWatch : public QObject {
public:
    AliasFieldFocusWatch(QObject* field, std::function<void()> focused)
        : QObject(field), focused_(std::move(focused)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::FocusIn) focused_();
        return false;
    }

private:
    std::function<void()> focused_;
};

// The row or list index a field carries; none when it carries no integer.
std::optional<int> aliasFieldTag(const PlateField* field) {
    bool ok = false;
    const int tag = field->property("tag").toInt(&ok);
    if (!ok) return std::nullopt;
    return tag;
}

constexpr std::array<std::string_view, 6> aliasFieldIdentifiers = {"aliasname",  "dmxname",    "dmxuni",
                                                                   "aliasmscrx", "aliasmsctx", "aliaschan"};
// The cells that are no device table's: the destinations' and the camera
// link sheet's. Every device kind's cells are admitted by its cell
// identifier.
constexpr std::array<std::string_view, 2> aliasCellIdentifiers = {"destcell", "clcell"};

bool aliasEditDeviceCell(std::string_view identifier) {
    return std::any_of(deviceKindUIs.begin(), deviceKindUIs.end(),
                       [identifier](const DeviceKindUI& ui) { return ui.cellID == identifier; });
}

template <std::size_t N>
bool aliasEditListed(const std::array<std::string_view, N>& list, std::string_view identifier) {
    return std::find(list.begin(), list.end(), identifier) != list.end();
}

}  // namespace

void SettingsPage::wireAliasField(PlateField* field) {
    if (!field || field->property("aliasFieldWired").toBool()) return;
    field->setProperty("aliasFieldWired", true);
    QPointer<PlateField> guard(field);
    field->installEventFilter(new AliasFieldFocusWatch(field, [this, guard] {
        if (guard) controlTextDidBeginEditing(guard);
    }));
    // Qt ends the editing once more when a field that Return committed loses
    // the focus, the commit having set its text: that second end carries
    // nothing the operator did, and would save and apply again. A field
    // commits again only once typed in, or set to another text, since.
    QObject::connect(field, &QLineEdit::textEdited, field, [guard] {
        if (guard) guard->setProperty("editedSinceCommit", true);
    });
    QObject::connect(field, &QLineEdit::editingFinished, field, [this, guard] {
        if (!guard) return;
        const QVariant shown = guard->property("shownAfterCommit");
        if (shown.isValid() && !guard->property("editedSinceCommit").toBool() && shown.toString() == guard->text())
            return;
        controlTextDidEndEditing(guard);
        if (!guard) return;  // the commit rebuilt what held the field
        guard->setProperty("shownAfterCommit", guard->text());
        guard->setProperty("editedSinceCommit", false);
    });
}

void SettingsPage::controlTextDidBeginEditing(PlateField* field) {
    if (!field) return;
    QTableView* table = nullptr;
    for (QWidget* up = field->parentWidget(); up && !table; up = up->parentWidget())
        table = qobject_cast<QTableView*>(up);
    if (!table || !table->model() || !table->selectionModel()) return;
    const auto tag = aliasFieldTag(field);
    if (!tag || *tag < 0 || *tag >= table->model()->rowCount()) return;
    table->selectionModel()->select(table->model()->index(*tag, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SettingsPage::controlTextDidEndEditing(PlateField* field) {
    if (!field) return;
    const std::string identifier = field->objectName().toStdString();
    const auto tag = aliasFieldTag(field);
    if (!tag) return;
    if (aliasEditListed(aliasFieldIdentifiers, identifier)) {
        commitAliasField(field, identifier, *tag);
        return;
    }
    if (*tag < 0 || !field->columnID) return;
    const std::string column = field->columnID->toStdString();
    // A GALAXY cell edits only the GALAXY table's columns.
    if (identifier == deviceKindUI(DeviceKind::galaxy).cellID) {
        commitDeviceCell(field, identifier, column, *tag);
        return;
    }
    // The column alone says what the cell edits; the identifier only admits
    // the field.
    if (!aliasEditListed(aliasCellIdentifiers, identifier) && !aliasEditDeviceCell(identifier)) return;
    if (column.starts_with("d-")) commitDestinationCell(field, column, static_cast<std::size_t>(*tag));
    else commitDeviceCell(field, identifier, column, *tag);
}

std::optional<std::string> SettingsPage::commitName(PlateField* field, const std::string& stored,
                                                    AliasReferences::NameKind kind) {
    const auto edit = AliasNamesUI::nameEdit(field->text().toStdString(), stored, doc.settings);
    using Outcome = AliasNamesUI::NameEdit::Outcome;
    if (edit.outcome != Outcome::take) {
        field->setText(QString::fromStdString(stored));
        if (edit.outcome == Outcome::refuse) refuseEntry(field, stored.empty() ? "—" : stored, edit.fault);
        return std::nullopt;
    }
    renameAlias(stored, edit.name, kind);
    field->setText(QString::fromStdString(edit.name));
    return edit.name;
}
