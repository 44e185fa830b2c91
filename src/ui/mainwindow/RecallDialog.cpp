// The button dialog: a modal run over the button's sheet, whose answer
// stores the values first and then clears the second cue or begins a pick.
#include "ui/mainwindow/RecallPage.h"

#include "model/RecallColour.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QLabel>

namespace {

// A null popup, the -1 Qt gives for no selection, and an index past the end of the names all fall
// back to entry 0, so the result is a name from the table.
std::string colourAt(const QComboBox* popup) {
    int index = popup ? popup->currentIndex() : 0;
    if (index < 0 || index >= static_cast<int>(RecallColour::names.size())) index = 0;
    return std::string(RecallColour::names[static_cast<std::size_t>(index)]);
}

}  // namespace

// Blocks in exec() until the dialog closes, then acts on its result code. The four sheet codes
// store the fields, while 0, from Cancel or Escape, stores nothing.
void RecallPage::renameRecall(const RecallButton& pressed) {
    // Our own copy: the tile that handed the button over may be rebuilt
    // away while the dialog runs.
    const RecallButton button = pressed;
    std::string informative = "Empty name follows the cue’s own";
    // A button whose cue cannot be found simply leaves the name out of the sentence.
    if (const auto cue = recallCue(button)) informative += " — “" + cue->name + "”";
    informative +=
        ". Fill the LINES to choose the breaks yourself; leave them empty and the name wraps. WHEN ACTIVE is the "
        "colour worn while this button’s own state is true — its route live, its decks rolling.";

    QDialog dialog(recallView ? recallView->window() : nullptr);
    dialog.setObjectName("recallDialog");
    dialog.setWindowTitle("Parlane");
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* column = new QVBoxLayout(&dialog);
    column->setSpacing(10);
    auto* message = new QLabel("This button");
    message->setObjectName("recallDialogMessage");
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    column->addWidget(message);
    auto* info = new QLabel(QString::fromStdString(informative));
    info->setObjectName("recallDialogInformative");
    // Cue names are free text, so plain format keeps one that contains markup from being rendered
    // as such.
    info->setTextFormat(Qt::PlainText);
    info->setWordWrap(true);
    column->addWidget(info);
    const auto sheet = recallSheet(button);
    // Caps the wrapped text at the sheet's width, so a long cue name adds lines instead of
    // widening the dialog.
    info->setMaximumWidth(sheet.view->width());
    column->addWidget(sheet.view);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new PlateButton("Cancel");
    cancel->setObjectName("recallDialogCancel");
    auto* done = new PlateButton("Done", PlateButton::Kind::prominent);
    done->setObjectName("recallDialogDone");
    buttons->addWidget(cancel);
    buttons->addWidget(done);
    column->addLayout(buttons);
    // done() ends exec() and becomes its return value, which is how the choice reaches the code
    // below.
    QObject::connect(done, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(recallSheetDone); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(0); });
    done->setDefault(true);
    sheet.name->setFocus();

    // While it runs Qt still turns timers and inbound handlers: the window
    // holds back what must not happen under it.
    recallDialog = &dialog;
    const int answer = dialog.exec();
    // The pointer refers to a local object, so it must be cleared before this function returns.
    recallDialog = nullptr;
    // Taken before the answer is applied, so that the last step can tell whether the page outlived
    // it.
    std::weak_ptr<void> alive = lifetime();

    if (answer == recallSheetDone || answer == recallSheetChangeCue || answer == recallSheetPickSecond ||
        answer == recallSheetClearSecond) {
        std::vector<std::string> lines;
        // The fields can still be read after exec() because their parent dialog lives until this
        // function ends.
        for (auto* f : sheet.lines) lines.push_back(f->text().toStdString());
        applyRecallSheet(button, sheet.name->text().toStdString(), lines, colourAt(sheet.colour),
                         colourAt(sheet.active), sheet.glyph->text().toStdString());
        const Uuid id = button.id;
        // At most one follow-up runs; plain Done matches none of them. The closure holds its own
        // copy of the id.
        if (answer == recallSheetClearSecond) mutateRecall([id](RecallGrid& g) { g.setSecond(id, std::nullopt); });
        else if (answer == recallSheetPickSecond) beginRecallPick(RecallPick{recallpick::Second{id}});
        else if (answer == recallSheetChangeCue) beginRecallPick(RecallPick{recallpick::Repoint{id}});
    }
    if (!alive.expired()) recallDialogEnded();
}
