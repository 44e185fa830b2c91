/*
 * Builds a window-modal dialog from a caption, a message, an optional note and buttons, and turns
 * clicks, keys and close requests into one of two callbacks. Those paths meet in press(), which
 * runs the chosen handler and leaves the sheet up. Closing is the caller's step: finish() sets
 * finished_, hides the dialog and schedules its deletion, and from then on press() does nothing. A
 * sheet destroyed while finished_ is still false calls onGone from its destructor.
 */
#include "shell/HouseSheet.h"

#include "ui/plate/GridView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateLabels.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// CustomizeWindowHint without a close-button hint asks for a title bar with no close button.
// question_ is settled here from the confirm title and later decides what Escape and close
// requests mean.
HouseSheet::HouseSheet(QWidget* parent, const Content& content, std::function<void()> onCancel,
                       std::function<void()> onConfirm)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      question_(content.confirmTitle.has_value()),
      onCancel_(std::move(onCancel)),
      onConfirm_(std::move(onConfirm)) {
    using namespace HouseSheetPlan;
    setObjectName("houseSheet");
    setWindowTitle("Parlane");
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(false);

    // File names and error texts come from outside: every label is plain text.
    auto* caption = PlateLabels::caption(QString::fromStdString(content.caption));
    caption->setObjectName("caption");

    auto* message = new QLabel;
    message->setObjectName("message");
    message->setTextFormat(Qt::PlainText);
    message->setFont(Plate::mono(messageSize, QFont::DemiBold));
    QPalette ink = message->palette();
    ink.setColor(QPalette::WindowText, Plate::ink());
    message->setPalette(ink);
    message->setText(QString::fromStdString(content.message));
    message->setWordWrap(true);
    message->setFixedWidth(textWidth);
    // The cap holds the label to four line spacings, so a long message cannot stretch the sheet
    // without limit.
    message->setMaximumHeight(message->fontMetrics().lineSpacing() * messageLines);

    auto* note = PlateLabels::body({}, noteSize, Plate::inkFaint());
    note->setObjectName("note");
    note->setFixedWidth(textWidth);
    const QString noteText = QString::fromStdString(content.note.value_or(std::string()));
    switch (noteLayout(content.note)) {
    case NoteLayout::hidden:
        note->hide();
        break;
    case NoteLayout::wrap:
        note->setWordWrap(true);
        note->setText(noteText);
        note->setMaximumHeight(note->fontMetrics().lineSpacing() * noteLines);
        break;
    case NoteLayout::elideMiddle:
        // The cut is measured with the label's own font, so the font must be set before this line.
        // The width is fixed, so measuring once is enough.
        note->setText(note->fontMetrics().elidedText(noteText, Qt::ElideMiddle, textWidth));
        break;
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(buttonSpacing);
    row->addStretch(1);
    for (const auto& b : buttons(content.confirmTitle)) {
        auto* button = new PlateButton(QString::fromStdString(b.title));
        button->setToolTip(QString::fromStdString(b.tooltip));
        // The keys belong to the sheet (Return confirms whichever button
        // would have had the focus), so no button takes the focus.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setDefault(b.role == Role::confirm);
        if (b.alarmTint) button->setStateTint(Plate::alarm());
        const Press what = b.role == Role::confirm ? Press::confirm : Press::cancel;
        connect(button, &QPushButton::clicked, this, [this, what] { press(what); });
        row->addWidget(button);
    }

    // The plate's ground and grid under a column of the four parts.
    auto* ground = new GridView;
    auto* column = new QVBoxLayout(ground);
    column->setSpacing(columnSpacing);
    // The side margins and the text fill the sheet exactly: 18 + 484 + 18 = 520, which is
    // contentWidth. Change one of these and the others must follow.
    column->setContentsMargins(margin, margin, margin, bottomMargin);
    column->addWidget(caption);
    column->addWidget(message);
    column->addWidget(note);
    column->addLayout(row);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(ground);

    setFixedWidth(contentWidth);
    // The width is fixed first, so that the height is worked out for text wrapped at that width.
    adjustSize();
}

HouseSheet::~HouseSheet() {
    if (!finished_ && onGone) onGone();
}

// finished_ is set before done(), so anything that closing sets off finds the sheet already
// finished. The result is Accepted whichever button was pressed: the answer travels through the
// callbacks, not the dialog's result. deleteLater() keeps the object alive for a handler of
// press() that is still running.
void HouseSheet::finish() {
    if (finished_) return;
    finished_ = true;
    QDialog::done(QDialog::Accepted);
    deleteLater();
}

// Press::nothing matches neither test and leaves the handler empty, as does a callback that was
// not given; both end without a call.
void HouseSheet::press(HouseSheetPlan::Press what) {
    if (finished_) return;
    // A copy: the handler closes this sheet and may replace what it holds.
    std::function<void()> handler;
    if (what == HouseSheetPlan::Press::cancel) handler = onCancel_;
    if (what == HouseSheetPlan::Press::confirm) handler = onConfirm_;
    if (handler) handler();
}

void HouseSheet::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter arrives with KeypadModifier set, so it is let through as plain; with another
    // modifier, Return and Escape go on to QDialog.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && event->key() == Qt::Key_Escape) {
        press(HouseSheetPlan::onKey(HouseSheetPlan::Key::escape, question_));
        // Accepted even when the plan answers "nothing", so Escape on a message stops here.
        event->accept();
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        press(HouseSheetPlan::onKey(HouseSheetPlan::Key::enter, question_));
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void HouseSheet::closeEvent(QCloseEvent* event) {
    if (finished_) {
        event->accept();
        return;
    }
    // A close request from the window manager: the sheet stays up until the
    // handler of Cancel closes it, after this event is done.
    event->ignore();
    if (HouseSheetPlan::onCloseRequest(question_) != HouseSheetPlan::Press::cancel) return;
    // The call is queued, so it runs from the event loop. If finish() comes first, press() sees
    // finished_ and does nothing.
    QMetaObject::invokeMethod(
        this, [self = QPointer<HouseSheet>(this)] {
            if (self) self->press(HouseSheetPlan::Press::cancel);
        },
        Qt::QueuedConnection);
}

// The base reject() is not called, since it would close the dialog before the handler had its say.
void HouseSheet::reject() { press(HouseSheetPlan::onKey(HouseSheetPlan::Key::escape, question_)); }

void HouseSheet::accept() { press(HouseSheetPlan::Press::confirm); }
