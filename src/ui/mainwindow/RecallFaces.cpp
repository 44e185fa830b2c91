// The face of a recall button: its cue or cues, the lamp of the first
// cue's devices, and the words that say why a button cannot show a state.
#include "ui/mainwindow/RecallPage.h"

namespace {

// Returns a copy of the first entry with that id. An unset id and an id that matches no entry both
// give nothing, so callers that must tell them apart test the id themselves.
std::optional<CueEntry> entryWithId(const std::vector<CueEntry>& entries, const std::optional<Uuid>& id) {
    if (!id) return std::nullopt;
    for (const auto& e : entries)
        if (e.id == *id) return e;
    return std::nullopt;
}

}  // namespace

std::optional<CueEntry> RecallPage::recallCue(const RecallButton& button) const {
    return entryWithId(doc.entries, button.cue);
}

std::optional<CueEntry> RecallPage::recallSecondCue(const RecallButton& button) const {
    return entryWithId(doc.entries, button.secondCue);
}

RecallLamp::Lamp RecallPage::recallLamp(const CueEntry& cue) const { return RecallLamp::lamp(recallTargets(cue)); }

// The lamp is read from the first cue's devices even when the second cue supplies the name. Later
// checks replace that lamp where the button cannot show a state.
RecallFace RecallPage::recallFace(const RecallButton& button) const {
    using Tint = RecallFace::Tint;
    RecallFace face;
    face.colour = button.colour;
    face.activeColour = button.activeColour;
    face.glyph = button.glyph;
    const auto first = recallCue(button);
    if (!first) {
        face.lines = RecallGrid::textLines(button, std::nullopt);
        face.title = button.title.empty() ? "NO CUE" : button.title;
        // A cue id that no longer resolves raises the alarm, whereas a button that was given no
        // cue is merely muted.
        face.word = button.cue ? "NO CUE" : "EMPTY";
        face.tint = button.cue ? Tint::alarm : Tint::mute;
        face.live = false;
        return face;
    }
    const auto targets = recallTargets(*first);
    auto lamp = RecallLamp::lamp(targets);
    CueEntry current = *first;
    if (button.secondCue) {
        if (const auto second = recallSecondCue(button)) {
            // The face names the cue that the next press would fire, judged from whether the first
            // is in force.
            if (RecallPress::next(lamp.active, true) == RecallPress::second) current = *second;
            // With no targets there is no state to choose between the two cues by.
            if (targets.empty()) lamp = {"NO READBACK", Tint::warn, false, false};
        } else {
            lamp = {"NO 2ND CUE", Tint::alarm, false, false};
        }
    }
    // Fills only an empty word, so a device state or a missing second cue takes precedence.
    if (!current.enabled && lamp.word.empty()) lamp = {"CUE OFF", Tint::warn, false, false};
    face.lines = RecallGrid::textLines(button, current.name);
    face.title = RecallGrid::label(button, current.name);
    face.word = lamp.word;
    face.tint = lamp.tint;
    face.live = true;
    face.active = lamp.active;
    face.pulse = lamp.pulse;
    return face;
}
