// The Recall page: its top bar (EDIT, the rows and columns steppers, the
// note line) over the grid of tiles, and every edit of the grid made on it.
#include "ui/mainwindow/RecallPage.h"

#include "ui/mainwindow/RecallGridView.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>
#include <memory>

// Builds the Recall page's widgets and keeps them in line with the stored grid and EDIT mode.
// Callbacks from the grid view and the buttons lead to member functions here. Edits of the grid go
// through mutateRecall, which stores and saves the changed grid, rebuilds the tiles and ends in
// refreshRecall; a change of mode alone goes straight to refreshRecall and saves nothing.
// buildRecallView has to run first, since refreshRecall returns at once while there is no grid
// view.
RecallPage::RecallPage() = default;
RecallPage::~RecallPage() = default;

namespace {

QHBoxLayout* hrow(int spacing) {
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

// A line edit used as a plain display: read-only and without focus, so the number changes by the
// steppers alone and the field never takes the keyboard.
PlateField* numberField(const char* objectName) {
    auto* f = new PlateField;
    f->setObjectName(objectName);
    f->setReadOnly(true);
    f->setFrame(false);
    f->setAlignment(Qt::AlignCenter);
    f->setFont(Plate::mono(11));
    f->setStyleSheet("QLineEdit { border: none; background: transparent; }");
    QPalette p = f->palette();
    p.setColor(QPalette::Text, Plate::ink());
    f->setPalette(p);
    f->setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy = f->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Fixed);
    f->setSizePolicy(policy);
    f->setFixedWidth(22);
    return f;
}

}  // namespace

// Answers a copy. A show without a stored grid gets a default one here, but nothing is written to
// doc until the first edit passes through mutateRecall.
RecallGrid RecallPage::recallGridOrDefault() const { return doc.recall ? *doc.recall : RecallGrid(); }

