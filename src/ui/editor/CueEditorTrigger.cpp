// The trigger controls bound to their plain state: the widgets are read
// into TriggerControls, the plain rules decide, and what they decide is
// shown. Pick pop-ups are read item by item (title and value) so that
// nothing but the rules decides what a choice means.
#include "ui/editor/CueEditor.h"

#include "ui/editor/InlineAlias.h"
#include "ui/editor/TriggerLayout.h"
#include "ui/editor/TriggerLoad.h"
#include "ui/editor/TriggerTypeChange.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"

#include <QComboBox>
#include <QLabel>
#include <QVariant>

namespace {

QString tq(const std::string& text) { return QString::fromStdString(text); }

// A null field reads as empty text, which lets editorControls run when no sheet is up.
std::string text(const QLineEdit* field) { return field ? field->text().toStdString() : std::string(); }

// A null pop-up gives a list without items, and an empty one reports -1 as its selection, as
// QComboBox does.
PickList pickListOf(const QComboBox* popup) {
    PickList list;
    if (!popup) return list;
    for (int i = 0; i < popup->count(); ++i) {
        const QVariant data = popup->itemData(i);
        // The type is checked because converting missing data to a string gives an empty one. An
        // item without a value would then look the same as one whose value is empty text.
        list.items.push_back({popup->itemText(i).toStdString(), data.typeId() == QMetaType::QString
                                                                     ? std::optional(data.toString().toStdString())
                                                                     : std::nullopt});
    }
    list.selected = popup->currentIndex();
    return list;
}

// Shows a pick list, touching the pop-up only where it differs: a refill
// sends no signal the sheet acts on, but an open pop-up keeps its place.
void showPickList(QComboBox* popup, const PickList& list) {
    if (!popup) return;
    // Only the items are compared here. The selection is set below in either case, so a changed
    // choice in an unchanged list does not rebuild the pop-up.
    if (pickListOf(popup).items != list.items) {
        popup->clear();
        for (const auto& item : list.items) CueEditor::appendPick(popup, item.title, item.value);
    }
    popup->setCurrentIndex(list.selected);
}

void setShown(QWidget* w, bool shown) {
    // isHidden() tells the widget's own state, whereas isVisible() is false for everything in a
    // sheet that has not opened yet. Comparing against it means setVisible is called only on a
    // real change.
    if (w && w->isHidden() == shown) w->setVisible(shown);
}

void setText(QLineEdit* field, const std::string& value) {
    // Rewriting equal text would send the cursor to the end and drop the undo history of a field
    // being typed in.
    if (field && field->text().toStdString() != value) field->setText(tq(value));
}

std::vector<GPIOBoxDef> boxesOf(const Settings& settings) {
    return settings.gpioBoxes ? *settings.gpioBoxes : std::vector<GPIOBoxDef>{};
}

}  // namespace

// Takes a plain snapshot of the sheet. Missing widgets read as neutral values: -1 for type and
// condition, 0 for the other indexes, empty text, and external-only on.
TriggerControls CueEditor::editorControls() const {
    TriggerControls c;
    c.type = editorTypePopup ? editorTypePopup->currentIndex() : -1;
    c.p1 = text(editorP1);
    c.p2 = text(editorP2);
    c.cueList = text(editorEosList);
    c.deviceID = text(editorMscDev);
    c.level = text(editorDmxLo);
    c.high = text(editorDmxHi);
    c.channel = editorChannel ? editorChannel->currentIndex() : 0;
    // This and the hub trigger device have no widget of their own. They travel through the
    // snapshot and come back in showControls; leaving one out would lose it at the next change of
    // type.
    c.extraChannel = editorExtraChannel;
    c.rangeMode = editorRangeMode ? editorRangeMode->currentIndex() : 0;
    c.externalOnly = !editorVhExternal || editorVhExternal->state() == Qt::Checked;
    c.condition = editorDmxCmp ? editorDmxCmp->currentIndex() : -1;
    c.metWhen = editorMetWhen ? editorMetWhen->currentIndex() : 0;
    c.dmxAlias = pickListOf(editorDmxNet);
    c.eosConsole = pickListOf(editorEosConsole);
    c.gpioBox = pickListOf(editorGPIOBox);
    c.gpioInput = pickListOf(editorGPIOInput);
    c.midiPort = pickListOf(editorTrigDev);
    c.vhTriggerDevice = editorVHTriggerDevice;
    return c;
}

