// Building the sheet: every control any trigger type can need, the two
// action lists, the compiled view and the buttons, made anew at each
// opening; the trigger loaded into them; the sheet opened window-modal on
// the main window.
#include "ui/editor/CueEditor.h"

#include "devices/video/VideohubClient.h"
#include "model/ActionDSL.h"
#include "model/DeviceKinds.h"
#include "model/NumberText.h"
#include "ui/editor/ActionListEditor.h"
#include "ui/editor/EntrySave.h"
#include "ui/editor/PortTitles.h"
#include "ui/editor/TriggerControls.h"
#include "ui/editor/TriggerLoad.h"
#include "ui/plate/FittingScrollArea.h"
#include "ui/plate/GridView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/WindowPlacement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <cmath>

namespace {

// The sheet: Escape (and closing it) is Cancel, never a bare hide that
// would leave the editor's state behind.
class EditorSheetDialog : public QDialog {
public:
    using QDialog::QDialog;
    // Filled in by presentEditor once the sheet's controls exist; while it is empty, a rejection
    // falls back to the plain QDialog one.
    std::function<void()> onCancel;
    // QDialog sends both Escape and a window close through reject(), so this one override catches
    // the two. With onCancel set, the dialog does not hide itself here; taking the sheet down is
    // left to the callback.
    void reject() override {
        if (onCancel) onCancel();
        else QDialog::reject();
    }
};

// Return in the group field saves, as everywhere else in the sheet: the
// completer's choice is already the field's text and never takes the key.
class ReturnSaves : public QObject {
public:
    ReturnSaves(QObject* parent, std::function<void()> save) : QObject(parent), save_(std::move(save)) {}

protected:
    // A matched key counts as handled even when save_ is empty, so nothing further acts on that
    // press. Other events go on to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (save_) save_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> save_;
};

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Turns a size in points into whole pixels, rounding to the nearest: at a scale of 1.25, 76
// becomes 95, and 110 gives 137.5 and so 138.
int scaled(double points) { return int(std::lround(points * Plate::scale())); }

// Items get a title and no data. Pop-ups whose choices depend on the settings or on the trigger
// are made here with an empty list and filled later by showControls. The pop-up has no parent
// until a layout takes it in.
QComboBox* popupOf(double monoSize, const std::vector<std::string>& titles, const char* tooltip) {
    auto* popup = new QComboBox;
    popup->setFont(Plate::mono(monoSize));
    for (const auto& t : titles) popup->addItem(qs(t));
    popup->setToolTip(QString::fromUtf8(tooltip));
    popup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return popup;
}

// The width is given in points and scaled here, so callers pass unscaled numbers. A null
// identifier leaves the object name unset.
PlateField* fieldOf(double width, const char* placeholder, const char* identifier, const char* tooltip) {
    auto* field = new PlateField;
    PlateLabels::styleField(field);
    field->setFixedWidth(scaled(width));
    field->setPlaceholderText(QString::fromUtf8(placeholder));
    if (identifier) field->setObjectName(identifier);
    field->setToolTip(QString::fromUtf8(tooltip));
    return field;
}

// The row captions' width: 120, or what the longest caption a row can take
// needs at a large text scale.
int captionWidth() {
    // A real caption is made just to be measured, so the width reflects the font and styling the
    // rows use. It has no parent, hence the explicit delete.
    auto* probe = PlateLabels::caption(QString::fromUtf8("ALIAS · CH · LEVEL"));
    const int needed = probe->sizeHint().width() + 4;
    delete probe;
    // With a hint of 90 the result stays 120; with a hint of 150 it is 154.
    return std::max(120, needed);
}

// A row of the sheet: a caption of the rows' width and the view.
QWidget* labeled(const QString& caption, QWidget* view, QLabel** captionOut = nullptr) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* cap = PlateLabels::caption(caption);
    // The measured width is kept between calls, because each sheet builds many rows. It is
    // measured again when the plate's scale differs from the one it was taken at; starting widthAt
    // at 0 forces the first measurement.
    static thread_local int width = 0;
    static thread_local double widthAt = 0;
    if (widthAt != Plate::scale()) {
        width = captionWidth();
        widthAt = Plate::scale();
    }
    cap->setFixedWidth(width);
    line->addWidget(cap, 0, Qt::AlignVCenter);
    // The stretch gives the view the whole rest of the row. A view of fixed width would float in
    // the middle of that space, which is why callers wrap such controls in a box that ends in a
    // stretch.
    line->addWidget(view, 1);
    // Handed out for callers that need the caption afterwards, to retitle it, name it or give it a
    // tooltip.
    if (captionOut) *captionOut = cap;
    return row;
}

