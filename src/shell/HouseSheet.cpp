#include "shell/HouseSheet.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Palette roles stand for the plate colours until the plate kit exists:
// normal text for ink, a dimmer text for faint ink, and a red for alarm.
QColor faintInk(const QPalette& p) {
    QColor c = p.color(QPalette::WindowText);
    c.setAlphaF(0.6f);
    return c;
}
const QColor kAlarm(0xE0, 0x3B, 0x2E);

QFont monoFont(qreal points, QFont::Weight weight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, const char* name) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);  // file names and error texts come from outside
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setText(text);
    return l;
}

} // namespace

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

    const QColor ink = palette().color(QPalette::WindowText);

    QFont captionFont = monoFont(10, QFont::DemiBold);
    captionFont.setCapitalization(QFont::AllUppercase);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    auto* caption = plainLabel(QString::fromStdString(content.caption), captionFont, faintInk(palette()), "caption");

    auto* message = plainLabel(QString::fromStdString(content.message), monoFont(13, QFont::DemiBold), ink, "message");
    message->setWordWrap(true);
    message->setFixedWidth(textWidth);
    message->setMaximumHeight(message->fontMetrics().lineSpacing() * messageLines);

    QFont noteFont = font();
    noteFont.setPointSizeF(10);
    auto* note = plainLabel({}, noteFont, faintInk(palette()), "note");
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
        note->setText(note->fontMetrics().elidedText(noteText, Qt::ElideMiddle, textWidth));
        break;
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch(1);
    for (const auto& b : buttons(content.confirmTitle)) {
        auto* button = new QPushButton(QString::fromStdString(b.title));
        button->setToolTip(QString::fromStdString(b.tooltip));
        // The keys belong to the sheet (Return confirms whichever button
        // would have had the focus), so no button takes the focus.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setDefault(b.role == Role::confirm);
        if (b.alarmTint) {
            QPalette p = button->palette();
            p.setColor(QPalette::ButtonText, kAlarm);
            button->setPalette(p);
        }
        const Press what = b.role == Role::confirm ? Press::confirm : Press::cancel;
        connect(button, &QPushButton::clicked, this, [this, what] { press(what); });
        row->addWidget(button);
    }

    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(18, 18, 18, 14);
    column->addWidget(caption);
    column->addWidget(message);
    column->addWidget(note);
    column->addLayout(row);

    setFixedWidth(contentWidth);
    adjustSize();
}

HouseSheet::~HouseSheet() {
    if (!finished_ && onGone) onGone();
}

void HouseSheet::finish() {
    if (finished_) return;
    finished_ = true;
    QDialog::done(QDialog::Accepted);
    deleteLater();
}

void HouseSheet::press(HouseSheetPlan::Press what) {
    if (finished_) return;
    // A copy: the handler closes this sheet and may replace what it holds.
    std::function<void()> handler;
    if (what == HouseSheetPlan::Press::cancel) handler = onCancel_;
    if (what == HouseSheetPlan::Press::confirm) handler = onConfirm_;
    if (handler) handler();
}

void HouseSheet::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && event->key() == Qt::Key_Escape) {
        press(HouseSheetPlan::onKey(HouseSheetPlan::Key::escape, question_));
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
    QMetaObject::invokeMethod(
        this, [self = QPointer<HouseSheet>(this)] {
            if (self) self->press(HouseSheetPlan::Press::cancel);
        },
        Qt::QueuedConnection);
}

void HouseSheet::reject() { press(HouseSheetPlan::onKey(HouseSheetPlan::Key::escape, question_)); }

void HouseSheet::accept() { press(HouseSheetPlan::Press::confirm); }
