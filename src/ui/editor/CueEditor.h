#pragma once
// The cue editor's part of the application object: the sheet on the main
// window that creates or changes one cue entry, built anew at every opening,
// the controls later code reads while it is open, the validate-and-save step
// behind Save/Add, Cancel, and the inline creation of a missing alias. The
// decisions (what a control shows, what a trigger reads as, what a save
// stores, what an inline alias makes) are plain C++ beside it; this part
// binds them to the widgets. Main thread.
#include "ui/editor/ActionEditorContext.h"
#include "ui/editor/InlineAlias.h"
#include "ui/editor/TriggerControls.h"
#include "ui/mainwindow/CueRows.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ActionListEditor;
class PlateButton;
class PlateCheck;
class PlateField;
class QComboBox;
class QDialog;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QWidget;

class CueEditor : public virtual CueRows {
public:
    CueEditor();
    ~CueEditor() override;

    // Builds, loads and opens the sheet on the main window (window-modal:
    // the rest of the program keeps running under it).
    void presentEditor(const CueEntry& entry, bool isNew) override;

    // ---- The open sheet's controls, all empty while no sheet is open.
    QPointer<QDialog> editorSheet;
    // The validate-and-save step: nothing when the entry was stored, else
    // why not.
    std::function<std::optional<std::string>()> okHandler;
    QPointer<PlateField> editorName;
    QPointer<QComboBox> editorGroup;
    QPointer<PlateField> editorDebounce;
    QPointer<QComboBox> editorTypePopup;
    QPointer<QLabel> editorValueCaption;
    QPointer<PlateField> editorP1, editorP2;
    QPointer<QLabel> editorDots;
    // value 1, value 2, LEVEL, HIGH, ALIAS, CONDITION, FIRES
    std::vector<QPointer<QLabel>> editorCaps;
    // ALIAS, value 1, value 2, CONDITION, LEVEL, HIGH, FIRES
    std::vector<QPointer<QWidget>> editorCapCols;
    QPointer<QWidget> editorChRow;
    QPointer<QComboBox> editorChannel;
    // A stored MIDI channel outside 1–16, shown as an item of its own.
    std::optional<std::int64_t> editorExtraChannel;
    QPointer<QComboBox> editorTrigDev;
    QPointer<QComboBox> editorRangeMode;
    QPointer<PlateCheck> editorVhExternal;
    QPointer<QLabel> editorVhExternalCap;
    std::optional<std::string> editorVHTriggerDevice;
    QPointer<QComboBox> editorDmxNet;
    QPointer<QComboBox> editorDmxCmp;
    QPointer<PlateField> editorDmxLo, editorDmxHi;
    QPointer<QComboBox> editorEosConsole;
    QPointer<PlateField> editorEosList;
    std::vector<QPointer<QWidget>> editorEosCols;  // CONSOLE, CUE LIST
    QPointer<PlateField> editorMscDev;
    QPointer<QWidget> editorMscDevCol;
    QPointer<QComboBox> editorGPIOBox, editorGPIOInput, editorMetWhen;
    std::vector<QPointer<QWidget>> editorGPIOCols;  // BOX, INPUT, MET WHEN
    QPointer<QLabel> editorHint;
    QPointer<QLabel> editorActionsCap;
    QPointer<QWidget> editorExitRow;
    QPointer<ActionListEditor> editorActions, editorExits;
    QPointer<QPlainTextEdit> editorCompiled;
    QPointer<PlateButton> editorSaveButton, editorCancelButton;
    // The "Can't save entry" alert over the sheet, while it shows.
    QPointer<QMessageBox> editorRefusal;
    // The inline alias dialog, while it runs.
    QPointer<QDialog> editorInlineDialog;
    std::shared_ptr<CreatedAliases> editorCreated;
    // The last real choice of each trigger alias pop-up, by its kind code.
    InlineAlias::TriggerLast editorTriggerLast;

    // ---- The trigger fields (CueEditorTrigger.cpp)
    // Shows the chosen type's fields with their captions, placeholders and
    // hint; a "＋ New…" chosen in a trigger pop-up is acted on first.
    void editorTypeChanged();
    // Refills a GPIO input pop-up for the box of that name (8 unnamed inputs
    // for a box the show does not hold) and selects the kept input.
    void fillGPIOInputs(QComboBox* popup, const std::optional<std::string>& box, std::optional<int> keep);

    // The trigger widgets read into their plain state, and shown from it.
    TriggerControls editorControls() const;
    void showControls(const TriggerControls& controls);

    // ---- Pick pop-ups (CueEditorPicks.cpp): items whose data is the stored
    // name (a QString), or no data for a placeholder.
    static void appendPick(QComboBox* popup, const std::string& title, const std::optional<std::string>& value);
    // Inserted just before "＋ New…" (at the end without one) and selected.
    static void insertPickBeforeNew(QComboBox* popup, const std::string& title,
                                    const std::optional<std::string>& value);
    // Selects the first item carrying the value; false (selection kept) when
    // none does. Items without data never match.
    static bool selectPick(QComboBox* popup, const std::string& value);
    // The selected item's value; nothing for no selection or no data.
    static std::optional<std::string> pickValue(const QComboBox* popup);

    // ---- Leaving the sheet (CueEditorSave.cpp)
    void editorOK();
    void editorCancel();

    // ---- Inline alias creation (CueEditorInline.cpp)
    // Runs the dialog for the kind and creates the definition; the new name,
    // or nothing when cancelled or when the sheet closed meanwhile.
    std::optional<std::string> createAliasInline(const std::string& kind);
    // Records a created name and offers it in the trigger pop-up of its
    // kind, leaving that pop-up's choice alone.
    void editorAliasMade(const std::string& kind, const std::string& name);
    // "＋ New…" chosen in a trigger alias pop-up: create, or go back to the
    // last real choice.
    void interceptTriggerNewAlias();

    // The sheet has gone: what waited for it may run (the shell answers).
    virtual void editorSheetEnded() = 0;

private:
    void editorTeardown();
    // A closed sheet, kept while an inline dialog that ran over it returns.
    QPointer<QDialog> closedSheet;
    void finishClosedSheet();
    // The compiled view from both lists.
    void refreshCompiled();
    // Save/Add: the entry stored, or why not.
    std::optional<std::string> saveEditedEntry(const CueEntry& working, bool isNew, const TriggerControls& loaded);
    // The inline creation a trigger pop-up's "＋ New…" runs, recording what
    // it made.
    std::function<std::optional<std::string>(const std::string&)> createForTrigger();
    // The placeholders of an MSC range's two fields follow each other.
    void editorFieldEdited(PlateField* field);
};
