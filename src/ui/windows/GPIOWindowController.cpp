/*
 * Builds a window that shows one box at a time and turns clicks and typed text in its cells into
 * calls on closures set from outside. reloadRows reads the boxes and their live state, rebuilds
 * the row models and fills the cells from them. Edits go the other way: they take a stored channel
 * out of the current box, change one setting and hand the whole channel to onEdit, leaving the
 * current box as it was until refreshBoxes reads the list again. The closures should be set before
 * show, which reads through them at once and starts the tick.
 */
#include "ui/windows/GPIOWindowController.h"

#include "ui/mainwindow/GPIOStripView.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/GPIOKindCellView.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateHeaderView.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/WindowPlacement.h"
#include "ui/windows/GPIOCircuitCellView.h"
#include "ui/windows/GPIOWindowTexts.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QString gpioQ(const std::string& s) { return QString::fromStdString(s); }

// Faint leaves the switch for the shared return, which also gives a value outside the three names
// a colour.
QColor gpioInk(GPIOWindowTexts::Ink ink) {
    switch (ink) {
        case GPIOWindowTexts::Ink::ok:
            return Plate::ok();
        case GPIOWindowTexts::Ink::alarm:
            return Plate::alarm();
        case GPIOWindowTexts::Ink::faint:
            break;
    }
    return Plate::inkFaint();
}

// The early return matters because the tick comes here ten times a second: setting a palette makes
// Qt notify and repaint the widget even when the colour is the same. The palette is copied first
// so that the other roles keep their colours.
void gpioSetInk(QWidget* w, QPalette::ColorRole role, const QColor& color) {
    if (w->palette().color(role) == color) return;
    QPalette pal = w->palette();
    pal.setColor(role, color);
    w->setPalette(pal);
}

// Rounded up, so that a text 41.2 wide is given 42 and its last glyph is not cut.
double gpioTextW(const QFont& font, const QString& text) {
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

double gpioWidest(std::initializer_list<const char*> texts, const QFont& font) {
    double w = 0;
    for (const char* t : texts) w = std::max(w, gpioTextW(font, QString::fromUtf8(t)));
    return w;
}

// The cell already in place when it is of the kind and identifier asked
// for; otherwise none, and the caller makes one.
template <typename View>
View* gpioReused(QWidget* existing, const char* identifier) {
    // A cell without a widget gives null here and so counts as not reusable. The name is compared
    // as well as the class because cells of one class can carry different click closures, as the
    // MON and contact chips do.
    auto* view = qobject_cast<View*>(existing);
    return view && view->objectName() == QLatin1String(identifier) ? view : nullptr;
}

// The scroll bar a table takes when it has more rows than it shows.
int gpioScrollExtent(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w); }

}  // namespace

// Answers only for the text of the column headings. The range is checked before the cast, since a
// negative section would turn into a huge index.
QVariant GPIOTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(columns.size()))
        return {};
    return GPIOWindowController::heading(columns[static_cast<std::size_t>(section)].title);
}

// The list is static because GPIOTableModel keeps a reference to it, not a copy: it has to outlive
// the table. The ids are what cell, reloadColumn and fieldEditEnded choose by, so renaming one
// means changing it there too; the "in-" prefix is also how an edit is known to be an input's.
const std::vector<GPIOWindowController::Column>& GPIOWindowController::inCols() {
    static const std::vector<Column> cols{
        {"in-n", "#", 36}, {"in-name", "Name", 190}, {"in-deb", "Debounce", 96}, {"in-mon", "Monitor", 70},
        {"in-state", "", 110},
    };
    return cols;
}

const std::vector<GPIOWindowController::Column>& GPIOWindowController::rlCols() {
    static const std::vector<Column> cols{
        {"rl-n", "#", 36},        {"rl-name", "Name", 190}, {"rl-contact", "Contact", 160},
        {"rl-mon", "Monitor", 70}, {"rl-state", "Relay", 96}, {"rl-circuit", "Circuit", 120},
    };
    return cols;
}