// A column of the trigger row: a caption above the view.
QWidget* captioned(const QString& caption, QWidget* view, QLabel** captionOut) {
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    auto* cap = PlateLabels::caption(caption);
    // Caption and view are both held to the left at their own width, so a long caption does not
    // widen the field under it.
    stack->addWidget(cap, 0, Qt::AlignLeft);
    stack->addWidget(view, 0, Qt::AlignLeft);
    if (captionOut) *captionOut = cap;
    return column;
}

std::vector<std::string> namesOf(const auto& list) {
    std::vector<std::string> names;
    for (const auto& item : list) names.push_back(item.name);
    return names;
}

// For an optional list this overload wins over the general one, being the more specialized
// template. An absent list gives no names, the same as an empty one.
template <class T>
std::vector<std::string> namesOf(const std::optional<std::vector<T>>& list) {
    return list ? namesOf(*list) : std::vector<std::string>{};
}

}  // namespace

CueEditor::CueEditor() = default;

CueEditor::~CueEditor() {
    // A sheet still open goes with the window; nothing of ours may answer it.
    okHandler = nullptr;
    editorTestModeChanged = nullptr;
}

// The order matters more than the step numbers, which do not run in sequence: the controls are
// built, stored in the editor's fields, loaded with the trigger, connected and laid out for its
// type. Then the compiled view is wired (step 11), and the size is worked out last, because it
// depends on which rows show.
void CueEditor::presentEditor(const CueEntry& entry, bool isNew) {
    // Without a cues view there is no main window, and the sheet is then built without a parent.
    QWidget* main = cuesView ? cuesView->window() : nullptr;
    // 1. The window's own editing ends.
    if (main && main->focusWidget()) main->focusWidget()->clearFocus();
    // A sheet still up (a second request while one shows) goes first.
    if (editorSheet) editorCancel();

    const Settings& settings = doc.settings;

    // 2. The sheet.
    auto* sheet = new EditorSheetDialog(main);
    sheet->setObjectName("cueEditorSheet");
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(isNew ? "New Cue Entry" : "Edit Cue Entry");
    auto* sheetBox = new QVBoxLayout(sheet);
    sheetBox->setContentsMargins(0, 0, 0, 0);
    auto* grid = new GridView;
    sheetBox->addWidget(grid);
    // The rows scroll inside when the screen is too small for them (a large
    // text scale, long names); the buttons stay below them, on the screen.
    auto* gridStack = new QVBoxLayout(grid);
    gridStack->setContentsMargins(0, 0, 0, 0);
    gridStack->setSpacing(0);
    auto* body = new QWidget;
    body->setObjectName("editorBody");
    body->setAutoFillBackground(false);
    auto* mainStack = new QVBoxLayout(body);
    mainStack->setContentsMargins(16, 16, 16, 0);
    mainStack->setSpacing(10);
    auto* bodyScroll = new FittingScrollArea;
    bodyScroll->setObjectName("editorScroll");
    bodyScroll->setWidget(body);
    // The stretch sends spare height to the rows, while the button row added below them keeps its
    // own height.
    gridStack->addWidget(bodyScroll, 1);

    // 3. Name, group, debounce.
    auto* name = new PlateField(qs(entry.name));
    name->setObjectName("cuename");
    PlateLabels::styleField(name);
    name->setToolTip("the cue's name, shown in the cue list and in the Monitor when it fires");

    auto* group = new QComboBox;
    group->setObjectName("cuegroup");
    group->setEditable(true);
    // A new group typed here stays plain text in the field and is not added to the pop-up's items.
    group->setInsertPolicy(QComboBox::NoInsert);
    group->setFont(Plate::mono(11.5));
    group->setFixedWidth(scaled(200));
    group->setToolTip("organizational group — group headers collapse in the cue list");
    // Framed as the other fields are, so it reads as a field to type in.
    group->setStyleSheet(QString("QComboBox { border: 1px solid %1; background: %2; color: %3; padding-left: 2px; }")
                             .arg(Plate::frameLine().name(QColor::HexArgb), Plate::ground().name(QColor::HexArgb),
                                  Plate::ink().name(QColor::HexArgb)));
    QStringList groups;
    for (const auto& g : EntrySave::groupItems(doc.entries)) groups << qs(g);
    group->addItems(groups);
    auto* completer = new QCompleter(groups, group);
    // Groups that differ in case are kept apart: typing "act" is not completed to "Act 1".
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    // An editable combo box comes with a completer of its own that ignores case; this replaces it.
    // It has to follow setEditable, since a combo box without a line edit takes no completer.
    group->setCompleter(completer);
    // Done after addItems, because filling an empty combo box selects its first item and would put
    // that group's name in the field. Setting the text instead of an index also shows a name the
    // list does not hold; an entry without a group shows an empty field.
    group->setEditText(qs(entry.group.value_or("")));
    group->lineEdit()->installEventFilter(new ReturnSaves(group, [this] { editorOK(); }));

    const std::int64_t effDebounce = settings.effDebounceMs();
    auto* debounce = fieldOf(96, "", "cuedebounce", "");
    debounce->setPlaceholderText(qs(EntrySave::debounceGhost(effDebounce)));
    const QString debounceTip = qs(EntrySave::debounceTooltip(effDebounce));
    debounce->setToolTip(debounceTip);
    // Text appears only when the entry carries its own debounce. Otherwise the field stays empty
    // and the placeholder, built from the settings' effective value, shows through.
    if (entry.debounceMs) debounce->setText(qs(NumberText::integer(*entry.debounceMs)));
    auto* debounceBox = new QWidget;
    auto* debounceLine = new QHBoxLayout(debounceBox);
    debounceLine->setContentsMargins(0, 0, 0, 0);
    debounceLine->setSpacing(6);
    debounceLine->addWidget(debounce);
    auto* ms = PlateLabels::body("ms", 10.5);
    ms->setToolTip(debounceTip);
    debounceLine->addWidget(ms);
    debounceLine->addStretch(1);

    // 4. The trigger controls.
    std::vector<std::string> typeTitles(TriggerTitles::types.begin(), TriggerTitles::types.end());
    // The item order is that of TriggerTitles::types, and editorControls hands the plain rules the
    // index, so items must not be sorted or inserted here.
    auto* type = popupOf(11, typeTitles, "what fires this entry");
    type->setObjectName("edit-type");
    auto* p1 = fieldOf(110, "value", "edit-p1", "see the caption above the field — it changes with the trigger type");
    auto* p2 = fieldOf(110, "high", "edit-p2", "see the caption above the field — it changes with the trigger type");
    // These are the titles for default controls. showControls rebuilds them when the loaded
    // trigger calls for a different number of items.
    auto* channel = popupOf(11, channelItems(TriggerControls{}), "MIDI channel this trigger listens on");
    channel->setObjectName("edit-channel");
    std::vector<std::string> modes(TriggerTitles::rangeModes.begin(), TriggerTitles::rangeModes.end());
    auto* rangeMode = popupOf(10.5, modes,
                              "once = fire when a cue enters the range, and arm again when one leaves · every = fire "
                              "on every cue inside it");
    rangeMode->setObjectName("edit-rangemode");
    auto* external = new PlateCheck("On");
    external->setObjectName("edit-vhexternal");
    external->setAutoOnOff(true);
    external->setFixedWidth(52);
    // A starting state only; showControls sets the box from the loaded trigger before the sheet
    // opens.
    external->setState(Qt::Checked);
    external->setToolTip("fire only when the route was NOT commanded by Parlane — panel presses, other controllers");
    auto* externalCap = PlateLabels::caption(qs(TriggerTitles::externalCaption));

    // Left empty because its items come with the loaded controls. The console, GPIO and port
    // pop-ups below are filled the same way.
    auto* dmxNet = popupOf(10.5, {}, "which DMX alias (a named universe) this trigger listens to");
    dmxNet->setObjectName("edit-dmxnet");
    std::vector<std::string> conditions(TriggerTitles::conditions.begin(), TriggerTitles::conditions.end());
    auto* cmp = popupOf(10.5, conditions, "how the level compares: rises to meet it → ACTIONS · falls away → EXIT ACTIONS");
    cmp->setObjectName("edit-dmxcmp");
    auto* lo = fieldOf(76, "level lo", "edit-dmxlo", "the level the condition compares against (0–255)");
    auto* hi = fieldOf(76, "hi (opt)", "edit-dmxhi", "the top of the range — only used for “within”");
    auto* eosConsole = popupOf(
        10.5, {}, "which Eos console — “any console” also takes a console sending OSC straight to Parlane");
    eosConsole->setObjectName("edit-eosconsole");
    auto* gpioBox = popupOf(10.5, {}, "which GPIO box");
    gpioBox->setObjectName("edit-gpiobox");
    auto* gpioInput = popupOf(10.5, {}, "which input — named in the GPIO view");
    gpioInput->setObjectName("edit-gpioinput");
    std::vector<std::string> metWhen(TriggerTitles::metWhen.begin(), TriggerTitles::metWhen.end());
    auto* met = popupOf(10.5, metWhen,
                        "closed: met while the contact is closed, a button held · open: met while it is open");
    met->setObjectName("edit-metwhen");
    auto* cueList = fieldOf(76, "any list", "edit-cuelist", "the cue list number — empty = a cue in any list");
    auto* deviceID = fieldOf(56, "any", "edit-deviceid",
                             "the device ID the GO must be addressed to, 0–127 — empty = any. A 127 (All-Call) GO "
                             "matches only if you type 127");
    auto* port = popupOf(10.5, {},
                         "listen only on this MIDI alias — \"any port\" fires from every port an alias is receiving on");
    port->setObjectName("edit-trigdev");
    auto* dots = PlateLabels::body(QString::fromUtf8("…"), 12, Plate::inkFaint());

    // 5. The trigger, loaded by the plain rules; shown once the controls
    // are stored (step 18).
    editorVHTriggerDevice.reset();
    // Used twice: showControls puts it in the widgets, and okHandler keeps a copy to hand to
    // saveEditedEntry together with the edited entry.
    const TriggerControls loaded = loadTrigger(entry.trigger, TriggerChoices::of(settings));

    // 6. Router port titles, per hub and of the primary hub.
    std::map<std::string, VideohubPorts> vhPorts;
    for (const auto& hub : settings.effVideohubs()) {
        const auto client = videohubs.find(hub.name);
        // A hub with no client, or a null one, still gets an entry, with titles made from an empty
        // snapshot, so a lookup by hub name finds something for every configured hub.
        vhPorts[hub.name] = PortTitles::vhTitles(client != videohubs.end() && client->second
                                                     ? client->second->snapshot()
                                                     : VideohubClient::Snapshot{});
    }
    const auto primary = primaryHub();
    // The same fallback applies to the primary hub. Its titles fill the plain in and out lists of
    // the context, beside the per-hub map.
    const VideohubPorts primaryPorts = PortTitles::vhTitles(primary ? primary->snapshot() : VideohubClient::Snapshot{});

    // 7. The context every row gets a copy of.
    std::weak_ptr<void> alive = lifetime();
    ActionEditorContext ctx;
    // Rows may hold this callback longer than the editor lives, so it checks the lifetime token
    // before touching it. A cancelled dialog and an empty name both come back as no value. A real
    // name goes through editorAliasMade first, which offers it to the trigger pop-ups too.
    ctx.createAlias = [this, alive](const std::string& kind) -> std::optional<std::string> {
        if (alive.expired()) return std::nullopt;
        const auto made = createAliasInline(kind);
        if (!made || made->empty()) return std::nullopt;
        editorAliasMade(kind, *made);
        return made;
    };
    // The editor keeps the same pointer the context carries, so names it adds later land in the
    // object the rows' contexts refer to. It must be taken before the context is copied into the
    // lists.
    editorCreated = ctx.created;
    ctx.destNames = namesOf(settings.oscDestinations);
    ctx.vhOutTitles = primaryPorts.out;
    ctx.vhInTitles = primaryPorts.ins;
    ctx.vhPorts = vhPorts;
    for (const DeviceKind kind : allDeviceKinds)
        forEachDeviceDef(settings, kind, [&ctx, kind](const auto& def) { ctx.namesOf(kind).push_back(def.name); });
    ctx.midiAliases = settings.midiAliases;
    ctx.dmxAliasNames = namesOf(settings.dmxAliases);
    if (settings.gpioBoxes) {
        for (const auto& box : *settings.gpioBoxes) {
            // The indexing creates the entry even for a box with no relays, which then has an
            // empty title list.
            auto& titles = ctx.gpioRelays[box.name];
            // Relays count from 1 while the titles count from 0, so relay n sits at index n - 1. A
            // box with two relays whose second is NC gives the label of 1, then the label of 2
            // with " (NC)" appended.
            for (std::int64_t n = 1; n <= box.effRelays(); ++n)
                titles.push_back(GPIOBoxDef::label(n, box.relayName(n)) + (box.relayIsNC(n) ? " (NC)" : ""));
        }
    }
    // This is the mode at the moment of building. testModeNow below asks the editor afresh, since
    // the mode can be switched while the sheet is up, and answers false once the editor is gone.
    ctx.testMode = testMode;
    ctx.testModeNow = [this, alive] { return !alive.expired() && testMode; };
    ctx.runTest = [this, alive](const BuiltActions& built, const std::string& label) {
        if (!alive.expired()) runEditorTest(built, label);
    };

    // 8.
    editorTriggerLast.clear();

    // 9. The two lists.
    auto* actions = new ActionListEditor(ctx, entry.actions);
    actions->setObjectName("editorActions");
    auto* exits = new ActionListEditor(ctx, entry.exitActions);
    exits->setObjectName("editorExits");
    // The labels use the name the entry had when the sheet opened, not what is later typed in the
    // name field. An entry called "Blackout" gives "Blackout actions" and "Blackout exit actions".
    actions->testLabel = entry.name + " actions";
    exits->testLabel = entry.name + " exit actions";
    actions->showTestControls(testMode);
    exits->showTestControls(testMode);
    // Guarded pointers turn null when the lists are deleted, so a mode change or rewrite that
    // arrives afterwards does nothing.
    const QPointer<ActionListEditor> weakActions(actions), weakExits(exits);
    editorTestModeChanged = [weakActions, weakExits](bool on) {
        if (weakActions) weakActions->showTestControls(on);
        if (weakExits) weakExits->showTestControls(on);
    };

    // 10. The compiled view.
    auto* compiled = new QPlainTextEdit;
    compiled->setObjectName("editorCompiled");
    compiled->setReadOnly(true);
    PlateLabels::styleTextView(compiled, 10, Plate::inkFaint());
    compiled->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    compiled->setFixedHeight(58);

    // 12. Fixed texts.
    auto* intro = PlateLabels::body("one trigger → many actions, sent in order · compiled view below is read-only", 10,
                                    Plate::inkFaint());
    auto* exitHint = PlateLabels::body(
        "fires once, the moment the condition is no longer met — the release of the same condition, not a second "
        "trigger",
        10, Plate::inkFaint());
    auto* hint = PlateLabels::body("", 10, Plate::inkFaint());
    hint->setObjectName("editorHint");
    hint->setWordWrap(true);
    // Wrapped at its own width, not at the narrow one a wrapping label asks
    // for: two full lines hold every type's hint.
    hint->setFixedWidth(scaled(860 / 1.25));
    // Measured from the label's own font, so the two lines still fit when the scale changes the
    // text size. A fixed height also keeps the rows below from moving as the hint changes with the
    // type.
    hint->setFixedHeight(QFontMetrics(hint->font()).lineSpacing() * 2);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // 13. The buttons.
    auto* save = new PlateButton(isNew ? "Add" : "Save", PlateButton::Kind::prominent);
    save->setObjectName("editorSave");
    save->setToolTip("save this cue (Return)");
    // The default button is what Return presses in a dialog. Cancel and the test chip turn
    // autoDefault off, because a focused button with it on would take Return over from Save.
    save->setDefault(true);
    save->setAutoDefault(true);
    auto* cancel = new PlateButton("Cancel");
    cancel->setObjectName("editorCancel");
    cancel->setToolTip("close without saving (Esc)");
    cancel->setAutoDefault(false);
    auto* chip = new PlateButton("Test Mode");
    chip->setObjectName("editorTestChip");
    chip->setAutoDefault(false);
    chip->setIsToggle(true);
    chip->setStateTint(Plate::warn());
    chip->setToggledOn(testMode);
    chip->setToolTip(
        "test mode: the ▶ buttons fire one step, or the whole list, right now — the same switch as on the Cues tab");
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(16, 10, 16, 16);
    buttonRow->setSpacing(10);
    buttonRow->addWidget(chip);
    buttonRow->addStretch(1);
    buttonRow->addWidget(cancel);
    buttonRow->addWidget(save);

    // 14. The trigger row.
    QLabel *capBox, *capInput, *capMet, *capConsole, *capList, *capAlias, *capV1, *capV2, *capDev, *capCond, *capLevel,
        *capHigh, *capFires;
    // The columns for the different trigger types are built side by side in one row. Choosing a
    // type creates nothing; editorTypeChanged shows and hides what is already here.
    auto* colBox = captioned("BOX", gpioBox, &capBox);
    auto* colInput = captioned("INPUT", gpioInput, &capInput);
    auto* colMet = captioned("MET WHEN", met, &capMet);
    auto* colConsole = captioned("CONSOLE", eosConsole, &capConsole);
    auto* colList = captioned("CUE LIST", cueList, &capList);
    auto* colAlias = captioned("ALIAS", dmxNet, &capAlias);
    auto* colV1 = captioned("VALUE", p1, &capV1);
    auto* colV2 = captioned("VALUE", p2, &capV2);
    auto* colDev = captioned("DEVICE ID", deviceID, &capDev);
    auto* colCond = captioned("CONDITION", cmp, &capCond);
    auto* colLevel = captioned("LEVEL", lo, &capLevel);
    auto* colHigh = captioned("HIGH", hi, &capHigh);
    auto* colFires = captioned("FIRES", rangeMode, &capFires);
    auto* triggerRow = new QWidget;
    auto* triggerLine = new QHBoxLayout(triggerRow);
    triggerLine->setContentsMargins(0, 0, 0, 0);
    triggerLine->setSpacing(8);
    // The order is what the user reads from left to right, with the dots standing between the two
    // ends of a range. The cast is there because a braced list needs a single element type, and
    // the columns are plain widgets.
    for (QWidget* w : {colBox, colInput, colMet, colConsole, colList, colAlias, colV1, static_cast<QWidget*>(dots),
                       colV2, colDev, colCond, colLevel, colHigh, colFires})
        triggerLine->addWidget(w, 0, Qt::AlignBottom);
    // Bottom alignment puts the check and its caption level with the fields, not with the small
    // captions above them.
    triggerLine->addWidget(external, 0, Qt::AlignBottom);
    triggerLine->addWidget(externalCap, 0, Qt::AlignBottom);
    triggerLine->addStretch(1);

    // 15. The Channel row's content.
    auto* channelBox = new QWidget;
    auto* channelLine = new QHBoxLayout(channelBox);
    channelLine->setContentsMargins(0, 0, 0, 0);
    channelLine->setSpacing(8);
    channelLine->addWidget(channel);
    channelLine->addWidget(PlateLabels::caption("from"));
    channelLine->addWidget(port);
    channelLine->addStretch(1);

    // 16. The separator.
    auto* separator = new QWidget;
    separator->setFixedHeight(1);
    separator->setAutoFillBackground(true);
    QPalette line = separator->palette();
    line.setColor(QPalette::Window, Plate::frameLine());
    separator->setPalette(line);

    // 17. The rows, top to bottom.
    QLabel *valueCaption = nullptr, *actionsCaption = nullptr;
    mainStack->addWidget(labeled("Name", name));
    auto* groupBox = new QWidget;
    auto* groupLine = new QHBoxLayout(groupBox);
    groupLine->setContentsMargins(0, 0, 0, 0);
    // The group box has a fixed width; the stretch after it keeps it against the caption.
    groupLine->addWidget(group);
    groupLine->addStretch(1);
    mainStack->addWidget(labeled("Group", groupBox));
    QLabel* debounceCaption = nullptr;
    mainStack->addWidget(labeled("Debounce", debounceBox, &debounceCaption));
    debounceCaption->setToolTip(debounceTip);
    auto* typeBox = new QWidget;
    auto* typeLine = new QHBoxLayout(typeBox);
    typeLine->setContentsMargins(0, 0, 0, 0);
    typeLine->addWidget(type);
    typeLine->addStretch(1);
    mainStack->addWidget(labeled("Trigger", typeBox));
    mainStack->addWidget(labeled("Value", triggerRow, &valueCaption));
    auto* hintRow = labeled("", hint);
    hintRow->layout()->setAlignment(hint, Qt::AlignLeft);  // under the fields, not centred
    mainStack->addWidget(hintRow);
    auto* chRow = labeled("Channel", channelBox);
    mainStack->addWidget(chRow);
    mainStack->addWidget(separator);
    mainStack->addWidget(labeled("Actions", actions, &actionsCaption));
    auto* exitBox = new QWidget;
    auto* exitStack = new QVBoxLayout(exitBox);
    exitStack->setContentsMargins(0, 0, 0, 0);
    exitStack->setSpacing(4);
    exitStack->addWidget(exitHint);
    exitStack->addWidget(exits);
    auto* exitRow = labeled("When unmet", exitBox);
    mainStack->addWidget(exitRow);
    mainStack->addWidget(labeled("Compiled", compiled));
    mainStack->addWidget(intro);
    // Takes up spare height, so the rows stay packed at the top when the sheet is taller than they
    // need.
    mainStack->addStretch(1);
    gridStack->addLayout(buttonRow);
    valueCaption->setObjectName("editorValueCaption");
    actionsCaption->setObjectName("editorActionsCap");

    // 18. The state fields, then the chosen type's fields.
    editorName = name;
    editorGroup = group;
    editorDebounce = debounce;
    editorTypePopup = type;
    editorValueCaption = valueCaption;
    editorP1 = p1;
    editorP2 = p2;
    editorDots = dots;
    // Positions matter: editorTypeChanged and editorFieldEdited retitle entries 0 to 3 as first
    // value, second value, level and high.
    editorCaps = {capV1, capV2, capLevel, capHigh, capAlias, capCond, capFires};
    // editorTypeChanged reads these by index as well: 0 alias, 1 and 2 the values, 3 condition, 4
    // level, 5 high, 6 fires. Reordering them would show the wrong columns.
    editorCapCols = {colAlias, colV1, colV2, colCond, colLevel, colHigh, colFires};
    editorChRow = chRow;
    editorChannel = channel;
    editorTrigDev = port;
    editorRangeMode = rangeMode;
    editorVhExternal = external;
    editorVhExternalCap = externalCap;
    editorDmxNet = dmxNet;
    editorDmxCmp = cmp;
    editorDmxLo = lo;
    editorDmxHi = hi;
    editorEosConsole = eosConsole;
    editorEosList = cueList;
    // Index 0 is shown by the layout's console flag and index 1 by its cue list flag.
    editorEosCols = {colConsole, colList};
    editorMscDev = deviceID;
    editorMscDevCol = colDev;
    editorGPIOBox = gpioBox;
    editorGPIOInput = gpioInput;
    editorMetWhen = met;
    editorGPIOCols = {colBox, colInput, colMet};
    editorHint = hint;
    editorActionsCap = actionsCaption;
    editorExitRow = exitRow;
    editorActions = actions;
    editorExits = exits;
    editorCompiled = compiled;
    editorSaveButton = save;
    editorCancelButton = cancel;
    editorTestChip = chip;
    showControls(loaded);

    // The controls' actions: pop-ups on activated, buttons on clicked,
    // fields on textEdited, never on what a refill sends.
    for (QComboBox* popup : {type, cmp, dmxNet, eosConsole, gpioBox, port})
        QObject::connect(popup, &QComboBox::activated, sheet, [this] { editorTypeChanged(); });
    // These four can change captions or placeholders as they are typed in. The cue list and device
    // ID fields are not connected; their text is picked up when editorControls next reads the
    // sheet.
    for (PlateField* field : {p1, p2, lo, hi})
        QObject::connect(field, &QLineEdit::textEdited, sheet, [this, field] { editorFieldEdited(field); });
    QObject::connect(save, &QAbstractButton::clicked, sheet, [this] { editorOK(); });
    QObject::connect(cancel, &QAbstractButton::clicked, sheet, [this] { editorCancel(); });
    QObject::connect(chip, &QAbstractButton::clicked, sheet, [this] { editorToggleTestMode(); });
    const QPointer<QDialog> thisSheet(sheet);
    // The comparison keeps a sheet that has already been replaced from cancelling its successor.
    // The guarded pointer is held instead of the sheet itself, as it turns null once the dialog is
    // deleted.
    sheet->onCancel = [this, thisSheet] {
        if (thisSheet && editorSheet == thisSheet) editorCancel();
    };

    // Run once by hand, since loading the controls sends no signal the sheet acts on. It hides
    // what the loaded type does not use, and must come before the sheet is measured below.
    editorTypeChanged();

    // 11. The compiled view follows both lists.
    const QPointer<QPlainTextEdit> weakCompiled(compiled);
    // A change in either list recompiles both, because the view shows one text made from the two.
    const auto rewrite = [weakActions, weakExits, weakCompiled] {
        if (!weakActions || !weakExits || !weakCompiled) return;
        const auto text = EntrySave::compiledText(weakActions->previewActions(), weakExits->previewActions());
        weakCompiled->setPlainText(qs(text));
    };
    actions->onChange = rewrite;
    exits->onChange = rewrite;
    // The lists were filled in their constructors, before onChange was set, so the first text has
    // to be written here.
    rewrite();

    // 19. The validate-and-save step, then the sheet on the window.
    auto working = std::make_shared<CueEntry>(entry);
    okHandler = [this, working, isNew, loaded]() -> std::optional<std::string> {
        return saveEditedEntry(*working, isNew, loaded);
    };
    editorSheet = sheet;
    // 1080 × 620 at the usual text scale, wider at a larger one; never
    // shorter than its rows need (a list squeezed under its own buttons, or
    // a cut hint, reads as broken), and it grows when the type shows more,
    // as far as the screen has room: beyond it the rows scroll.
    const double grow = std::max(1.0, Plate::scale() / 1.25);
    QSize size(int(std::lround(1080 * grow)), 620);
    // Layout work is normally put off to the event loop. Activating it here makes the size hints
    // read next reflect the rows just shown and hidden.
    sheet->layout()->activate();
    // The height taken by what does not scroll, mainly the buttons. If the sheet needs at least
    // 500 and the scroll area 440 of that, 60 is left over; with room for 700 on the screen, the
    // rows may then grow to 640.
    const int besideRows = sheet->minimumSizeHint().height() - bodyScroll->minimumSizeHint().height();
    bodyScroll->setMost(WindowPlacement::roomFor(sheet) - QSize(0, besideRows));
    // The rows' bound reaches the sheet's least size now, not on the next
    // turn: the sheet is placed by it, and rows wider than the screen (a
    // long name at a large scale, Qt's own scale) scroll instead of pushing
    // the sheet and its buttons off the screen.
    grid->updateGeometry();
    sheet->layout()->activate();
    // expandedTo takes the larger value in each direction: 1080 × 620 against a least size of 900
    // × 700 opens at 1080 × 700.
    WindowPlacement::open(sheet, size.expandedTo(sheet->minimumSizeHint()));
    // open() returns at once instead of waiting for an answer. The callbacks set above run after
    // this method has ended, so they must hold copies or guarded pointers, not references to its
    // locals.
    sheet->open();
    WindowPlacement::keepInside(sheet);
    WindowPlacement::keepInsideAsItGrows(sheet);
}
