/*
 * Shows a list of steps as a scrolling column of row widgets and builds the steps back from those
 * rows. The row widgets hold the edited state; nothing here keeps a second copy of the steps, so
 * each build reads the rows afresh, in the order of the row list. Rows report edits and removal
 * through callbacks, which end in one change notice to the owner.
 */
#include "ui/editor/ActionListEditor.h"

#include "model/NumberText.h"
#include "ui/plate/FlippedStackHost.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

ActionListEditor::ActionListEditor(ActionEditorContext ctx, const std::vector<Action>& actions, QWidget* parent)
    : QWidget(parent), ctx_(std::move(ctx)) {
    rowsStack_ = new QVBoxLayout;
    rowsStack_->setSpacing(6);
    rowsStack_->setContentsMargins(6, 6, 6, 6);
    auto* host = new FlippedStackHost(rowsStack_);

    scroll_ = new QScrollArea;
    scroll_->setWidget(host);
    scroll_->setWidgetResizable(true);  // as wide as the area: rows never scroll sideways
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The height is fixed at 3.6 row pitches whatever the number of rows: a pitch of 30 would give
    // 108 px. Longer lists scroll.
    scroll_->setFixedHeight(int(std::lround(Plate::rowPitch() * 3.6)));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QString("QScrollArea { border: 1px solid %1; background: %2; }")
                               .arg(Plate::frameLine().name(), Plate::cell().name()));
    // The viewport paints the ground and the host above it stays unfilled, so the cell colour also
    // shows between the rows.
    QPalette ground = scroll_->viewport()->palette();
    ground.setColor(QPalette::Window, Plate::cell());
    scroll_->viewport()->setPalette(ground);
    scroll_->viewport()->setAutoFillBackground(true);
    host->setAutoFillBackground(false);

    addBtn_ = new PlateButton("+ Add Action");
    addBtn_->setToolTip("add another step — steps send in order, top to bottom");
    connect(addBtn_, &QAbstractButton::clicked, this, [this] { addTapped(); });
    testAllBtn_ = new PlateButton(QString::fromUtf8("\u25B6 TEST ALL"), PlateButton::Kind::quiet);
    testAllBtn_->setToolTip("fire every step in this list, in order — the sends are real");
    connect(testAllBtn_, &QAbstractButton::clicked, this, [this] { testAllTapped(); });
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(addBtn_);
    bar->addWidget(testAllBtn_);
    bar->addStretch(1);

    auto* container = new QVBoxLayout(this);
    container->setContentsMargins(0, 0, 0, 0);
    container->setSpacing(6);
    container->addWidget(scroll_);
    container->addLayout(bar);

    // onChange is still empty during construction, so loading the stored steps notifies nobody.
    for (const auto& folded : ActionListBuild::foldWaits(actions)) {
        auto* row = appendRow(folded.step);
        if (folded.delayMs) {
            // The delay goes in as text, and the row reads it back from there when it builds. A
            // stored wait of 20000 is shown as it stands, and the row then fails to build until
            // the operator brings it within range.
            row->ui().dF.text = NumberText::integer(*folded.delayMs);
            row->refresh();
        }
    }
}

ActionRowView* ActionListEditor::appendRow(const std::optional<Action>& load) {
    auto* row = new ActionRowView(ctx_);
    // The callbacks hold guarded pointers, which turn null when the widget is destroyed, so a late
    // call does nothing.
    const QPointer<ActionListEditor> list(this);
    const QPointer<ActionRowView> weakRow(row);
    row->ui().onChange = [list] {
        if (list) list->changedNow();
    };
    row->ui().onRemove = [list, weakRow](ActionRowUI&) {
        if (list && weakRow) list->removeRow(weakRow);
    };
    if (load) {
        row->ui().load(*load);
        row->refresh();
    }
    // The vector gives the order of building and the layout the order on screen; both append here
    // and must stay in step.
    rows_.push_back(row);
    rowsStack_->addWidget(row);
    return row;
}

void ActionListEditor::addTapped() {
    appendRow();
    changedNow();
}

void ActionListEditor::removeRow(ActionRowView* row) {
    // The row leaves the list before the change notice goes out, so a listener that rebuilds the
    // steps no longer counts it.
    rows_.erase(std::remove(rows_.begin(), rows_.end(), row), rows_.end());
    rowsStack_->removeWidget(row);
    // Leaving the layout does not hide a widget; without this the row would stay painted until it
    // is deleted.
    row->hide();
    // Its own button's handler is still running.
    row->deleteLater();
    changedNow();
}

// The pointers reach into the live row widgets: use them at once and do not keep them past a
// removal.
std::vector<const ActionRowUI*> ActionListEditor::rowStates() const {
    std::vector<const ActionRowUI*> states;
    for (const auto* row : rows_) states.push_back(&row->ui());
    return states;
}

std::variant<std::vector<Action>, DSLError> ActionListEditor::buildAll() const {
    return ActionListBuild::buildAll(rowStates());
}

std::vector<Action> ActionListEditor::previewActions() const { return ActionListBuild::previewActions(rowStates()); }

void ActionListEditor::testAllTapped() {
    if (!ctx_.runTest) return;
    // The local copy keeps the callable alive through the call, even if the run replaces the one
    // in the context.
    const auto runTest = ctx_.runTest;
    runTest(ActionListBuild::testAll(rowStates()), testLabel);
}

void ActionListEditor::showTestControls(bool shown) {
    testAllBtn_->setVisible(shown);
    for (auto* row : rows_) row->setTestShown(shown);
}
