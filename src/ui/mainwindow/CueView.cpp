// The Cues tab: the command row, the cue-pick banner, the cue table and the
// test log. Made again at every window build; the rows, the folded sections
// and Test Mode live on in the part.
#include "ui/mainwindow/CueRows.h"

#include "ui/mainwindow/CueCellDelegate.h"
#include "ui/mainwindow/CueCells.h"
#include "ui/mainwindow/CueTableView.h"
#include "ui/mainwindow/TableOverLog.h"
#include "ui/mainwindow/RowTableLook.h"
#include "ui/mainwindow/TableRows.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateHeaderView.h"
#include "ui/plate/PlateLabels.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>

namespace {

QHBoxLayout* commandRow(int spacing) {
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

}  // namespace

// Makes the parts first, joins them under one view near the end and fills them last. Callbacks
// given to the widgets capture `this` beside a token from lifetime() and check the token first, so
// a widget that outlives this object calls into nothing; a new callback needs the same check.
void CueRows::buildCuesView() {
    // A tab of an earlier build that no window took goes now.
    if (cuesView && !cuesView->parent()) delete cuesView.data();

    // 1–2. The table and its columns.
    const auto names = RowTableLook::names(CueCells::columns);
    const QStringList& ids = names.ids;
    auto* table = new CueTableView;
    table->setObjectName("cuesTable");
    // With the token expired the table reads as empty: 0 rows and blank texts.
    auto* model = new TableRows(
        ids, names.titles, [this, alive = lifetime()] { return alive.expired() ? 0 : int(cueDisplayRows.size()); },
        [this, alive = lifetime()](int r, const QString& id) {
            return alive.expired() ? QString() : QString::fromStdString(cueCell(r, id.toStdString()).text);
        },
        table);
    PlateLabels::ruleTable(table);
    table->setModel(model);
    table->setItemDelegate(new CueCellDelegate(
        [this, alive = lifetime()](int r, const QString& id) {
            return alive.expired() ? CueCells::Cell{} : cueCell(r, id.toStdString());
        },
        ids,
        [this, alive = lifetime()](int r, const QString& id, CueControls::Part part, bool on,
                                   Qt::KeyboardModifiers modifiers) {
            if (alive.expired()) return;
            switch (part) {
                case CueControls::Part::fire:
                    testRow(r);
                    break;
                case CueControls::Part::exit:
                    testRowExit(r);
                    break;
                case CueControls::Part::chip: {
                    // One chip part serves four kinds of switch, so the cell is worked out again
                    // at the press to learn which one it is. Ctrl matters for a group switch
                    // alone, and a camera link is named by its cell's tag, not by its row. A chip
                    // of another kind does nothing.
                    const auto kind = cueCell(r, id.toStdString()).kind;
                    if (kind == CueCells::Kind::entrySwitch) toggleEntryEnabled(r, on);
                    else if (kind == CueCells::Kind::groupSwitch)
                        toggleGroupEnabled(r, on, modifiers.testFlag(Qt::ControlModifier));
                    else if (kind == CueCells::Kind::cameraSwitch) toggleCameraGroup(r, on);
                    else if (kind == CueCells::Kind::linkSwitch)
                        toggleCameraLink(cueCell(r, id.toStdString()).tag, on);
                    break;
                }
                case CueControls::Part::none:
                    break;
            }
        },
        table));
    RowTableLook::dressTable(table);
    // The table and the test log share the tab's height and give it up
    // before the window has to grow: two rows each at least (TableOverLog).
    table->setMinimumHeight(int(Plate::rowPitch() * 2));
    table->canSelect = [this, alive = lifetime()](int r) {
        return !alive.expired() && CueDisplayRows::selectable(cueDisplayRows, r, doc.entries.size());
    };
    table->actsOnClick = [this, alive = lifetime()](int r) {
        return !alive.expired() && CueDisplayRows::foldsOnClick(cueDisplayRows, r);
    };
    // The rail is set before the flash is looked at, so a dark row still gets its rail. The
    // flash's opacity travels as the alpha of its colour, apart from the progress of its bar.
    table->dressRow = [this, alive = lifetime()](int r, FlashRowView& view) {
        if (alive.expired() || r < 0) return;
        view.setLeftRail(CueDisplayRows::leftRail(cueDisplayRows, r, doc.entries));
        const double flash = cueRowFlash(std::size_t(r));
        if (flash <= 0) return;
        view.setFlashColor(Plate::withAlpha(Plate::ok(), flash));
        view.setFlashProgress(cueRowFlashProgress(std::size_t(r)));
    };

    // The cast is unchecked: by this line the table must already carry a PlateHeaderView as its
    // horizontal header.
    auto* header = static_cast<PlateHeaderView*>(table->horizontalHeader());
    RowTableLook::dressHeader(header, table, RowTableLook::scaledColumns(CueCells::columns));
    header->setHouseTip(QString::fromUtf8(CueCells::headerTip));

    // The list is captured by value: `ids` only refers to the local `names`, which is gone when a
    // click arrives. The handler gets the column's id rather than its number, and an empty id for
    // a column past the end of the list.
    QObject::connect(table, &QAbstractItemView::clicked, table, [this, alive = lifetime(), ids](const QModelIndex& i) {
        if (!alive.expired()) cuesTableClicked(i.row(), i.column() < ids.size() ? ids[i.column()].toStdString() : "");
    });
    QObject::connect(table, &QAbstractItemView::doubleClicked, table, [this, alive = lifetime()](const QModelIndex& i) {
        if (!alive.expired()) editSelected(i.row());
    });
    cuesTable = table;
    fitCueColumns();

    // 3. The command row.
    const auto command = [](const QString& title, const char* tip, auto action) {
        // The tips hold UTF-8, such as the dash in Duplicate's, so they are decoded explicitly.
        // The button is also the connection's context, so the connection ends with it.
        auto* b = new PlateButton(title);
        b->setToolTip(QString::fromUtf8(tip));
        QObject::connect(b, &QAbstractButton::clicked, b, action);
        return b;
    };
    const auto alive = lifetime();
    auto* commands = commandRow(8);
    commands->addWidget(command("+ Add", "new cue entry", [this, alive] {
        if (!alive.expired()) addEntry();
    }));
    commands->addWidget(command("- Remove", "delete the selected cue", [this, alive] {
        if (!alive.expired()) removeEntry();
    }));
    commands->addWidget(command("Edit", "edit the selected cue (or double-click it)", [this, alive] {
        if (!alive.expired()) editSelected();
    }));
    commands->addWidget(command("Duplicate", "copy the selected cue \u2014 the copy arrives OFF", [this, alive] {
        if (!alive.expired()) duplicateEntry();
    }));
    auto* separator = new QWidget;
    separator->setFixedSize(1, int(Plate::ctrlH()));
    separator->setAttribute(Qt::WA_StyledBackground, true);
    // HexArgb writes the alpha into the name (#AARRGGBB); the default name() would drop it and
    // draw a translucent line solid.
    separator->setStyleSheet(QStringLiteral("background: %1;").arg(Plate::frameLine().name(QColor::HexArgb)));
    commands->addWidget(separator);
    // Test Mode's chip: what it does belongs to Test Mode.
    auto* chip = new PlateButton("Test Mode");
    chip->setObjectName("testModeButton");
    chip->setIsToggle(true);
    // The chip starts from the part's flag, so a rebuild during Test Mode shows it on.
    chip->setToggledOn(testMode);
    chip->setStateTint(Plate::warn());
    chip->setToolTip(
        QStringLiteral("Test Mode: fire a cue from its row, or a step from the cue editor's ▶ buttons, "
                       "without waiting for its trigger"));
    QObject::connect(chip, &QAbstractButton::clicked, chip, [this, alive] {
        if (!alive.expired()) toggleTestMode();
    });
    commands->addWidget(chip);
    commands->addStretch(1);
    testModeButton = chip;

    // 4. The test log, hidden outside Test Mode.
    auto* testLog = new QPlainTextEdit;
    testLog->setObjectName("testLogScroll");
    testLog->setReadOnly(true);
    PlateLabels::styleTextView(testLog, 10, Plate::inkContext());
    testLog->setVisible(testMode);
    // The local widget hides the member of the same name; `this->testLog` is the stored text, so
    // earlier lines are back after a rebuild.
    testLog->setPlainText(QString::fromStdString(this->testLog));
    testLogScroll = testLog;

    // 5. The cue-pick banner, hidden until the Recall tab waits for a pick.
    auto* banner = new QWidget;
    banner->setObjectName("cuePickBanner");
    auto* bannerRow = commandRow(8);
    banner->setLayout(bannerRow);
    auto* label = new ElidingLabel;
    label->setFont(Plate::mono(11));
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, Plate::warn());
    label->setPalette(lp);
    label->setWordWrap(false);
    // The explicit minimum replaces the label's own hint, so a long message does not decide how
    // narrow the tab can get.
    label->setMinimumWidth(140);
    auto* cancel = new PlateButton("Cancel");
    cancel->setToolTip(QStringLiteral("go back to the Recall tab without choosing"));
    QObject::connect(cancel, &QAbstractButton::clicked, cancel, [this, alive = lifetime()] {
        if (!alive.expired()) cancelRecallPickTapped();
    });
    // The line takes the room it needs before the row's free space takes
    // any: it is cut only when the row has no more to give.
    bannerRow->addWidget(label);
    bannerRow->addWidget(cancel);
    bannerRow->addStretch(1);
    banner->hide();
    cuePickBanner = banner;
    cuePickLabel = label;