QString GPIOWindowController::inputsTip() {
    return QStringLiteral("the inputs: a name for each, how long a change must hold before it counts, and what each "
                          "is doing now");
}

QString GPIOWindowController::relaysTip() {
    return QStringLiteral("the relays: a name for each; which contact is wired and what that means; whether the "
                          "relay is active; and what its circuit is doing now. Cues switch them; this window does "
                          "not");
}

QString GPIOWindowController::heading(const std::string& title) { return gpioQ(title).toUpper(); }

// Used both to measure the headings in columnWidth and to draw them in the table header, so the
// widths fit the font that is shown.
Plate::TextAttributes GPIOWindowController::headingAttributes() {
    return Plate::capsAttributes(9, Plate::inkFaint(), 1.2);
}

// The widest of three: what the cells need, the heading plus 12, and the scaled base width.
// Columns without a rule of their own, such as the names, start from the heading, so the base
// usually decides. Measuring every text a state column can show keeps the column from being too
// narrow when the state changes.
double GPIOWindowController::columnWidth(const std::string& id, const std::string& title, double base) {
    const double headerW = gpioTextW(headingAttributes().font, heading(title)) + 12;
    const QFont row = Plate::rowFont();
    // A font whose size was set in pixels reports a point size of -1, so the pixel size stands in.
    // A size of 11 gives a pad of ceil(5.5) + 6 = 12.
    const double p = row.pointSizeF() > 0 ? row.pointSizeF() : row.pixelSize();
    const double pad = std::ceil(p * 0.5) + 6;
    const double k = Plate::scale() / 1.25;
    double w = headerW;
    // The circuit column adds the same 4 and 8 that GPIOCircuitCellView::wordX puts around the
    // symbol; a change there has to be made here too.
    if (id == "in-mon" || id == "rl-mon") w = Plate::colW(monChipW) + 2 + 4;
    else if (id == "rl-contact")
        w = Plate::colW(contactChipW) + 2 + 8 +
            gpioWidest({GPIOView::intentNO, GPIOView::intentNC}, GPIOKindCellView::noteFont()) + 8;
    else if (id == "in-state") w = pad + gpioWidest({"\u25CF CLOSED", "\u25CB open"}, row);
    else if (id == "rl-state") w = pad + gpioWidest({"\u25CF ACTIVE", "\u25CB at rest"}, row);
    else if (id == "rl-circuit") w = pad + 26 * k + 4 + 8 + gpioWidest({"CLOSED", "open"}, row);
    return std::max({w, headerW, Plate::colW(base)});
}