void RecallPage::buildRecallView() {
    auto* grid = new RecallGridView;
    grid->setObjectName("recallGridView");
    // The callbacks hold a raw this, so each one asks this token first and does nothing, or
    // answers an empty value, once the lifetime has ended.
    std::weak_ptr<void> alive = lifetime();
    grid->gridSource = [this, alive] { return alive.expired() ? RecallGrid() : recallGridOrDefault(); };
    grid->faceFor = [this, alive](const RecallButton& b) { return alive.expired() ? RecallFace() : recallFace(b); };
    grid->onPress = [this, alive](const RecallButton& b) {
        if (!alive.expired()) pressRecall(b);
    };
    grid->onAdd = [this, alive](std::int64_t row, std::int64_t col) {
        // No button is made yet: the cell is only remembered in the pick, and the grid changes
        // when a cue row is chosen on the Cues tab.
        if (!alive.expired())
            beginRecallPick(RecallPick{recallpick::NewButton{static_cast<int>(row), static_cast<int>(col)}});
    };
    grid->onRemove = [this, alive](const RecallButton& b) {
        if (!alive.expired()) removeRecall(b);
    };
    grid->onRename = [this, alive](const RecallButton& b) {
        if (!alive.expired()) renameRecall(b);
    };
    grid->onMove = [this, alive](const Uuid& id, std::int64_t row, std::int64_t col) {
        // Capturing id, row and col by reference is sound because mutateRecall runs the change
        // before it returns.
        if (!alive.expired()) mutateRecall([&](RecallGrid& g) { g.move(id, row, col); });
    };
    recallGridView = grid;

    auto* edit = new PlateButton("Edit");
    edit->setObjectName("recallEditButton");
    edit->setToolTip(
        "arrange the buttons: drag one to move it, click a space to add one, double-click one for its name, "
        "colours and cues, × removes");
    edit->setIsToggle(true);
    // The page is made again at each window build while recallEditing lives on in the object, so a
    // new button has to take the mode from it.
    edit->setToggledOn(recallEditing);
    edit->setStateTint(Plate::warn());
    edit->setFixedHeight(static_cast<int>(Plate::ctrlH()));
    QObject::connect(edit, &QPushButton::clicked, [this, alive] {
        if (!alive.expired()) toggleRecallEdit();
    });
    recallEditButton = edit;

    recallRowsField = numberField("recallRowsField");
    recallColsField = numberField("recallColsField");

    auto* size = new QWidget;
    size->setObjectName("recallSizeRow");
    auto* sizeRow = hrow(6);
    size->setLayout(sizeRow);
    // One lambda serves all four steppers by taking the member function to call. The click handler
    // copies step, because the parameter is gone by the time of a click.
    auto stepper = [&](const QString& title, const char* tip, void (RecallPage::*step)()) {
        auto* b = new PlateButton(title, PlateButton::Kind::quiet);
        b->setToolTip(tip);
        QObject::connect(b, &QPushButton::clicked, [this, alive, step] {
            if (!alive.expired()) (this->*step)();
        });
        return b;
    };
    sizeRow->addWidget(PlateLabels::caption("rows"));
    sizeRow->addWidget(stepper("\u2212", "one row fewer", &RecallPage::recallRowsFewer));
    sizeRow->addWidget(recallRowsField);
    sizeRow->addWidget(stepper("+", "one row more", &RecallPage::recallRowsMore));
    sizeRow->addWidget(PlateLabels::caption("columns"));
    sizeRow->addWidget(stepper("\u2212", "one column fewer", &RecallPage::recallColsFewer));
    sizeRow->addWidget(recallColsField);
    sizeRow->addWidget(stepper("+", "one column more", &RecallPage::recallColsMore));
    // Hidden until the refreshRecall at the end shows it if EDIT is on; by then it sits in the
    // page's layout and cannot appear as a window of its own.
    size->setVisible(false);
    recallSizeRow = size;

    auto* note = new ElidingLabel;
    note->setObjectName("recallNoteLabel");
    note->setTextFormat(Qt::PlainText);
    note->setFont(Plate::mono(10));
    note->setWordWrap(false);
    note->setMinimumWidth(120);
    QPalette p = note->palette();
    p.setColor(QPalette::WindowText, Plate::inkFaint());
    note->setPalette(p);
    recallNoteLabel = note;

    auto* page = new QWidget;
    page->setObjectName("recallView");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = hrow(10);
    top->addWidget(edit);
    top->addWidget(size);
    top->addWidget(note, 0);
    top->addStretch(1);
    column->addLayout(top);
    grid->setMinimumHeight(0);
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(grid, 1);
    recallView = page;
    // Last, because it fills the fields, the note and the grid through the pointers set above.
    refreshRecall();
}

// The cases are taken in order: EDIT mode, then a grid without buttons, then the rest. An empty
// grid therefore shows its own hint even while the show is disabled. Only a disabled show sets
// warn: two buttons outside the grid of an enabled show give a note in the faint colour, and an
// enabled show with none outside gives an empty text.
RecallPage::RecallNote RecallPage::recallNote(const RecallGrid& grid, bool editing, bool showEnabled) {
    const auto n = grid.outsideTheGrid().size();
    if (editing) {
        std::string text =
            "drag a button to move it · click a space to add one · double-click one for its name, colours and cues "
            "· × removes";
        if (n > 0) text += "  · " + std::to_string(n) + " button(s) outside this grid — make it bigger to see them";
        return {text, false};
    }
    if (grid.buttons.empty()) return {"no buttons yet — press EDIT to add one", false};
    std::vector<std::string> pieces;
    if (!showEnabled) pieces.emplace_back(recallDisabledNote);
    if (n > 0) pieces.push_back(std::to_string(n) + " button(s) are outside this grid — EDIT, then make it bigger");
    std::string text;
    for (const auto& piece : pieces) text += (text.empty() ? "" : "  ·  ") + piece;
    return {text, !showEnabled};
}