// The counterpart of editorControls: whatever that reads must be written back here, since callers
// take a snapshot, let the rules change it and show the result.
void CueEditor::showControls(const TriggerControls& c) {
    if (editorTypePopup) editorTypePopup->setCurrentIndex(c.type);
    setText(editorP1, c.p1);
    setText(editorP2, c.p2);
    setText(editorEosList, c.cueList);
    setText(editorMscDev, c.deviceID);
    setText(editorDmxLo, c.level);
    setText(editorDmxHi, c.high);
    editorExtraChannel = c.extraChannel;
    if (editorChannel) {
        const auto titles = channelItems(c);
        if (editorChannel->count() != int(titles.size())) {
            editorChannel->clear();
            for (const auto& t : titles) editorChannel->addItem(tq(t));
        }
        // Set after the possible refill, because clearing a combo box drops its current index.
        editorChannel->setCurrentIndex(c.channel);
    }
    if (editorRangeMode) editorRangeMode->setCurrentIndex(c.rangeMode);
    if (editorVhExternal) editorVhExternal->setState(c.externalOnly ? Qt::Checked : Qt::Unchecked);
    if (editorDmxCmp) editorDmxCmp->setCurrentIndex(c.condition);
    if (editorMetWhen) editorMetWhen->setCurrentIndex(c.metWhen);
    showPickList(editorDmxNet, c.dmxAlias);
    showPickList(editorEosConsole, c.eosConsole);
    showPickList(editorGPIOBox, c.gpioBox);
    showPickList(editorGPIOInput, c.gpioInput);
    showPickList(editorTrigDev, c.midiPort);
    editorVHTriggerDevice = c.vhTriggerDevice;
}

void CueEditor::editorTypeChanged() {
    if (!editorTypePopup) return;
    // The plain decisions in their order: "＋ New…" in a trigger pop-up
    // first, then a GPIO trigger's inputs, then the layout.
    TriggerControls c = editorControls();
    // The rules change c in place and may run the alias dialog through the callback. Because c is
    // a plain copy, it remains valid even if the sheet goes away meanwhile.
    const TriggerLayout layout = triggerTypeChanged(c, editorTriggerLast, createForTrigger(), doc.settings);
    if (!editorTypePopup) return;  // the sheet closed while a dialog ran
    showControls(c);

    for (const auto& col : editorGPIOCols) setShown(col, layout.gpioColumns);
    // The size checks cover calls made when presentEditor has not filled these vectors. The
    // indexes follow the order in which it lists the columns.
    if (editorEosCols.size() == 2) {
        setShown(editorEosCols[0], layout.console);
        setShown(editorEosCols[1], layout.cueList);
    }
    setShown(editorMscDevCol, layout.deviceID);
    setShown(editorExitRow, layout.exitRow);
    if (editorActionsCap) PlateLabels::recaption(editorActionsCap, tq(layout.actionsCaption));
    setShown(editorDots, layout.dots);
    setShown(editorChRow, layout.channelRow);
    if (editorValueCaption) PlateLabels::recaption(editorValueCaption, tq(layout.valueCaption));
    if (editorCapCols.size() >= 7) {
        setShown(editorCapCols[0], layout.alias);
        setShown(editorCapCols[1], layout.value1);
        setShown(editorCapCols[2], layout.value2);
        setShown(editorCapCols[3], layout.condition);
        setShown(editorCapCols[4], layout.level);
        setShown(editorCapCols[5], layout.high);
        setShown(editorCapCols[6], layout.fires);
    }
    setShown(editorVhExternal, layout.external);
    setShown(editorVhExternalCap, layout.external);
    // Only the first four captions change with the type; those for alias, condition and fires keep
    // the text they were built with.
    if (editorCaps.size() >= 4) {
        if (editorCaps[0]) PlateLabels::recaption(editorCaps[0], tq(layout.value1Caption));
        if (editorCaps[1]) PlateLabels::recaption(editorCaps[1], tq(layout.value2Caption));
        if (editorCaps[2]) PlateLabels::recaption(editorCaps[2], tq(layout.levelCaption));
        if (editorCaps[3]) PlateLabels::recaption(editorCaps[3], tq(layout.highCaption));
    }
    if (editorP1) editorP1->setPlaceholderText(tq(layout.value1Placeholder));
    if (editorP2) editorP2->setPlaceholderText(tq(layout.value2Placeholder));
    if (editorHint) editorHint->setText(tq(layout.hint));
}

