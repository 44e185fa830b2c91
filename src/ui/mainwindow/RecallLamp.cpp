/*
 * Reduces the state of a cue's devices to one lamp by testing conditions in a fixed order and
 * returning at the first that holds. Unknown and offline devices are ruled out first, so the count
 * of devices in the asked state covers only ones that answer. Shortened names serve the
 * single-offline case.
 */
#include "ui/mainwindow/RecallLamp.h"

#include "platform/Text.h"

#include <QString>

#include <algorithm>

namespace RecallLamp {

namespace {

// Goes through QString so that letters beyond ASCII are upper-cased too.
std::string upper(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdString();
}

// Blanks and tabs only: a line break inside a name stays visible.
std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

Lamp lamp(const std::vector<Target>& targets) {
    using Tint = RecallFace::Tint;
    if (targets.empty()) return {};
    for (const auto& t : targets) {
        // The first unknown target decides, even when others are offline.
        if (!t.known) return {t.word.empty() ? "NO DEVICE" : t.word, Tint::alarm, false, false};
    }
    std::vector<const Target*> offline;
    for (const auto& t : targets) {
        if (!t.answering) offline.push_back(&t);
    }
    if (offline.size() == 1) return {shortName(offline.front()->device) + " OFFLINE", Tint::alarm, false, false};
    if (offline.size() > 1) return {std::to_string(offline.size()) + " OFFLINE", Tint::alarm, false, false};

    const auto asked = static_cast<std::size_t>(
        std::count_if(targets.begin(), targets.end(), [](const Target& t) { return t.asAsked; }));
    if (asked == 0) return {};
    if (asked == targets.size()) {
        const bool pulses = std::any_of(targets.begin(), targets.end(), [](const Target& t) { return t.pulses; });
        // The tally colour is the alarm colour of the palette.
        return {targets.front().word, pulses ? Tint::alarm : Tint::ok, pulses, true};
    }
    const auto first = std::find_if(targets.begin(), targets.end(), [](const Target& t) { return t.asAsked; });
    // With three targets, two as asked and the first of those reading "ON", this gives "ON 2/3".
    return {first->word + " " + std::to_string(asked) + "/" + std::to_string(targets.size()), Tint::warn, false, false};
}

std::string shortName(std::string_view name) {
    const std::string_view t = trimmed(name);
    if (platform::text::graphemeCount(t) <= 12) return upper(t);
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // A missing space counts as the end of the text, so the last word is taken and the loop ends.
    // Consecutive spaces add no empty words.
    while (at <= t.size()) {
        const std::size_t space = std::min(t.find(' ', at), t.size());
        if (space > at) words.push_back(t.substr(at, space - at));
        at = space + 1;
    }
    // "Cam Controller Left" keeps its three-letter first word and is cut to "CAM CONTROLL". When
    // the first word is dropped, the rest is not cut again.
    if (words.size() >= 2 && platform::text::graphemeCount(words.front()) >= 4) {
        std::string rest;
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (i > 1) rest += ' ';
            rest += words[i];
        }
        return upper(rest);
    }
    return upper(platform::text::firstGraphemes(t, 12));
}

}  // namespace RecallLamp