// Makes each widget once and fixes the sizes from the text scale; the rows stay empty until
// refreshBoxes runs. Widgets made without a parent get one when they are put into a scroll area or
// layout, so all of them end with the window.
GPIOWindowController::GPIOWindowController()
    : window(std::make_unique<GPIOWindow>("gpioWindow", QStringLiteral("GPIO"))) {
    auto* w = window.get();

    const double r = Plate::rowPitch();
    const double c = Plate::ctrlH();
    const double k = Plate::scale() / 1.25;
    const auto sumW = [](const std::vector<Column>& cols) {
        double s = 0;
        for (const auto& col : cols) s += columnWidth(col.id, col.title, col.base);
        return s;
    };
    const double inW = sumW(inCols());
    const double rlW = sumW(rlCols());
    // Nine row pitches, one more than rowsShown, plus 4: a pitch of 20 gives 184.
    const double tableH = 9 * r + 4;
    // Two rows of blocks and the gap between them, 128 when k is 1. reloadRows uses the same 60
    // and 8 for the strip's full height, so the two must change together.
    const double overviewH = 2 * 60 * k + 8 * k;
    // Room for the scroll bar of a box with more channels than rows shown,
    // so the last column is never cut.
    const int extent = gpioScrollExtent(w);

    const auto makeTable = [&](const std::vector<Column>& cols, const char* name, double width, const QString& tip,
                               GPIOTableModel*& model) {
        // The model is a child of its table and goes with it. It is also handed back through the
        // reference parameter, because modelOf needs it for every later reload.
        auto* table = new QTableView(w);
        table->setObjectName(name);
        model = new GPIOTableModel(cols, table);
        PlateLabels::ruleTable(table);
        table->setModel(model);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setFocusPolicy(Qt::NoFocus);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* header = table->horizontalHeader();
        header->setFont(headingAttributes().font);
        gpioSetInk(header, QPalette::ButtonText, headingAttributes().color);
        header->setSectionResizeMode(QHeaderView::Fixed);
        // The last column takes the room kept for a scroll bar while there is none.
        header->setStretchLastSection(true);
        for (std::size_t i = 0; i < cols.size(); ++i)
            table->setColumnWidth(static_cast<int>(i),
                                  static_cast<int>(std::ceil(columnWidth(cols[i].id, cols[i].title, cols[i].base))));
        // The tip is set only if the header is a PlateHeaderView; with another kind of header it
        // is left out.
        if (auto* house = qobject_cast<PlateHeaderView*>(header)) house->setHouseTip(tip);
        table->setFixedSize(static_cast<int>(std::ceil(width)) + extent, static_cast<int>(std::ceil(tableH)));
        return table;
    };
    inTable = makeTable(inCols(), "gpioInputs", inW, inputsTip(), inModel);
    relayTable = makeTable(rlCols(), "gpioRelays", rlW, relaysTip(), relayModel);

    boxPicker = new QComboBox(w);
    boxPicker->setObjectName("gpioBoxPicker");
    boxPicker->setFont(Plate::mono(10.5));
    boxPicker->setToolTip(QStringLiteral("which GPIO box to show \u2014 every box this show declares"));
    boxPicker->setFixedHeight(static_cast<int>(c));
    boxPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    stateLabel = new ElidingLabel(w);
    stateLabel->setObjectName("gpioState");
    stateLabel->setTextFormat(Qt::PlainText);
    stateLabel->setFont(Plate::mono(10.5));
    // With its width ignored by the layout, a long state line cannot push the fixed window wider;
    // the label takes what the caption and picker leave.
    stateLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    gpioSetInk(stateLabel, QPalette::WindowText, Plate::inkFaint());

    overview = new GPIOStripView;
    overview->columns = 2;
    overview->pickable = true;
    overview->showsMonitorSwitch = true;
    overview->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    overviewScroll = new QScrollArea(w);
    overviewScroll->setObjectName("gpioOverview");
    overviewScroll->setFrameShape(QFrame::NoFrame);
    overviewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overviewScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The strip is not resized by the scroll area: reloadRows gives it its size, since that
    // depends on the number of boxes.
    overviewScroll->setWidgetResizable(false);
    overviewScroll->setWidget(overview);
    // The ground of the window behind and below the blocks.
    gpioSetInk(overviewScroll, QPalette::Window, Plate::ground());
    gpioSetInk(overviewScroll->viewport(), QPalette::Window, Plate::ground());
    overviewScroll->viewport()->setAutoFillBackground(true);
    overviewScroll->setFixedHeight(static_cast<int>(std::ceil(overviewH)));

    // The 24 is the layout's left and right margin of 12 each, which is why the note's width takes
    // it off again.
    const int windowW = static_cast<int>(std::ceil(std::max(inW, rlW) + extent + 24));
    note = PlateLabels::body(QStringLiteral("Names and debounce are saved in the show. Cues name a channel by number, "
                                            "so renaming one breaks nothing. Only cues switch relays."),
                             10);
    note->setObjectName("gpioNote");
    note->setWordWrap(true);
    note->setFixedWidth(windowW - 24);
    // Caps the wrapped note at two lines, with 2 to spare for rounding.
    note->setMaximumHeight(static_cast<int>(std::ceil(2 * QFontMetricsF(note->font()).lineSpacing())) + 2);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(PlateLabels::caption("box"));
    top->addWidget(boxPicker);
    top->addWidget(stateLabel, 1);

    // The tables and the note scroll inside when the screen is too small
    // for them (a large text scale); the overview and the picker stay on it.
    auto* tablesHost = new QWidget;
    tablesHost->setAutoFillBackground(false);
    auto* tables = new QVBoxLayout(tablesHost);
    tables->setContentsMargins(0, 0, 0, 0);
    tables->setSpacing(0);
    tables->addWidget(PlateLabels::caption("inputs"), 0, Qt::AlignLeft);
    tables->addSpacing(4);
    tables->addWidget(inTable, 0, Qt::AlignLeft);
    tables->addSpacing(12);
    tables->addWidget(PlateLabels::caption("relays"), 0, Qt::AlignLeft);
    tables->addSpacing(4);
    tables->addWidget(relayTable, 0, Qt::AlignLeft);
    tables->addSpacing(8);
    tables->addWidget(note);
    tables->addStretch(1);
    tablesScroll = new QScrollArea(w);
    tablesScroll->setObjectName("gpioTables");
    tablesScroll->setFrameShape(QFrame::NoFrame);
    tablesScroll->setWidgetResizable(true);
    tablesScroll->setWidget(tablesHost);
    tablesScroll->viewport()->setAutoFillBackground(false);

    auto* outer = new QVBoxLayout(w);
    outer->setContentsMargins(12, 10, 12, 0);
    outer->setSpacing(0);
    outer->addWidget(overviewScroll);
    outer->addSpacing(12);
    outer->addLayout(top);
    outer->addSpacing(10);
    outer->addWidget(tablesScroll, 1);
    // The terms follow the layout from top to bottom, so a change of spacing above needs the same
    // change here. With k = 1, a pitch of 20 and a picker height of 22, the height is 128 + 12 +
    // 22 + 10 + 2 * 208 + 12 + 40 + 36 = 676.
    const QSize wanted(windowW, static_cast<int>(std::ceil(overviewH + 12 + c + 10 + 2 * (tableH + r + 4) + 12 +
                                                           2 * r + 36)));
    // Cut in height, the tables' scroll bar takes its width beside them.
    const QSize room = WindowPlacement::roomFor(w);
    const int bar = wanted.height() > room.height() ? tablesScroll->verticalScrollBar()->sizeHint().width() : 0;
    // The bar's width is added before the size is cut to the room, so the window never exceeds the
    // room. Wanted 700 by 676 in a room of 1400 by 600 with a bar of 15, it becomes 715 by 600.
    w->setFixedSize((wanted + QSize(bar, 0)).boundedTo(room));
    // Lays the widgets out now, not at the first showing: show fills the rows while the window is
    // still hidden, and reloadRows takes the strip's width from the scroll area's viewport.
    outer->activate();

    // The widgets go with the window, which the controller owns: their
    // closures may use it directly.
    overview->onPick = [this](const std::string& name) { refreshBoxes(name); };
    overview->onMonitorToggle = [this](const std::string& name) { toggleMonitor(name); };
    // QComboBox emits activated only for the user's choice, not for setCurrentIndex, so refilling
    // the picker in refreshBoxes does not come back here.
    QObject::connect(boxPicker, &QComboBox::activated, w, [this](int) { pickedBox(); });
    w->onClosing = [this] { windowWillClose(); };
}

