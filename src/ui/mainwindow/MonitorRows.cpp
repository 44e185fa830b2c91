// The Monitor's row store: the one way every part of the program reports to
// the operator. Main thread only.
#include "ui/mainwindow/MonitorRows.h"

#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "ui/mainwindow/FireFlash.h"
#include "ui/mainwindow/LastFieldLabel.h"
#include "ui/mainwindow/RecallGridView.h"
#include "ui/mainwindow/TableRows.h"
#include "ui/plate/Plate.h"

#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {
const std::set<std::string> kPaneProtos = {"MSC", "MIDI", "OSC", "SysEx"};
}  // namespace

MonitorRows::MonitorRows() {
    // Every chip on at launch; from then on the operator's.
    activeProtos = {std::begin(MonitorFilter::knownProtoChips), std::end(MonitorFilter::knownProtoChips)};
    // The Monitor's own choice is kept in the preferences.
    newestOnTop = defaults().boolValue("Parlane.newestOnTop").value_or(false);
}

MonitorRows::~MonitorRows() {
    QObject::disconnect(scrollObserver);
    // A tab never placed in a window (a test's) goes with the rows it shows.
    if (monitorView && !monitorView->parent()) delete monitorView.data();
}

void MonitorRows::LastField::show(std::string text) {
    label = std::move(text);
    unshown = labelView != nullptr;
}

void MonitorRows::showPaneLabels() {
    for (auto& [name, field] : lastFields) {
        if (!field.unshown) continue;
        field.unshown = false;
        if (field.labelView) field.labelView->setText(QString::fromStdString(field.label));
    }
}

void MonitorRows::paneChanged(platform::MonoTime now) {
    startFlashClock();
    if (panePace.showNow(now)) showPaneLabels();
}

void MonitorRows::addRow(const std::string& source, const std::string& proto, const std::string& message,
                         const std::string& triggered, const std::optional<Trigger>& suggested) {
    auto now = platform::wallNow();
    // Rows keep a bounded part of outside text. A suggestion made from a
    // message too long to keep is not offered: its trigger would hold the
    // whole text.
    const std::string kept = MonitorText::bounded(message);
    MonRow row(Plate::clockRow(now), MonitorText::bounded(source), proto, kept, MonitorText::bounded(triggered),
               kept.size() == message.size() ? suggested : std::nullopt);
    // The session log keeps the row's whole text, up to its own bound.
    log(MonitorText::logLine(proto, source, message, triggered));

    const std::size_t n = rows.size();
    const bool passes = rowPasses(row);
    // One copy for the list of every row; the shown list takes the row
    // itself, and what follows reads the kept copy.
    rows.push_back(row);
    if (n < maxRows + 256) {
        if (passes) visibleRows.push_back(std::move(row));
    } else {
        // Trimmed once per 257 rows, so the cost of dropping the front is
        // not paid on every row. The shown list is the rows that pass the
        // filter, in order: the trimmed rows it holds are its first ones,
        // and it loses those instead of being copied again.
        const auto trimmed = rows.begin() + static_cast<std::ptrdiff_t>(n - (maxRows - 1));
        const auto shownTrimmed = std::min<std::ptrdiff_t>(
            std::count_if(rows.begin(), trimmed, [this](const MonRow& r) { return rowPasses(r); }),
            static_cast<std::ptrdiff_t>(visibleRows.size()));
        rows.erase(rows.begin(), trimmed);
        visibleRows.erase(visibleRows.begin(), visibleRows.begin() + shownTrimmed);
        visibleFirst_ += std::uint64_t(shownTrimmed);
        if (passes) visibleRows.push_back(std::move(row));
        // The table lets go of the trimmed rows at the flush that follows.
    }
    // A held row waits whichever way it came in; rows trimmed away while
    // held no longer wait, so the count never passes what can be shown.
    if (passes && logPaused) ++heldRows;
    heldRows = std::min(heldRows, static_cast<int>(visibleRows.size()));
    ++msgCount;

    if (kPaneProtos.count(proto)) {
        const MonRow& added = rows.back();
        beacon.update(std::nullopt, proto + " " + added.message + " @ " + added.time, std::nullopt, std::nullopt,
                      static_cast<std::int64_t>(msgCount));
        auto field = lastFields.find(proto == "SysEx" ? "MIDI" : proto);
        if (field != lastFields.end()) {
            field->second.show(added.source + " \u00B7 " + added.message +
                               (added.triggered.empty() ? "" : "   " + added.triggered));
            field->second.flashAt = platform::monoNow();
            paneChanged(field->second.flashAt);
        }
    }
    scheduleMonitorFlush();
}