    // 6. The tab, top to bottom.
    auto* view = new QWidget;
    view->setObjectName("cuesView");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(commands);
    column->addWidget(banner);
    // The only item with a stretch factor, so spare height goes to the table and the log. A hidden
    // banner takes neither height nor spacing in the column.
    column->addWidget(new TableOverLog(table, testLog, 8), 1);
    // The view has no parent yet. Whoever takes it must give it one, since the next build deletes
    // a view still without a parent.
    cuesView = view;

    // A pick under way survives a rebuild of the window.
    refreshCuePickBanner();
    // Comes last, when the members for the table, chip, log and banner all point at the new
    // widgets.
    reloadCues();
}

// Gathers document data, flags and look-ups into a context at each call and leaves the choice of
// text and kind to CueCells::cell. The model's texts, the delegate's cells and the presses on
// chips all go through here, so a change reaches all three.
CueCells::Cell CueRows::cueCell(int row, const std::string& column) const {
    // Used when the document has no list of its own; static, so a reference to them stays good
    // after the call and none is built per cell.
    static const std::vector<CameraLink> noLinks;
    static const std::vector<GPIOBoxDef> noBoxes;
    std::vector<std::string> aliasNames;
    // The alias names are copied for the trigger column alone, as this runs cell by cell; other
    // columns get an empty list.
    if (column == "trigger")
        for (const auto& a : doc.settings.dmxAliases) aliasNames.push_back(a.name);
    // Designated initialisers must follow the order in which Context declares its fields.
    // levelLive reads the clock once, when the context is made, so all slots asked about in one
    // call are judged at the same moment.
    const CueCells::Context context{
        .entries = doc.entries,
        .links = doc.settings.cameraLinks ? *doc.settings.cameraLinks : noLinks,
        .gpioBoxes = doc.settings.gpioBoxes ? *doc.settings.gpioBoxes : noBoxes,
        .dmxAliasNames = aliasNames,
        .collapsed = collapsedGroups,
        .testMode = testMode,
        .groupEnabled = [this](const std::string& g) { return groupEnabled(g); },
        .level = [this](const std::string& slot, std::int64_t channel) { return currentDMXLevel(slot, channel); },
        .levelExcuse = [this](const std::string& slot) { return dmxLevelExcuse(slot); },
        .manualOverrides = manualOverrides,
        .cameraSuffix = [this](const std::string& camera) { return cameraSuffix(camera); },
        .groupSizes = &cueGroupSizes,
        .levelLive = [this, now = platform::monoNow()](const std::string& slot) { return dmxSlotLive(slot, now); },
    };
    return CueCells::cell(context, cueDisplayRows, row, column);
}