GPIOWindowController::~GPIOWindowController() {
    // The timer is held by a QPointer and is null before the first showing or once something else
    // has deleted it.
    if (timer) timer->stop();
    if (!window) return;
    // Cleared before the window goes, so that a close on the way out cannot reach windowWillClose
    // and call onClose from a controller half destroyed.
    window->onClosing = nullptr;
    // The fields go with the window: an edit they end on the way out is not
    // the operator's.
    for (auto* field : window->findChildren<PlateField*>()) QObject::disconnect(field, nullptr, nullptr, nullptr);
    window.reset();
}

// The controller must already be held by a shared_ptr, or shared_from_this throws. The rows are
// filled first, so the window does not appear with the contents of an earlier showing. Calling
// this again on an open window chooses the box, brings it forward and restarts the tick.
void GPIOWindowController::show(const std::optional<std::string>& box) {
    refreshBoxes(box);
    window->show();
    WindowPlacement::keepInside(window.get());  // its frame is known now
    window->raise();
    window->activateWindow();
    window->restartTick(timer, 100, shared_from_this(), &GPIOWindowController::tick);
}

// Reads the boxes anew and chooses by name. The box shown is considered only when no name is
// given: with boxes A, B and C, "C" selects index 2, while a name not in the list falls to A even
// if B was shown.
void GPIOWindowController::refreshBoxes(const std::optional<std::string>& select) {
    const std::vector<GPIOBoxDef> list = boxes();
    std::optional<std::string> want = select;
    if (!want && current) want = current->name;
    // Clearing leaves no current index, and the first item added to an empty picker becomes
    // current. That is what makes the first box the fallback when the loop below finds no match.
    boxPicker->clear();
    for (const auto& b : list) boxPicker->addItem(gpioQ(b.name));
    if (want)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == *want) {
                boxPicker->setCurrentIndex(static_cast<int>(i));
                break;
            }
    // An index of -1 is raised to 0, which exists because the list is not empty here. The current
    // box is a copy, so later changes to the show reach it only through another refresh.
    if (list.empty()) current.reset();
    else current = list[static_cast<std::size_t>(std::max(boxPicker->currentIndex(), 0))];
    boxPicker->setEnabled(!list.empty());
    // A whole reload, because the box may have changed: the live columns alone would leave the
    // names and settings of the one before.
    reloadRows(true);
}

