// Choosing a recall button's cue where the cues are: the Cues tab's banner
// says what is being chosen, a click on a cue row completes the choice, the
// banner's Cancel goes back without one.
#include "ui/mainwindow/RecallPage.h"

#include "ui/plate/ElidingLabel.h"

#include <QWidget>

namespace {

// Gives a copy, so the result stays valid after a temporary grid passed in is gone; empty when no
// button has the id.
std::optional<RecallButton> pickedButton(const RecallGrid& grid, const Uuid& id) {
    for (const auto& b : grid.buttons)
        if (b.id == id) return b;
    return std::nullopt;
}

}  // namespace

// A button that has left the grid since the pick began reads as plain "button"; one whose cue is
// not found is labelled without a cue name.
std::string RecallPage::recallPickText(const RecallPick& pick) const {
    const auto grid = recallGridOrDefault();
    const auto named = [&](const Uuid& id) -> std::string {
        const auto button = pickedButton(grid, id);
        if (!button) return "button";
        const auto cue = recallCue(*button);
        return "the button \u201C" + RecallGrid::label(*button, cue ? std::optional(cue->name) : std::nullopt) +
               "\u201D";
    };
    // Rows and columns count from 0 in the pick and from 1 on screen: row 0, column 2 reads "row
    // 1, column 3".
    if (const auto* n = std::get_if<recallpick::NewButton>(&pick))
        return "CHOOSE A CUE for the new button (row " + std::to_string(n->row + 1) + ", column " +
               std::to_string(n->col + 1) + ") \u2014 click one";
    if (const auto* r = std::get_if<recallpick::Repoint>(&pick))
        return "CHOOSE THE CUE for " + named(r->button) + " \u2014 click one";
    // Second is what remains after the two tests above; std::get would throw on any other
    // alternative.
    const auto& s = std::get<recallpick::Second>(pick);
    return "CHOOSE THE SECOND CUE for " + named(s.button) + " \u2014 click the one it fires on its second press";
}

// Sets the text anew from the pending pick, which also replaces a refusal that finishRecallPick
// wrote into the label.
void RecallPage::refreshCuePickBanner() {
    if (!cuePickBanner) return;
    cuePickBanner->setVisible(pendingRecallPick.has_value());
    if (pendingRecallPick && cuePickLabel)
        cuePickLabel->setText(QString::fromStdString(recallPickText(*pendingRecallPick)));
}

// Drops the pick and hides the banner but leaves the tab as it is; the banner's Cancel adds the
// change of tab.
void RecallPage::cancelRecallPick() {
    pendingRecallPick.reset();
    refreshCuePickBanner();
}

void RecallPage::cancelRecallPickTapped() {
    cancelRecallPick();
    recallShowTab(3);
}

// False means no pick was pending or the row stands for no entry, and nothing has changed. True
// also covers a refused choice, where the pick stays pending for another click.
bool RecallPage::finishRecallPick(int cueRow) {
    if (!pendingRecallPick) return false;
    const auto index = entryIndex(cueRow);
    if (!index) return false;
    const CueEntry cue = doc.entries[*index];
    const RecallPick pick = *pendingRecallPick;

    // The second press must fire another cue than the first. The refusal goes straight into the
    // banner's label and the pick is kept. A button no longer in the grid skips this test.
    if (const auto* s = std::get_if<recallpick::Second>(&pick)) {
        const auto button = pickedButton(recallGridOrDefault(), s->button);
        if (button && button->cue == cue.id) {
            if (cuePickLabel)
                cuePickLabel->setText(QString::fromStdString(
                    "\u201C" + cue.name +
                    "\u201D is the cue this button already fires \u2014 click a different one for its second press"));
            return true;
        }
    }
    if (const auto* n = std::get_if<recallpick::NewButton>(&pick)) {
        // A full grid takes no new button: the choice stays open, so the
        // operator can make room and pick again rather than lose it unseen.
        auto grid = recallGridOrDefault();
        // A trial on a local copy, which is then discarded: it shows whether the add can succeed
        // before the pending pick is given up. If the chosen cell was filled meanwhile, the add is
        // tried without a position.
        const bool cellFree = !grid.button(n->row, n->col);
        const auto added =
            cellFree ? grid.add(cue.id, n->row, n->col, "") : grid.add(cue.id, std::nullopt, std::nullopt, "");
        if (!added) {
            addRow("\u2014", "FAULT", "no free cell in the recall grid \u2014 make it bigger, then pick again");
            return true;
        }
    }

    // The pick is cleared only after every refusal has returned; the edit below works from the
    // copy taken above.
    pendingRecallPick.reset();
    refreshCuePickBanner();
    const Uuid cueId = cue.id;
    mutateRecall([&](RecallGrid& grid) {
        if (const auto* n = std::get_if<recallpick::NewButton>(&pick)) {
            // Tests the cell again, in the grid being edited, and makes the same choice as the
            // trial.
            if (!grid.button(n->row, n->col)) grid.add(cueId, n->row, n->col, "");
            else grid.add(cueId, std::nullopt, std::nullopt, "");
        } else if (const auto* r = std::get_if<recallpick::Repoint>(&pick)) {
            grid.repoint(r->button, cueId);
        } else {
            grid.setSecond(std::get<recallpick::Second>(pick).button, cueId);
        }
    });
    recallShowTab(3);
    return true;
}
