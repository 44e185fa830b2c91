// The Monitor tab: the find row and the protocol chips, the last-message
// pane, the GPIO strip, the table of rows and the note field. Made again at
// every window build; the rows and counters live on in the row store.
#include "ui/mainwindow/MonitorRows.h"

#include "platform/UserDefaults.h"
#include "ui/mainwindow/FittedColumns.h"
#include "ui/mainwindow/GPIOStripView.h"
#include "ui/mainwindow/LastFieldLabel.h"
#include "ui/mainwindow/MonitorCellDelegate.h"
#include "ui/mainwindow/MonitorCells.h"
#include "ui/mainwindow/RowTableLook.h"
#include "ui/mainwindow/TableRows.h"
#include "ui/plate/MonoCellView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateHeaderView.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlateWidths.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr const char* kColumnsKey = "monitor-columns";
// Room after the clock, so it never touches the source beside it.
constexpr int kTimeAir = 8;
const char* const kPaneLines[] = {"MSC", "MIDI", "OSC", "DMX", "VH"};

PlateButton* chip(const QString& title) {
    auto* b = new PlateButton(title);
    b->setFixedHeight(int(Plate::chipH()));
    return b;
}

QHBoxLayout* controlRow(int spacing) {
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    l->setAlignment(Qt::AlignVCenter);
    return l;
}

}  // namespace

MonitorRows::LastField::LastField(const QString& caption) : label("\u2014") {
    view = new QWidget;
    view->setFixedHeight(int(Plate::rowPitch()));
    view->setAutoFillBackground(false);  // clear until a message lights it
    auto* cap = PlateLabels::caption(caption);
    cap->setFixedWidth(52);
    labelView = new LastFieldLabel(QString::fromStdString(label));
    labelView->setFont(Plate::mono(12, QFont::DemiBold));
    labelView->setColor(Plate::ink());
    labelView->setFloor(40);
    auto* l = new QHBoxLayout(view);
    l->setContentsMargins(10, 0, 10, 0);
    l->setSpacing(12);
    l->addWidget(cap, 0, Qt::AlignVCenter);
    l->addWidget(labelView, 1, Qt::AlignVCenter);
}