// Goes by the name, not the index, because refreshBoxes fetches a new list in which the position
// may differ. If two boxes share a name, the first is chosen.
void GPIOWindowController::pickedBox() {
    if (boxPicker->currentIndex() < 0) return;
    refreshBoxes(boxPicker->currentText().toStdString());
}

// One pass over everything shown. The overview is always brought up to date; the flag decides only
// whether the tables are refilled whole or just in their state columns, as the tick asks.
void GPIOWindowController::reloadRows(bool all) {
    // 1. The overview: every box, the one shown marked.
    const std::vector<GPIOBoxDef> list = boxes();
    std::vector<GPIOStripBlock> blocks;
    blocks.reserve(list.size());
    std::optional<GPIOLive> currentLive;
    // Kept apart from the live value because a listed box may have none: without the flag, that
    // box would be read a second time below.
    bool currentSeen = false;
    for (const auto& b : list) {
        auto l = live(b.name);
        if (current && !currentSeen && b.name == current->name) {
            currentLive = l;
            currentSeen = true;
        }
        blocks.push_back(GPIOView::block(b, l));
    }
    // Counted before the blocks are moved away, since the vector's contents cannot be relied on
    // afterwards.
    const auto count = static_cast<int>(blocks.size());
    overview->setBlocks(std::move(blocks));
    overview->setSelected(current ? std::optional<std::string>(current->name) : std::nullopt);

    // 2. Its size: the scroll area's width, its rows' height or more.
    if (overviewScroll) {
        const QSize seen = overviewScroll->viewport()->size();
        const double k = GPIOStripView::k();
        // Rounds up to whole rows and never below one: five blocks in two columns give (5 + 1) / 2
        // = 3 rows, and no blocks still give 1. At k = 1, three rows are 3 * 60 + 2 * 8 = 196
        // high.
        const int rows = overview->columns
                             ? std::max((count + *overview->columns - 1) / std::max(*overview->columns, 1), 1)
                             : 1;
        const int height = std::max(static_cast<int>(std::ceil(rows * 60 * k + std::max(rows - 1, 0) * 8 * k)),
                                    seen.height());
        // A strip already of the right size is left alone, so the tick causes no needless
        // resizing. While the viewport has no width yet, only the height is set and the strip
        // keeps its own width.
        if (seen.width() <= 0 || (overview->width() == seen.width() && overview->height() == height)) {
            if (overview->height() != height) overview->resize(overview->width(), height);
        } else {
            overview->setGeometry(0, 0, seen.width(), height);
        }
    }

    // 3. No box at all.
    if (!current) {
        // The row models are emptied along with the tables, so that cell finds no row of the box
        // shown before.
        inRows.clear();
        relayRows.clear();
        const auto line = GPIOWindowTexts::stateLine(nullptr, std::nullopt);
        stateLabel->setText(gpioQ(line.text));
        gpioSetInk(stateLabel, QPalette::WindowText, gpioInk(line.ink));
        reloadTable(inTable, 0);
        reloadTable(relayTable, 0);
        return;
    }

    // 4. The rows of the box shown; its own live state, read once above
    // (a box no longer listed is read on its own).
    if (!currentSeen) currentLive = live(current->name);
    inRows = GPIOView::inputRows(*current, currentLive ? currentLive->inputs : std::nullopt);
    relayRows = GPIOView::relayRows(*current, currentLive ? currentLive->relays : std::nullopt);

    // 5. The state line.
    const auto line = GPIOWindowTexts::stateLine(&*current, currentLive);
    if (stateLabel->text() != gpioQ(line.text)) stateLabel->setText(gpioQ(line.text));
    gpioSetInk(stateLabel, QPalette::WindowText, gpioInk(line.ink));

    // 6. The tables: whole, or only their live columns.
    const int ins = static_cast<int>(inRows.size());
    const int rls = static_cast<int>(relayRows.size());
    // The partial reload leaves names, debounce, MON and contact cells as the last whole reload
    // filled them. Adding an editable column to it would overwrite what the operator is typing.
    if (all) {
        reloadTable(inTable, ins);
        reloadTable(relayTable, rls);
    } else {
        reloadColumn(inTable, "in-state", ins);
        reloadColumn(relayTable, "rl-state", rls);
        reloadColumn(relayTable, "rl-circuit", rls);
    }
}