// Each pointer is tested by itself because a QPointer turns null when its widget is deleted. The
// faces are drawn again here but the tiles are not rebuilt; mutateRecall does that before it calls
// this.
void RecallPage::refreshRecall() {
    if (!recallGridView) return;
    const auto grid = recallGridOrDefault();
    if (recallRowsField) recallRowsField->setText(QString::number(grid.rows));
    if (recallColsField) recallColsField->setText(QString::number(grid.cols));
    if (recallSizeRow) recallSizeRow->setVisible(recallEditing);
    if (recallNoteLabel) {
        const auto note = recallNote(grid, recallEditing, enabled);
        recallNoteLabel->setText(QString::fromStdString(note.text));
        QPalette p = recallNoteLabel->palette();
        p.setColor(QPalette::WindowText, note.warn ? Plate::warn() : Plate::inkFaint());
        recallNoteLabel->setPalette(p);
    }
    recallGridView->setEditing(recallEditing);
    recallGridView->refreshFaces();
}

void RecallPage::toggleRecallEdit() {
    recallEditing = !recallEditing;
    if (recallEditButton) recallEditButton->setToggledOn(recallEditing);
    if (!recallEditing) {
        // A cue choice belongs to the arranging it was begun in.
        pendingRecallPick.reset();
        refreshCuePickBanner();
    }
    refreshRecall();
}

// Call it once the new show is in doc, because refreshRecall reads the row and column numbers from
// there. Unlike toggleRecallEdit it sets the mode off whatever it was, so calling it twice does no
// harm.
void RecallPage::recallShowReplaced() {
    recallEditing = false;
    if (recallEditButton) recallEditButton->setToggledOn(false);
    pendingRecallPick.reset();
    refreshCuePickBanner();
    refreshRecall();
}

// The change works on a copy, which is stored before persist so that the save contains it, and
// before rebuild because the view reads the grid back through gridSource. A change that alters
// nothing, such as a stepper at its limit, is saved and redrawn all the same.
void RecallPage::mutateRecall(const std::function<void(RecallGrid&)>& change) {
    auto grid = recallGridOrDefault();
    change(grid);
    doc.recall = std::move(grid);
    persist();
    if (recallGridView) recallGridView->rebuild();
    refreshRecall();
}

void RecallPage::recallRowsMore() {
    // At maxRows the sum is cut back to maxRows, so the number stays put.
    mutateRecall([](RecallGrid& g) { g.rows = std::min<std::int64_t>(g.rows + 1, RecallGrid::maxRows); });
}
void RecallPage::recallRowsFewer() {
    // One row is the least: from 1 the result is max(0, 1) = 1. Only the number changes here;
    // buttons in a row cut off stay in the grid and are counted in the note.
    mutateRecall([](RecallGrid& g) { g.rows = std::max<std::int64_t>(g.rows - 1, 1); });
}
void RecallPage::recallColsMore() {
    mutateRecall([](RecallGrid& g) { g.cols = std::min<std::int64_t>(g.cols + 1, RecallGrid::maxCols); });
}
void RecallPage::recallColsFewer() {
    mutateRecall([](RecallGrid& g) { g.cols = std::max<std::int64_t>(g.cols - 1, 1); });
}

void RecallPage::removeRecall(const RecallButton& button) {
    // The id is copied out so that the change does not lean on the caller's button while the grid
    // is replaced and the tiles are rebuilt.
    const Uuid id = button.id;
    mutateRecall([id](RecallGrid& g) { g.remove(id); });
}

void RecallPage::beginRecallPick(const RecallPick& pick) {
    // Set before the tab changes and the banner is refreshed, so that both find the pick in place.
    // A pick still pending is replaced by the new one.
    pendingRecallPick = pick;
    recallShowTab(1);
    refreshCuePickBanner();
}

void RecallPage::refreshRecallFaces() {
    // isHidden() tells whether the page itself was hidden, not whether it can be seen: a page
    // inside a hidden parent can still be refreshed.
    if (recallGridView && recallView && !recallView->isHidden()) recallGridView->refreshFaces();
}
