// Leaving the sheet: Save/Add runs the validate-and-save step and either
// shows why the entry cannot be saved, over the sheet that stays open, or
// closes the sheet; Cancel closes it. Both end in the one teardown.
#include "ui/editor/CueEditor.h"

#include "platform/UserDefaults.h"
#include "ui/editor/ActionListEditor.h"
#include "ui/editor/EntrySave.h"
#include "ui/editor/TriggerRead.h"
#include "ui/plate/PlateAlert.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <nlohmann/json.hpp>

std::optional<std::string> CueEditor::saveEditedEntry(const CueEntry& working, bool isNew,
                                                     const TriggerControls& loaded) {
    EntrySave::SaveInput in;
    in.working = working;
    in.isNew = isNew;
    in.trigger = readTriggerKeeping(editorControls(), working.trigger, loaded);
    const DSLError gone{"the action list is gone"};
    in.actions = editorActions ? editorActions->buildAll() : std::variant<std::vector<Action>, DSLError>(gone);
    in.exitActions = editorExits ? editorExits->buildAll() : std::variant<std::vector<Action>, DSLError>(gone);
    in.name = editorName ? editorName->text().toStdString() : working.name;
    in.group = editorGroup ? editorGroup->currentText().toStdString() : working.group.value_or("");
    in.debounce = editorDebounce ? editorDebounce->text().toStdString() : std::string();
    auto outcome = EntrySave::saveEntry(doc.entries, collapsedGroups, in);
    if (const auto* message = std::get_if<std::string>(&outcome)) return *message;
    auto& plan = std::get<EntrySave::SavePlan>(outcome);
    doc.entries = std::move(plan.entries);
    collapsedGroups = std::move(plan.collapsedGroups);
    if (plan.writeCollapsed) defaults().setValue(EntrySave::collapsedGroupsKey, nlohmann::json(*plan.writeCollapsed));
    if (plan.triggerChanged) router.resetEdgeState(plan.saved.id);
    persist();
    reloadCues();
    return std::nullopt;
}

void CueEditor::editorOK() {
    // Return pressed again while the refusal shows is the refusal's.
    if (editorRefusal) return;
    if (okHandler) {
        const auto handler = okHandler;
        if (const auto message = handler()) {
            auto* alert = new QMessageBox(editorSheet ? static_cast<QWidget*>(editorSheet.data()) : nullptr);
            alert->setObjectName("editorRefusal");
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->setIcon(QMessageBox::Warning);
            alert->setWindowTitle("Parlane");
            alert->setText("Can't save entry");
            alert->setInformativeText(QString::fromStdString(*message));
            alert->setStandardButtons(QMessageBox::Ok);
            alert->setWindowModality(Qt::WindowModal);
            // Sized by its words as the plate draws them, inside the screen.
            PlateAlert::dress(alert);
            editorRefusal = alert;
            alert->open();
            return;
        }
    }
    editorTeardown();
}

void CueEditor::editorCancel() { editorTeardown(); }

void CueEditor::editorTeardown() {
    QPointer<QDialog> sheet = editorSheet;
    // The slots first: nothing below may reach a control of the closing sheet.
    editorSheet = nullptr;
    okHandler = nullptr;
    editorTestModeChanged = nullptr;
    editorTestChip = nullptr;
    editorName = nullptr;
    editorGroup = nullptr;
    editorDebounce = nullptr;
    editorTypePopup = nullptr;
    editorExitRow = nullptr;
    editorP1 = nullptr;
    editorP2 = nullptr;
    editorDots = nullptr;
    editorValueCaption = nullptr;
    editorCaps.clear();
    editorCapCols.clear();
    editorChRow = nullptr;
    editorChannel = nullptr;
    editorEosConsole = nullptr;
    editorEosList = nullptr;
    editorEosCols.clear();
    editorMscDev = nullptr;
    editorMscDevCol = nullptr;
    editorGPIOBox = nullptr;
    editorGPIOInput = nullptr;
    editorMetWhen = nullptr;
    editorGPIOCols.clear();
    editorTrigDev = nullptr;
    editorCreated = nullptr;
    editorTriggerLast.clear();
    editorRangeMode = nullptr;
    editorVhExternal = nullptr;
    editorVhExternalCap = nullptr;
    editorVHTriggerDevice.reset();
    editorDmxNet = nullptr;
    editorDmxLo = nullptr;
    editorDmxHi = nullptr;
    editorDmxCmp = nullptr;
    editorHint = nullptr;
    editorActionsCap = nullptr;
    editorActions = nullptr;
    editorExits = nullptr;
    editorCompiled = nullptr;
    editorSaveButton = nullptr;
    editorCancelButton = nullptr;
    if (editorRefusal) editorRefusal->close();
    editorRefusal = nullptr;
    if (sheet) sheet->done(QDialog::Rejected);
    // An inline dialog still running ends unanswered: its creation is for a
    // sheet that is gone. The sheet itself is kept until that dialog has
    // returned: its nested loop would otherwise delete the sheet, and the
    // pop-up whose handler runs the dialog, under that handler.
    closedSheet = sheet;
    if (editorInlineDialog) {
        editorInlineDialog->reject();
        return;
    }
    finishClosedSheet();
}

void CueEditor::finishClosedSheet() {
    if (!closedSheet) return;
    closedSheet->deleteLater();
    closedSheet = nullptr;
    // What waited for the sheet (a rebuild of the window, a replaced show)
    // runs once this button's or key's handler has returned: it may take
    // the window the sheet hung on.
    std::weak_ptr<void> alive = lifetime();
    QMetaObject::invokeMethod(
        qApp,
        [this, alive] {
            if (!alive.expired() && !editorSheet) editorSheetEnded();
        },
        Qt::QueuedConnection);
}