void CueEditor::editorFieldEdited(PlateField* field) {
    // The level captions follow typing, and an MSC range's two fields show
    // each other's text as placeholder.
    if (field == editorDmxLo || field == editorDmxHi ||
        (editorTypePopup && editorTypePopup->currentText().toStdString() == TriggerTitles::mscRange)) {
        // Asks for the layout alone, without triggerTypeChanged, so typing can open no dialog and
        // changes no field's contents. Only captions and placeholders are updated; which columns
        // show is left as it is.
        const TriggerLayout layout = triggerLayout(editorControls());
        if (editorCaps.size() >= 4) {
            if (editorCaps[2]) PlateLabels::recaption(editorCaps[2], tq(layout.levelCaption));
            if (editorCaps[3]) PlateLabels::recaption(editorCaps[3], tq(layout.highCaption));
        }
        if (editorP1) editorP1->setPlaceholderText(tq(layout.value1Placeholder));
        if (editorP2) editorP2->setPlaceholderText(tq(layout.value2Placeholder));
    }
}

// Reads the pop-up into a plain list, lets the free function of the same name refill it for the
// given box, and shows the result. The leading :: on that call is needed, since the member would
// otherwise hide the free function.
void CueEditor::fillGPIOInputs(QComboBox* popup, const std::optional<std::string>& box, std::optional<int> keep) {
    if (!popup) return;
    PickList inputs = pickListOf(popup);
    ::fillGPIOInputs(inputs, box, keep ? std::optional<std::int64_t>(*keep) : std::nullopt, boxesOf(doc.settings));
    showPickList(popup, inputs);
}

void CueEditor::editorAliasMade(const std::string& kind, const std::string& name) {
    // Recorded before the check for an open sheet, so the name is kept even if the sheet closed
    // while the dialog ran.
    if (editorCreated) editorCreated->add(kind, name);
    if (!editorTypePopup) return;
    TriggerControls c = editorControls();
    InlineAlias::aliasMade(c, kind, name);
    showControls(c);
}

// Unlike editorAliasMade, the callback only records the new name and leaves the widgets alone. Its
// callers are in the middle of changing their own snapshot and show it afterwards, which would
// overwrite anything shown here. An empty or absent result is passed on without being recorded.
std::function<std::optional<std::string>(const std::string&)> CueEditor::createForTrigger() {
    return [this](const std::string& kind) {
        auto made = createAliasInline(kind);
        if (made && !made->empty() && editorCreated) editorCreated->add(kind, *made);
        return made;
    };
}

// Does the "＋ New…" step alone, without the layout changes that editorTypeChanged makes after it.
void CueEditor::interceptTriggerNewAlias() {
    if (!editorTypePopup) return;
    TriggerControls c = editorControls();
    InlineAlias::interceptTriggerNewAlias(c, editorTriggerLast, createForTrigger());
    // A sheet that closed while the dialog ran has no controls to show.
    if (editorTypePopup) showControls(c);
}