// Any table other than the inputs' counts as the relays' one.
GPIOTableModel* GPIOWindowController::modelOf(QTableView* table) const {
    return table == inTable ? inModel : relayModel;
}

void GPIOWindowController::reloadTable(QTableView* table, int rows) {
    ++tableReloads;
    GPIOTableModel* model = modelOf(table);
    // A model reset makes the view drop its cell widgets, so it is done only when the number of
    // rows changes. With the same number, cell finds the widgets in place and just refills them,
    // which keeps the focus and scroll position.
    if (model->rows != rows) model->reset(rows);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < model->columnCount(); ++col) cell(table, col, row);
}

void GPIOWindowController::reloadColumn(QTableView* table, const char* id, int rows) {
    GPIOTableModel* model = modelOf(table);
    // A different row count needs a model reset, which removes the widgets of every column, so
    // filling one would not be enough. An empty table takes the same way, and so does an unknown
    // id below.
    if (rows == 0 || model->rows != rows) return reloadTable(table, rows);
    const auto& cols = model->columns;
    // The ids are C strings: the string_view makes the comparison go by characters, not by
    // address.
    const auto it =
        std::find_if(cols.begin(), cols.end(), [&](const Column& c) { return std::string_view(c.id) == id; });
    if (it == cols.end()) return reloadTable(table, rows);
    ++columnReloads;
    const int col = static_cast<int>(it - cols.begin());
    for (int row = 0; row < rows; ++row) cell(table, col, row);
}

// A row outside the model gives an invalid index, for which the view returns null, just as an
// unknown id does.
QWidget* GPIOWindowController::cellAt(QTableView* table, const std::string& id, int row) const {
    const auto& cols = modelOf(table)->columns;
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i].id == id) return table->indexWidget(table->model()->index(row, static_cast<int>(i)));
    return nullptr;
}

