// The four tab views until their own tabs are built: the Monitor's rows as a
// read-only list under its find field, with the Monitor's five buttons that
// the bottom bar shows; the Cues tab's Test Mode chip and test log; empty
// Recall and Settings views. Each builder sets its view fields anew.
#include "shell/AppDelegate.h"

#include "ui/mainwindow/MonitorListStep.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr auto kMonitorRefresh = std::chrono::milliseconds(250);

// The rows the list shows, oldest first, and which way up.
struct ShownRows {
    std::vector<Uuid> uids;
    bool newestOnTop = false;
};

} // namespace

void AppDelegate::buildMonitorView() {
    auto* view = new QWidget;
    view->setObjectName("monitorView");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* find = new PlateField;
    find->setObjectName("filterField");
    find->setPlaceholderText("find");
    PlateLabels::styleField(find);
    find->setText(QString::fromStdString(filterText));
    QObject::connect(find, &QLineEdit::textEdited, view, [this, alive = lifetime()](const QString& text) {
        if (alive.expired()) return;
        filterText = text.toStdString();
        applyFilter();
    });
    column->addWidget(find);
    filterField = find;

    auto* monitor = new QListWidget;
    monitor->setObjectName("monitorRows");
    monitor->setSelectionMode(QAbstractItemView::NoSelection);
    monitor->setUniformItemSizes(true);
    monitor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(monitor, 1);
    monitorView = view;

    // The five buttons the bottom bar shows on this tab.
    auto button = [](const QString& title) { return new PlateButton(title, PlateButton::Kind::quiet); };
    holdButton = button(logPaused ? "Paused" : "Pause");
    if (logPaused) holdButton->setStateTint(Plate::warn());
    nowButton = button("Now ⤓");
    clearLogButton = button("Clear log");
    newestButton = button(newestOnTop ? "Newest ⤒" : "Newest ⤓");
    universeBtn = button("Universe…");

    // The Monitor follows the rows it is given to display. New rows are
    // added and trimmed ones taken away; the rows already shown are never
    // made again, so a long list costs nothing while nothing changes.
    auto* refresh = new QTimer(monitor);
    auto shown = std::make_shared<ShownRows>();
    QObject::connect(refresh, &QTimer::timeout, monitor, [this, alive = lifetime(), monitor, shown] {
        if (alive.expired()) return;
        // Oldest first, whichever way up the list is drawn.
        std::vector<const MonRow*> rows;
        rows.reserve(displayedRows.size());
        for (const auto& r : displayedRows) rows.push_back(&r);
        if (newestOnTop) std::reverse(rows.begin(), rows.end());
        std::vector<Uuid> uids;
        uids.reserve(rows.size());
        for (const auto* r : rows) uids.push_back(r->uid);
        if (uids == shown->uids && newestOnTop == shown->newestOnTop) return;

        auto step = MonitorListStep::between(shown->uids, uids);
        if (newestOnTop != shown->newestOnTop) step = MonitorListStep{.refill = true};
        if (step.refill) {
            monitor->clear();
            step.addFrom = 0;
        }
        for (std::size_t i = 0; i < step.dropOldest; ++i)
            delete monitor->takeItem(newestOnTop ? monitor->count() - 1 : 0);
        for (std::size_t i = step.addFrom; i < rows.size(); ++i) {
            const auto line = QString::fromStdString(rows[i]->time + "  " + MonitorText::logLine(*rows[i]));
            if (newestOnTop) monitor->insertItem(0, line);
            else monitor->addItem(line);
        }
        shown->uids = std::move(uids);
        shown->newestOnTop = newestOnTop;
        if (!newestOnTop) monitor->scrollToBottom();
    });
    refresh->start(kMonitorRefresh);
}

void AppDelegate::buildCuesView() {
    auto* view = new QWidget;
    view->setObjectName("cuesView");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* chip = new PlateButton("Test Mode");
    chip->setObjectName("testModeButton");
    chip->setIsToggle(true);
    chip->setToggledOn(testMode);
    column->addWidget(chip, 0, Qt::AlignLeft);
    auto* testLog = new QPlainTextEdit;
    testLog->setObjectName("testLogScroll");
    testLog->setReadOnly(true);
    PlateLabels::styleTextView(testLog);
    testLog->setVisible(testMode);
    column->addWidget(testLog, 1);
    column->addStretch(1);
    cuesView = view;
    testModeButton = chip;
    testLogScroll = testLog;
}

void AppDelegate::buildRecallView() {
    auto* view = new QWidget;
    view->setObjectName("recallView");
    recallView = view;
}

void AppDelegate::buildSettingsView() {
    auto* view = new QWidget;
    view->setObjectName("settingsView");
    settingsView = view;
}
