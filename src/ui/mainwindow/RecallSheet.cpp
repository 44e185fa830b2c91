// The content of the button dialog: name, lines, colours, glyph, the cue
// and the second cue, and the note that says what a second press does.
#include "ui/mainwindow/RecallPage.h"

#include "model/RecallColour.h"
#include "model/WhiteSpace.h"
#include "platform/Text.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QVariant>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace {

// Builds the content of the button dialog from a recall button and writes the answers back to the
// grid. recallSheet lays out the rows and returns the view, which has no parent yet, with pointers
// to the inputs to be read later. Its cue buttons close the running dialog through
// recallSheetButton, with their tag as the result. recallSecondWords words the second press from
// the cues and from the devices that can be read back, and applyRecallSheet makes the edits as one
// change of the grid.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Lets a stored colour match whatever its case or surrounding blanks: " Red " becomes "red". The
// unsigned char matters, because tolower is undefined for a negative char, which a UTF-8 byte can
// be.
std::string lowerTrimmed(std::string_view s) {
    std::string out(WhiteSpace::trimmedBlanks(s));
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The entries follow the order of RecallColour::names, so an index in the popup is also an index
// in names; keep the two in step. No stored colour looks for "none", and a name that is not in the
// list selects the first entry.
QComboBox* colourPopup(const std::optional<std::string>& stored, const char* objectName) {
    auto* popup = new QComboBox;
    popup->setObjectName(objectName);
    popup->setFont(Plate::mono(11));
    for (const auto& name : RecallColour::names) {
        std::string upper(name);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        popup->addItem(q(upper));
    }
    const std::string want = lowerTrimmed(stored.value_or("none"));
    int index = 0;
    for (std::size_t i = 0; i < RecallColour::names.size(); ++i)
        if (RecallColour::names[i] == want) index = static_cast<int>(i);
    popup->setCurrentIndex(index);
    return popup;
}

PlateField* field(const std::string& text, int width, const char* objectName) {
    auto* f = new PlateField(q(text));
    f->setObjectName(objectName);
    PlateLabels::styleField(f);
    f->setFixedWidth(width);
    return f;
}

QHBoxLayout* hrow() {
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    return l;
}

}  // namespace

// The cases narrow step by step: no first cue, no second cue chosen, a second cue that no longer
// exists, nothing to read back, and last the working pair. The warning colour is kept for the two
// in which a second cue was chosen but cannot come into play.
RecallPage::RecallSecondWords RecallPage::recallSecondWords(const RecallButton& button) const {
    const auto first = recallCue(button);
    if (!first) return {"none", "A second press needs a first: choose this button’s cue.", false};
    // A set, so a device driven by several steps is named once: targets on B, A and B give "A, B"
    // in the note.
    std::set<std::string> devices;
    for (const auto& t : recallTargets(*first)) devices.insert(t.device);
    const std::string s = "While “" + first->name + "” is in effect, a press fires the second cue instead.";
    if (!button.secondCue) {
        if (devices.empty())
            return {"none",
                    "For a button with two states. Nothing “" + first->name +
                        "” drives reports back, so a second press could not know when to come.",
                    false};
        return {"none", "For a button with two states: record and stop, a route and its return. " + s, false};
    }
    const auto second = recallSecondCue(button);
    // The button holds a second cue, yet no entry is found for it, which is how a deleted cue
    // shows.
    if (!second)
        return {"deleted",
                "The second cue has been deleted: this button can start what it can no longer stop. Choose another, "
                "or Clear.",
                true};
    // recallNextCue chooses by the first cue's lamp. Without a target there is no device state to
    // light it, so the note says that the first cue fires each time.
    if (devices.empty())
        return {second->name,
                "Nothing “" + first->name +
                    "” drives reports back, so the second press never comes: every press fires “" + first->name + "”.",
                true};
    std::string list;
    for (const auto& d : devices) list += (list.empty() ? "" : ", ") + d;
    return {second->name, s + " That is read from " + list + " at each press, never remembered.", false};
}