// Picks the kind of widget by the column's id, reuses the one in place if it fits, and sets its
// contents again either way, so a reused cell keeps nothing from another box. A row without a
// model gives null; the column is not checked and must be one of the table's.
QWidget* GPIOWindowController::cell(QTableView* table, int column, int row) {
    const bool inputs = table == inTable;
    const auto& rows = inputs ? inRows : relayRows;
    if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
    const GPIORowModel& m = rows[static_cast<std::size_t>(row)];
    const std::string id = modelOf(table)->columns[static_cast<std::size_t>(column)].id;
    const QModelIndex index = table->model()->index(row, column);
    QWidget* existing = table->indexWidget(index);
    // The table takes ownership of the widget and disposes of the one it replaces, so callers must
    // not delete either.
    const auto place = [&](QWidget* made) {
        table->setIndexWidget(index, made);
        return made;
    };

    if (id == "in-n" || id == "rl-n" || id == "in-state" || id == "rl-state") {
        auto* view = gpioReused<MonoCellView>(existing, "gpiomono");
        if (!view) {
            view = new MonoCellView;
            view->setObjectName("gpiomono");
            place(view);
        }
        const bool number = id == "in-n" || id == "rl-n";
        view->setText(number ? QString::number(m.channel) : gpioQ(m.lamp));
        const QColor ink = number ? Plate::inkContext() : m.lit ? Plate::ok() : Plate::inkFaint();
        if (view->color() != ink) view->setColor(ink);
        return view;
    }
    if (id == "in-mon" || id == "rl-mon") {
        const char* identifier = inputs ? "gpiomonin" : "gpiomonrl";
        auto* view = gpioReused<GPIOKindCellView>(existing, identifier);
        if (!view) {
            // The closure holds which table it serves but not the row: that arrives as the tag,
            // set on each fill. Row 0 becomes channel 1 in toggleInputMonitor and
            // toggleRelayMonitor.
            view = new GPIOKindCellView(
                [this, inputs](int tag, bool) { inputs ? toggleInputMonitor(tag) : toggleRelayMonitor(tag); },
                monChipW);
            view->setObjectName(identifier);
            place(view);
        }
        view->setLabel(QStringLiteral("MON"));
        view->setOn(m.onMonitor);
        view->setTag(row);
        view->setTip(gpioQ(GPIOWindowTexts::monitorTip(inputs, m.channel, m.onMonitor)));
        return view;
    }
    if (id == "rl-contact") {
        auto* view = gpioReused<GPIOKindCellView>(existing, "gpiocontact");
        if (!view) {
            view = new GPIOKindCellView([this](int tag, bool) { toggleContact(tag); }, contactChipW);
            view->setObjectName("gpiocontact");
            place(view);
        }
        // This chip stays unlit: the label tells which contact is wired, with "NO" standing for a
        // relay that has none given.
        view->setOn(false);
        view->setLabel(gpioQ(m.contact.value_or("NO")));
        view->setNote(gpioQ(m.intent.value_or("")));
        view->setTag(row);
        view->setTip(gpioQ(GPIOWindowTexts::contactTip(m.channel, m.contact == "NC")));
        return view;
    }
    if (id == "rl-circuit") {
        auto* view = gpioReused<GPIOCircuitCellView>(existing, "gpiocircuit");
        if (!view) {
            // No name is set here because the view's constructor already gives itself the one
            // looked for above.
            view = new GPIOCircuitCellView;
            place(view);
        }
        view->setClosed(m.circuitClosed);
        // When there is no tip for the state, the empty string removes the one left from an
        // earlier state.
        const QString tip = gpioQ(GPIOWindowTexts::circuitTip(m.channel, m.circuitClosed).value_or(""));
        if (view->toolTip() != tip) view->setToolTip(tip);
        return view;
    }
    // The names and the debounce: fields typed in place.
    auto* field = gpioReused<PlateField>(existing, "gpiochan");
    if (!field) {
        field = new PlateField;
        field->setObjectName("gpiochan");
        field->setFrame(false);
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        QPalette clear = field->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(clear);
        field->setAutoFillBackground(false);
        // The field itself is passed, and its row and column are read when editing ends. Filling
        // the field below does not come back as an edit, since setText does not emit
        // editingFinished.
        QObject::connect(field, &QLineEdit::editingFinished, field, [this, field] { fieldEditEnded(field); });
        place(field);
    }
    field->setFont(Plate::rowFont());
    gpioSetInk(field, QPalette::Text, Plate::ink());
    // The row and the column id are the only link from a field back to its channel; fieldEditEnded
    // ignores a field lacking either.
    field->setProperty("tag", row);
    field->columnID = gpioQ(id);
    if (id == "in-deb") {
        field->setText(gpioQ(GPIOWindowTexts::debounceText(*current, static_cast<std::size_t>(row))));
        field->setPlaceholderText(gpioQ(GPIOWindowTexts::debouncePlaceholder()));
        field->setToolTip(gpioQ(GPIOWindowTexts::debounceTip(m.channel)));
    } else {
        field->setText(gpioQ(m.name));
        field->setPlaceholderText(QString::fromUtf8(GPIOWindowTexts::unnamed));
        field->setToolTip(gpioQ(GPIOWindowTexts::nameTip(inputs, m.channel)));
    }
    return field;
}