void MonitorRows::buildMonitorView() {
    // A tab of an earlier build that no window took goes now; one in a
    // window goes with that window.
    if (monitorView && !monitorView->parent()) delete monitorView.data();
    // 1–3. The table, its model over the displayed rows, its menu.
    const auto names = RowTableLook::names(MonitorCells::columns);
    const QStringList& ids = names.ids;
    auto* table = new QTableView;
    table->setObjectName("monitorTable");
    auto* model = new TableRows(
        ids, names.titles, [this, alive = lifetime()] { return alive.expired() ? 0 : int(displayedRows.size()); },
        [this](int r, const QString& id) {
            // Asked only for the rows counted just before.
            return QString::fromStdString(MonitorCells::cell(displayedRows[std::size_t(r)], id.toStdString()).text);
        },
        table);
    PlateLabels::ruleTable(table);
    table->setModel(model);
    table->setItemDelegate(new MonitorCellDelegate(
        [this](int r) {
            return r >= 0 && std::size_t(r) < displayedRows.size() ? &displayedRows[std::size_t(r)] : nullptr;
        },
        ids, table));
    RowTableLook::dressTable(table);

    auto* header = static_cast<PlateHeaderView*>(table->horizontalHeader());
    header->setSectionsMovable(true);
    header->setMinimumSectionSize(int(Plate::colW(40)));
    auto widths = RowTableLook::scaledColumns(MonitorCells::columns);
    static_assert(std::string_view(MonitorCells::columns[0].id) == "time");
    // The time column holds a whole clock at any text scale, also after a
    // layout kept from a smaller one.
    const int clock = int(MonoCellView::fittingWidth(MonitorCells::widestClock(Plate::rowFont()))) + kTimeAir;
    widths[0].least = clock;
    widths[0].wanted = std::max(widths[0].wanted, clock);
    auto* fitted = RowTableLook::dressHeader(header, table, std::move(widths));
    header->setHouseTip(
        QStringLiteral("everything received and sent, newest at the end Newest points to. "
                       "Right-click a message to make a cue from it"));
    // The operator's widths and order; a state that does not restore, or
    // restores to other columns, is dropped.
    if (auto saved = defaults().bytes(kColumnsKey)) {
        const QByteArray state(saved->data(), qsizetype(saved->size()));
        if (!header->restoreState(state) || header->count() != ids.size()) {
            defaults().remove(kColumnsKey);
            for (int i = 0; i < int(std::size(MonitorCells::columns)); ++i) {
                header->moveSection(header->visualIndex(i), i);
                header->resizeSection(i, fitted->columns()[std::size_t(i)].wanted);
            }
        }
        // The widths restored (or put back) are what the columns want.
        fitted->takeWidths();
    }
    const auto saveColumns = [this, alive = lifetime(), header] {
        if (alive.expired()) return;
        const QByteArray state = header->saveState();
        defaults().setBytes(kColumnsKey, std::string(state.constData(), std::size_t(state.size())));
    };
    QObject::connect(header, &QHeaderView::sectionMoved, header, saveColumns);
    QObject::connect(header, &QHeaderView::sectionHandleDoubleClicked, header, saveColumns);
    QObject::connect(header, &QHeaderView::sectionResized, header, [saveColumns, header](int, int, int) {
        // The operator's drags, not the table's own fitting.
        if (header->underMouse()) saveColumns();
    });

    auto* menu = new QMenu(table);
    auto* create = menu->addAction(QStringLiteral("Create cue from this message"));
    create->setEnabled(false);
    QObject::connect(create, &QAction::triggered, menu, [this, alive = lifetime()] {
        if (!alive.expired() && makeCueFromRow) makeCueFromRow();
    });
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(table, &QWidget::customContextMenuRequested, menu,
                     [this, alive = lifetime(), menu, table](const QPoint& at) {
                         if (alive.expired()) return;
                         menuNeedsUpdate(at);
                         menu->popup(table->viewport()->mapToGlobal(at));
                     });
    monitorMenu = menu;
    monitorTable = table;

    // 4. The operator's scrolling: wheel, drag and the scroll bar's arrows.
    // Follows only the newest table: an old one may linger until deleted.
    QObject::disconnect(scrollObserver);
    scrollObserver = QObject::connect(table->verticalScrollBar(), &QScrollBar::actionTriggered, table,
                                      [this, alive = lifetime()](int) {
                                          if (!alive.expired()) lastUserScroll = monitorClock();
                                      });

    // 5–8. The find field, the chips, the header buttons, the presets.
    auto* find = new PlateField;
    find->setPlaceholderText(QStringLiteral("find\u2026"));
    find->setToolTip(QStringLiteral("find in source, message, protocol or triggered names"));
    PlateLabels::styleField(find);
    PlateWidths::giveWidth(find, 216 * Plate::scale(), 110);
    find->setText(QString::fromStdString(filterText));
    // The operator's typing only: a text set by the program filters nothing.
    QObject::connect(find, &QLineEdit::textEdited, find, [this, alive = lifetime()](const QString& text) {
        if (!alive.expired()) findEdited(text);
    });
    filterField = find;

    protoChips.clear();
    for (const char* name : MonitorFilter::knownProtoChips) {
        auto* c = chip(name);
        c->setToolTip(QStringLiteral("show / hide %1 rows").arg(name));
        c->setIsToggle(true);
        // The operator's choice of chips outlives a rebuild of the window.
        c->setToggledOn(activeProtos.count(name) > 0);
        QObject::connect(c, &QAbstractButton::clicked, c, [this, alive = lifetime(), c] {
            if (!alive.expired()) protoChipTapped(c);
        });
        protoChips.emplace_back(c);
    }

    auto* monitor = new QWidget;
    monitor->setObjectName("monitorView");
    // Each control's action, while this object lives.
    const auto onClick = [this, alive = lifetime()](PlateButton* b, void (MonitorRows::*run)()) {
        QObject::connect(b, &QAbstractButton::clicked, b, [this, alive, run] {
            if (!alive.expired()) (this->*run)();
        });
    };
    const auto headerButton = [monitor, onClick](const QString& title, const char* tip, void (MonitorRows::*run)()) {
        auto* b = new PlateButton(title, PlateButton::Kind::normal, monitor);
        b->setToolTip(QString::fromUtf8(tip));
        onClick(b, run);
        b->hide();  // shown where the window's header places it
        return b;
    };
    holdButton = headerButton(logPaused ? "Paused" : "Pause",
                              "freeze the log so it can be read. Rows keep arriving and nothing is lost; the status "
                              "line counts what is waiting",
                              &MonitorRows::toggleHold);
    if (logPaused) holdButton->setStateTint(Plate::warn());
    nowButton =
        headerButton(QStringLiteral("Now \u2913"), "let the log run again, at the newest row", &MonitorRows::jumpToNow);
    clearLogButton = headerButton(QStringLiteral("Clear log"),
                                  "empty the monitor WINDOW \u2014 the session log file on disk keeps everything",
                                  &MonitorRows::clearMonitorRows);
    newestButton = headerButton(newestOnTop ? QStringLiteral("Newest \u2912") : QStringLiteral("Newest \u2913"),
                                "which end the newest rows arrive at \u2014 the log follows that end either way",
                                &MonitorRows::toggleNewestEdge);
    universeBtn = headerButton(QStringLiteral("Universe\u2026"),
                               "open a live view of a universe \u2014 open several, one per universe",
                               &MonitorRows::showUniverseWindow);

    auto* all = chip("All");
    all->setToolTip(QStringLiteral("every message type on"));
    auto* rxtx = chip(QStringLiteral("RX\u00B7TX"));
    rxtx->setToolTip(
        QStringLiteral("show traffic only: in (MSC\u00B7MIDI\u00B7OSC), out (SEND) and FAULTs \u2014 "
                       "hides device chatter"));
    auto* mapped = chip("Mapped");
    mapped->setToolTip(QStringLiteral("only messages that fired a cue \u2014 unmapped inbound noise drops out"));
    mapped->setIsToggle(true);
    mapped->setToggledOn(mappedOnly);
    mappedChip = mapped;
    auto* clear = new PlateButton("Clear", PlateButton::Kind::quiet);
    clear->setToolTip(QStringLiteral("clear the find text and turn every protocol filter back on"));
    onClick(all, &MonitorRows::allProtosTapped);
    onClick(rxtx, &MonitorRows::rxTxTapped);
    onClick(mapped, &MonitorRows::mappedTapped);
    onClick(clear, &MonitorRows::clearFilter);

    // 9–11. The toolbar: the find row, and the chips lined up under the field.
    auto* filterCaption = PlateLabels::caption("filter");
    auto* findRow = controlRow(6);
    findRow->addWidget(filterCaption);
    findRow->addWidget(find, 1);
    for (QWidget* w : {static_cast<QWidget*>(all), static_cast<QWidget*>(rxtx), static_cast<QWidget*>(mapped),
                       static_cast<QWidget*>(clear)})
        findRow->addWidget(w);
    findRow->addStretch(1);
    auto* chipRow = controlRow(6);
    chipRow->setContentsMargins(filterCaption->sizeHint().width() + findRow->spacing(), 0, 0, 0);
    for (const auto& c : protoChips) chipRow->addWidget(c);
    chipRow->addStretch(1);
    auto* toolbar = new QVBoxLayout;
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->setSpacing(6);
    toolbar->addLayout(findRow);
    toolbar->addLayout(chipRow);

    // 12. The last-message pane: a line per inbound protocol, "—" until its
    // first message.
    auto* pane = new QWidget;
    pane->setObjectName("lastMsgPane");
    pane->setToolTip(QStringLiteral("last message received, per protocol \u2014 flashes 3 s"));
    pane->setAttribute(Qt::WA_StyledBackground, true);
    pane->setStyleSheet(QStringLiteral("#lastMsgPane { background: %1; border: 1px solid %2; }")
                            .arg(Plate::cell().name(QColor::HexArgb), Plate::frameLine().name(QColor::HexArgb)));
    pane->setFixedHeight(int(Plate::rowPitch() * 5 + 8));
    auto* lines = new QVBoxLayout(pane);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(0);
    // A line keeps the last message it showed, and its flash, over a
    // rebuild of the window: the new line shows it at once.
    auto shownBefore = std::move(lastFields);
    lastFields.clear();
    for (const char* name : kPaneLines) {
        LastField field{QString(name)};
        if (auto before = shownBefore.find(name); before != shownBefore.end()) {
            field.label = std::move(before->second.label);
            field.flashAt = before->second.flashAt;
            field.labelView->setText(QString::fromStdString(field.label));
        }
        lines->addWidget(field.view);
        lastFields.emplace(name, std::move(field));
    }
    lastMsgPane = pane;

    // 13. The note row.
    auto* note = new PlateField;
    note->setPlaceholderText(QString::fromStdString(MonitorCells::notePlaceholder(std::nullopt)));
    note->setToolTip(
        QStringLiteral("your own line in the show log \u2014 Enter to post; an empty Enter drops a "
                       "timestamp mark"));
    PlateLabels::styleField(note);
    // Enter posts; leaving the field posts nothing.
    QObject::connect(note, &QLineEdit::returnPressed, note, [this, alive = lifetime()] {
        if (!alive.expired()) postNote();
    });
    noteField = note;
    auto* noteRow = controlRow(8);
    noteRow->addWidget(PlateLabels::caption("note"));
    noteRow->addWidget(note, 1);

    // 14. The GPIO strip, hidden until a box is marked for it.
    auto* strip = new GPIOStripView;
    strip->heightConstraint = GPIOStripView::height();
    strip->setFixedHeight(static_cast<int>(std::ceil(*strip->heightConstraint)));
    strip->hide();
    gpioStrip = strip;

    // 15. The tab, top to bottom.
    auto* outer = new QVBoxLayout(monitor);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    outer->addLayout(toolbar);
    outer->addWidget(pane);
    outer->addWidget(strip);
    outer->addWidget(table, 1);
    outer->addLayout(noteRow);
    monitorView = monitor;

    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, table,
                     [this, alive = lifetime()] {
                         if (!alive.expired()) monitorSelectionChanged();
                     });

    // The rows kept so far.
    reloadMonitor(true);
    scrollToNewestEdge();
    // 16.
    refreshGPIOStrip();
}

void MonitorRows::monitorSelectionChanged() {
    if (!noteField || !monitorTable) return;
    std::optional<std::string> time;
    const auto picked = monitorTable->selectionModel()->selectedRows();
    if (!picked.isEmpty() && picked.front().row() >= 0 && std::size_t(picked.front().row()) < displayedRows.size())
        time = displayedRows[std::size_t(picked.front().row())].time;
    noteField->setPlaceholderText(QString::fromStdString(MonitorCells::notePlaceholder(time)));
}