RecallPage::RecallSheet RecallPage::recallSheet(const RecallButton& button) {
    RecallSheet sheet;
    auto* view = new QWidget;
    view->setObjectName("recallSheet");
    auto* stack = new QVBoxLayout(view);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignLeft);
    std::weak_ptr<void> alive = lifetime();
    auto dialogButton = [this, alive](const QString& title, int tag, const char* tip, const char* objectName) {
        auto* b = new PlateButton(title);
        b->setObjectName(objectName);
        // The tag travels with the widget as a property; recallSheetButton reads it back and ends
        // the dialog with it.
        b->setProperty("tag", tag);
        b->setToolTip(tip);
        QObject::connect(b, &QPushButton::clicked, [this, alive, b] {
            if (!alive.expired()) recallSheetButton(b);
        });
        return b;
    };

    auto* r1 = hrow();
    r1->addWidget(PlateLabels::caption("name"));
    sheet.name = field(button.title, 220, "recallSheetName");
    r1->addWidget(sheet.name);
    r1->addStretch(1);
    stack->addLayout(r1);

    auto* r2 = hrow();
    r2->addWidget(PlateLabels::caption("lines"));
    for (std::size_t i = 0; i < 3; ++i) {
        // The stored lines may be absent or fewer than three, and the fields left over start
        // empty: one stored line fills the first field and leaves two blank.
        const std::string text = button.lines && i < button.lines->size() ? (*button.lines)[i] : std::string();
        sheet.lines[i] = field(text, 118, "recallSheetLine");
        r2->addWidget(sheet.lines[i]);
    }
    r2->addStretch(1);
    stack->addLayout(r2);

    auto* r3 = hrow();
    r3->addWidget(PlateLabels::caption("bar"));
    sheet.colour = colourPopup(button.colour, "recallSheetColour");
    r3->addWidget(sheet.colour);
    r3->addWidget(PlateLabels::caption("when active"));
    sheet.active = colourPopup(button.activeColour, "recallSheetActive");
    r3->addWidget(sheet.active);
    r3->addStretch(1);
    stack->addLayout(r3);

    auto* r4 = hrow();
    r4->addWidget(PlateLabels::caption("glyph"));
    sheet.glyph = field(button.glyph.value_or(""), 44, "recallSheetGlyph");
    r4->addWidget(sheet.glyph);
    // Only what the system's fonts can draw is promised: Debian ships no
    // emoji face, and a glyph it cannot draw shows as an empty box.
    auto* hint = PlateLabels::body("any one character — a letter or a symbol", 10, Plate::inkFaint());
    hint->setObjectName("recallSheetGlyphHint");
    r4->addWidget(hint);
    r4->addStretch(1);
    stack->addLayout(r4);

    const auto first = recallCue(button);
    auto* r5 = hrow();
    r5->addWidget(PlateLabels::caption("cue"));
    // Tells three states apart: the cue's name, "deleted" when the button refers to a cue that
    // cannot be found, and "none yet" when it refers to none.
    auto* cueText = PlateLabels::body(q(first ? first->name : button.cue ? "deleted" : "none yet"), 11, Plate::ink());
    cueText->setObjectName("recallSheetCue");
    r5->addWidget(cueText);
    r5->addWidget(dialogButton(button.cue ? "Change…" : "Choose…", recallSheetChangeCue,
                               "choose the cue this button fires, on the Cues tab. Its place, colours, glyph and "
                               "lines stay",
                               "recallSheetCueButton"));
    r5->addStretch(1);
    stack->addLayout(r5);

    const auto words = recallSecondWords(button);
    auto* r6 = hrow();
    r6->addWidget(PlateLabels::caption("second press"));
    auto* secondText = PlateLabels::body(q(words.name), 11, button.secondCue ? Plate::ink() : Plate::inkFaint());
    secondText->setObjectName("recallSheetSecond");
    r6->addWidget(secondText);
    // A second cue is offered only once a first is set. Clear below asks for the second alone, so
    // a leftover second cue can still be removed from a button without a first.
    if (button.cue)
        r6->addWidget(dialogButton(button.secondCue ? "Change…" : "Choose…", recallSheetPickSecond,
                                   "choose a second cue, on the Cues tab: this button fires it instead while the "
                                   "first cue is in effect",
                                   "recallSheetSecondButton"));
    if (button.secondCue)
        r6->addWidget(dialogButton("Clear", recallSheetClearSecond, "back to one cue: every press fires it",
                                   "recallSheetClearButton"));
    r6->addStretch(1);
    stack->addLayout(r6);

    // The dialog widens to fit what it holds rather than cutting it.
    for (auto* w : view->findChildren<QWidget*>()) {
        QSizePolicy p = w->sizePolicy();
        // With Minimum, the size hint becomes the least width a widget accepts, so a layout cannot
        // squeeze a caption or a cue name. Fixed widgets keep the width they were given. This has
        // to come before the width is measured below.
        if (p.horizontalPolicy() != QSizePolicy::Fixed) p.setHorizontalPolicy(QSizePolicy::Minimum);
        w->setSizePolicy(p);
    }

    // Measured before the note is added, so that a long note wraps within the rows' width instead
    // of stretching the dialog. Rows that need 380 give 440, rows that need 520 give 520.
    const int width = std::max(440, static_cast<int>(std::ceil(view->sizeHint().width())));
    auto* note = PlateLabels::body(q(words.note), 10, words.warn ? Plate::warn() : Plate::inkFaint());
    note->setObjectName("recallSheetNote");
    note->setWordWrap(true);
    note->setFixedWidth(width);
    stack->addWidget(note);
    view->setFixedWidth(width);
    // The width is fixed first, so that the height is worked out with the note wrapped to it.
    view->adjustSize();
    sheet.view = view;
    return sheet;
}

void RecallPage::recallSheetButton(QAbstractButton* sender) {
    if (!sender) return;
    // done() ends the dialog with the tag as its result code. The tags start at 7101, clear of
    // recallSheetDone and of Qt's own 0 and 1 for rejected and accepted. If the dialog has already
    // gone, the click does nothing.
    if (recallDialog) recallDialog->done(sender->property("tag").toInt());
}

// Title, lines and decoration go into one mutateRecall call, so Done costs one save and one
// rebuild, and no state between them is stored.
void RecallPage::applyRecallSheet(const RecallButton& button, const std::string& name,
                                  const std::vector<std::string>& lines, const std::optional<std::string>& colour,
                                  const std::optional<std::string>& active, const std::string& glyph) {
    // Trimmed before it is cut, or a leading space would count as the one character: "  ★x" gives
    // "★". Counting graphemes keeps a symbol made of several code points whole.
    const std::string one = platform::text::firstGraphemes(WhiteSpace::trimmed(glyph), 1);
    const Uuid id = button.id;
    mutateRecall([&](RecallGrid& g) {
        g.retitle(id, name);
        g.setLines(id, lines);
        g.decorate(id, colour, active, one);
    });
}