void GPIOWindowController::edit(bool isInput, std::int64_t channel, const GPIOChannel& settings) {
    if (!current) return;
    onEdit(current->name, isInput, channel, settings);
}

// Channels count from 1 and stored ones from 0, so channel 3 is read at index 2. The check for
// less than 1 comes before the subtraction, as a negative index would become huge in the cast.
// Switching off removes the setting instead of storing false.
void GPIOWindowController::toggleChannelMonitor(bool input, std::int64_t channel) {
    if (!current || channel < 1) return;
    GPIOChannel c = GPIOWindowTexts::storedChannel(*current, input, static_cast<std::size_t>(channel - 1));
    if (c.isOnMonitor()) c.onMonitor.reset();
    else c.onMonitor = true;
    edit(input, channel, c);
}

// Goes from NC to no stored contact, which the cell shows as "NO", and from anything else to "nc".
// The tag is the index; onEdit gets the tag plus one.
void GPIOWindowController::toggleContact(int tag) {
    if (!current || tag < 0) return;
    GPIOChannel c = GPIOWindowTexts::storedChannel(*current, false, static_cast<std::size_t>(tag));
    if (c.isNC()) c.contact.reset();
    else c.contact = "nc";
    edit(false, tag + 1, c);
}

// Sends the state wanted, not a flip: with 3 of 8 channels on the Monitor the whole box goes on,
// and with 8 of 8 it goes off. The box is looked up in a fresh list because the block clicked need
// not be the box shown; an unknown name does nothing.
void GPIOWindowController::toggleMonitor(const std::string& box) {
    for (const auto& b : boxes())
        if (b.name == box) {
            onMonitorToggle(b.name, b.monitoredCount() < b.channelCount());
            return;
        }
}

void GPIOWindowController::fieldEditEnded(PlateField* field) {
    if (!field || !field->columnID || !current) return;
    const std::string id = field->columnID->toStdString();
    bool tagged = false;
    const int tag = field->property("tag").toInt(&tagged);
    if (!tagged || tag < 0) return;
    const bool isInput = id.rfind("in-", 0) == 0;
    // Starts from the stored channel because onEdit receives all its settings together: a blank
    // one with just the new name would lose the debounce or contact.
    GPIOChannel c = GPIOWindowTexts::storedChannel(*current, isInput, static_cast<std::size_t>(tag));
    if (id == "in-deb") {
        const auto typed = GPIOView::debounceTyped(field->text().toStdString());
        switch (typed.kind) {
            case GPIOView::DebounceEdit::Kind::set:
                c.debounceMs = typed.ms;
                break;
            case GPIOView::DebounceEdit::Kind::clear:
                c.debounceMs.reset();
                break;
            case GPIOView::DebounceEdit::Kind::refuse:
                // Put back silently: nothing stored.
                field->setText(gpioQ(GPIOWindowTexts::debounceText(*current, static_cast<std::size_t>(tag))));
                return;
        }
    } else {
        // Spaces around a name are dropped, so "  Door " is stored as "Door". A field left empty
        // or with only spaces removes the name, which brings back the placeholder at the next
        // whole reload.
        const QString trimmed = field->text().trimmed();
        if (trimmed.isEmpty()) c.name.reset();
        else c.name = trimmed.toStdString();
    }
    edit(isInput, tag + 1, c);
}

// The tick stops before the opener is told, so no reload starts from it after onClose. The window
// itself is kept, and show starts the tick again.
void GPIOWindowController::windowWillClose() {
    LiveWindow::stopTick(timer);
    onClose();
}