bool MonitorRows::rowPasses(const MonRow& row) const {
    return MonitorFilter::rowPasses(row, mappedOnly, activeProtos, filterText);
}

void MonitorRows::refillVisibleRows() {
    visibleRows.clear();
    for (const auto& r : rows)
        if (rowPasses(r)) visibleRows.push_back(r);
    visibleFirst_ = 0;
    ++visibleRun_;
}

void MonitorRows::reloadMonitor(bool force) {
    if (logPaused && !force) return;
    // The flush's reload, many times a second, moves only what changed; the
    // operator's commands (release, filter, edge, clear) show the rows whole.
    if (force || !reloadChanged()) reloadWhole();
}

void MonitorRows::reloadWhole() {
    std::optional<Uuid> selected;
    QItemSelectionModel* selection = monitorTable ? monitorTable->selectionModel() : nullptr;
    if (selection) {
        const auto picked = selection->selectedRows();
        if (!picked.isEmpty() && std::size_t(picked.front().row()) < displayedRows.size())
            selected = displayedRows[std::size_t(picked.front().row())].uid;
    }
    if (newestOnTop) displayedRows.assign(visibleRows.rbegin(), visibleRows.rend());
    else displayedRows.assign(visibleRows.begin(), visibleRows.end());
    shownFirst_ = visibleFirst_;
    shownEnd_ = visibleFirst_ + visibleRows.size();
    shownRun_ = visibleRun_;
    shownNewestOnTop_ = newestOnTop;
    auto* model = monitorTable ? qobject_cast<TableRows*>(monitorTable->model()) : nullptr;
    if (!model) return;
    model->reload();
    if (!selected || !selection) return;
    for (std::size_t i = displayedRows.size(); i-- > 0;) {
        if (displayedRows[i].uid != *selected) continue;
        selection->select(model->index(int(i), 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        break;
    }
}

bool MonitorRows::reloadChanged() {
    auto* model = monitorTable ? qobject_cast<TableRows*>(monitorTable->model()) : nullptr;
    if (!model || shownRun_ != visibleRun_ || shownNewestOnTop_ != newestOnTop) return false;
    if (shownEnd_ - shownFirst_ != displayedRows.size()) return false;
    const std::uint64_t visibleEnd = visibleFirst_ + visibleRows.size();
    // Within a run both edges only ever move on.
    if (shownFirst_ > visibleFirst_ || shownEnd_ > visibleEnd) return false;
    // The rows both lists still hold must be the same rows: the newest shown
    // one is checked, as a list changed without a refill would differ there.
    if (shownEnd_ > visibleFirst_ && shownEnd_ > shownFirst_) {
        const MonRow& newestShown = newestOnTop ? displayedRows.front() : displayedRows.back();
        if (newestShown.uid != visibleRows[std::size_t(shownEnd_ - 1 - visibleFirst_)].uid) return false;
    }
    // The trimmed rows leave from the oldest edge.
    const auto gone = std::size_t(
        std::min<std::uint64_t>(visibleFirst_ > shownFirst_ ? visibleFirst_ - shownFirst_ : 0, displayedRows.size()));
    if (gone > 0) {
        const int size = int(displayedRows.size());
        // A selected row trimmed away leaves nothing selected, as a whole
        // reload does: the table would pick the row after it instead.
        const int low = newestOnTop ? size - int(gone) : 0, high = newestOnTop ? size - 1 : int(gone) - 1;
        const auto goes = [&](const QModelIndex& i) { return i.isValid() && i.row() >= low && i.row() <= high; };
        if (QItemSelectionModel* selection = monitorTable->selectionModel()) {
            const auto picked = selection->selectedRows();
            if (!picked.isEmpty() && goes(picked.front())) selection->clearSelection();
            if (goes(selection->currentIndex())) selection->clearCurrentIndex();
        }
        if (newestOnTop)
            model->removeRowsBy(size - int(gone), size - 1, [&] {
                displayedRows.erase(displayedRows.end() - std::ptrdiff_t(gone), displayedRows.end());
            });
        else
            model->removeRowsBy(0, int(gone) - 1, [&] {
                displayedRows.erase(displayedRows.begin(), displayedRows.begin() + std::ptrdiff_t(gone));
            });
        shownFirst_ += gone;
    }
    if (displayedRows.empty()) shownFirst_ = shownEnd_ = std::max(shownEnd_, visibleFirst_);
    // The rows that joined come in at the newest edge, oldest first.
    const std::uint64_t from = std::max(shownEnd_, visibleFirst_);
    if (from < visibleEnd) {
        const int joined = int(visibleEnd - from);
        const auto first = visibleRows.begin() + std::ptrdiff_t(from - visibleFirst_);
        if (newestOnTop)
            model->insertRowsBy(0, joined - 1, [&] {
                for (auto r = first; r != visibleRows.end(); ++r) displayedRows.push_front(*r);
            });
        else
            model->insertRowsBy(int(displayedRows.size()), int(displayedRows.size()) + joined - 1,
                                [&] { displayedRows.insert(displayedRows.end(), first, visibleRows.end()); });
        shownEnd_ = visibleEnd;
    }
    return true;
}

bool MonitorRows::shouldAutoScroll() const {
    if (logPaused) return false;
    if (!monitorTable) return true;
    const QScrollBar* bar = monitorTable->verticalScrollBar();
    const double near = 3 * Plate::rowPitch();
    if (newestOnTop ? bar->value() <= near : bar->maximum() - bar->value() <= near) return true;
    return lastUserScroll < monitorClock() - std::chrono::seconds(12);  // the past never overflows
}

void MonitorRows::scrollToNewestEdge() {
    if (!monitorTable || displayedRows.empty()) return;
    if (newestOnTop) monitorTable->scrollToTop();
    else monitorTable->scrollToBottom();
}

void MonitorRows::scheduleMonitorFlush() {
    if (monitorFlushPending) return;
    monitorFlushPending = true;
    platform::DispatchQueue::main()->after(std::chrono::milliseconds(80), [this, alive = lifetime()] {
        if (alive.expired()) return;
        monitorFlushPending = false;
        reloadMonitor(false);
        if (shouldAutoScroll()) scrollToNewestEdge();
        refreshHeader();
    });
}

void MonitorRows::showLastMessage(const std::string& field, const std::string& beaconText, const std::string& label) {
    beacon.update(std::nullopt, MonitorText::bounded(beaconText), std::nullopt, std::nullopt,
                  static_cast<std::int64_t>(msgCount));
    if (field.empty()) return;
    if (auto f = lastFields.find(field); f != lastFields.end()) {
        f->second.show(MonitorText::bounded(label));
        f->second.flashAt = platform::monoNow();
        paneChanged(f->second.flashAt);
    }
}

void MonitorRows::markFired(const Uuid& id, std::int64_t sweepMs) {
    const auto now = platform::monoNow();
    if (sweepMs < 1) firedAt[id] = now;
    else sweep[id] = {now, static_cast<double>(sweepMs) / 1000.0};
    startFlashClock();
    // The first frame shows now, not a tenth of a second later; fires
    // within a frame of the last showing wait for the clock's next tick.
    if (flashPace.showNow(now)) tickFlash(now);
}

void MonitorRows::startFlashClock() {
    if (flashTimer) return;
    flashTimer = std::make_unique<QTimer>();
    flashTimer->setInterval(100);
    QObject::connect(flashTimer.get(), &QTimer::timeout, [this, alive = lifetime()] {
        if (!alive.expired()) tickFlash();
    });
    flashTimer->start();
}

void MonitorRows::tickFlash() { tickFlash(platform::monoNow()); }

void MonitorRows::tickFlash(platform::MonoTime now) {
    FireFlash::advance(firedAt, sweep, now);
    showPaneLabels();
    panePace.shown(now);
    flashPace.shown(now);

    bool fading = false;
    for (auto& [name, field] : lastFields) {
        if (field.flashAt == platform::distantPastMono()) continue;
        const double opacity = FireFlash::paneOpacity(field.flashAt, now);
        if (opacity > 0) fading = true;
        else field.flashAt = platform::distantPastMono();
        if (!field.view) continue;
        QPalette p = field.view->palette();
        p.setColor(QPalette::Window,
                   opacity > 0 ? Plate::withAlpha(Plate::selection(), opacity) : QColor(Qt::transparent));
        field.view->setPalette(p);
        field.view->setAutoFillBackground(opacity > 0);
    }

    if (auto* grid = recallGridShown())
        grid->setFlashLevels(FireFlash::tileLevels(doc.recall ? *doc.recall : RecallGrid(), firedAt, sweep, now));

    if (firedAt.empty() && sweep.empty() && !fading && flashTimer) {
        // Stopped from inside its own timeout: the timer goes once it has
        // returned.
        flashTimer->stop();
        flashTimer.release()->deleteLater();
    }
    // Also in the tick that stops the clock, so its rows end cleared.
    flashCueRows(now);
}

void MonitorRows::refreshRecallFlash() {
    if (auto* grid = recallGridShown())
        grid->setFlashLevels(
            FireFlash::tileLevels(doc.recall ? *doc.recall : RecallGrid(), firedAt, sweep, platform::monoNow()));
}
