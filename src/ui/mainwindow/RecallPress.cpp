// A press of a recall button: which cue it fires now, and firing it by
// hand, whatever the master gate and the cue's own switch say.
#include "ui/mainwindow/RecallPage.h"

#include "model/RecallPress.h"

std::optional<CueEntry> RecallPage::recallNextCue(const RecallButton& button) const {
    const auto first = recallCue(button);
    if (!first) return std::nullopt;
    const auto second = recallSecondCue(button);
    if (!second) return first;
    // Read back now: nothing about earlier presses is remembered.
    const bool active = recallLamp(*first).active;
    return RecallPress::next(active, true) == RecallPress::second ? second : first;
}

void RecallPage::pressRecall(const RecallButton& button) {
    const auto cue = recallNextCue(button);
    if (!cue) return;
    markFired(cue->id, totalWaitMs(cue->actions));
    std::string message = "button pressed";
    if (!cue->enabled) message += " · entry off";
    if (!enabled) message += " · show DISABLED, sent by hand";
    addRow("recall", "RULE", message, "▶ " + cue->name);
    execute(cue->actions, cue->name, true);
}
