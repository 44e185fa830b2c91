// The match core every inbound handler ends in: match the event at its
// arrival time, say which repeats were dropped, build the triggered text of
// the event's row, flash the fired cues and, while ENABLED, run their lists.
#include "devices/video/VideohubClient.h"
#include "engine/CueEngine.h"
#include "model/WhiteSpace.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <iterator>
#include <limits>

std::pair<std::vector<FireResult>, std::string> CueEngine::matchesFor(const InEvent& event) {
    // Quitting: what still arrives is shown, but fires nothing.
    if (quitBegun()) return {};
    auto results = router.match(event, handlingArrival);
    for (const auto& dropped : router.lastSuppressed) {
        // A message repeated from outside makes one of these each time: the
        // repeats of one cue are folded like any other stream of rows.
        const std::string message = "'" + dropped.entry.name + "': debounced \u2014 the same message again " +
                                    std::to_string(dropped.msAgo) + " ms after the first";
        const auto decision = logThrottle.decide("rule/" + dropped.entry.id.text(), rowClock(), false,
                                                 LogThrottle::row("rule", "RULE", message));
        if (decision.show) addRow("rule", "RULE", message + LogThrottle::note(decision.stands));
    }
    auto text = triggeredText(results);
    return {std::move(results), std::move(text)};
}

std::string CueEngine::triggeredText(const std::vector<FireResult>& results) const {
    std::string text;
    for (const auto& r : results) {
        if (!text.empty()) text += " \u00B7 ";
        text += enabled ? "\u25B6 " : "\u25B7 ";
        text += r.entry->name;
        if (r.phase != FireResult::Phase::fire) text += " (" + std::string(FireResult::rawValue(r.phase)) + ")";
    }
    if (!results.empty() && !enabled) text += " \u2014 disabled";
    return text;
}

namespace {
const std::vector<Action>& listOf(const FireResult& r) {
    return r.phase == FireResult::Phase::rangeExit ? r.entry->exitActions : r.entry->actions;
}
} // namespace

void CueEngine::runMatches(const std::vector<FireResult>& results) {
    if (quitBegun()) return;
    // The row flashes also while DISABLED; it sweeps only when the list runs.
    const bool running = enabled;
    if (running) {
        // The lists start first: the flash is for the eye, a frame later
        // at best, and the cue leaves without waiting for it.
        for (const auto& r : results) execute(listOf(r), r.entry->name, false);
    }
    for (const auto& r : results) markFired(r.entry->id, running ? totalWaitMs(listOf(r)) : 0);
}

std::int64_t CueEngine::totalWaitMs(const std::vector<Action>& actions) {
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    std::int64_t total = 0;
    for (const auto& a : actions) {
        const auto* w = std::get_if<action::Wait>(&a);
        if (!w || w->ms <= 0) continue;  // a wait below zero waits nothing
        total = w->ms > most - total ? most : total + w->ms;
    }
    return total;
}

namespace {
// A port's label (ports counted from 1) in one reading of a hub.
std::optional<std::string> labelIn(const VideohubClient::Snapshot& snap, std::int64_t port, bool output) {
    const auto& labels = output ? snap.outputLabels : snap.inputLabels;
    auto label = labels.find(port - 1);
    if (label == labels.end()) return std::nullopt;
    return label->second;
}

std::optional<std::string> hubLabel(const std::map<std::string, std::shared_ptr<VideohubClient>>& hubs,
                                    const std::string& hub, std::int64_t port, bool output) {
    auto it = hubs.find(hub);
    if (it == hubs.end() || !it->second) return std::nullopt;
    return labelIn(it->second->snapshot(), port, output);
}
} // namespace

std::string CueEngine::vhOutText(const std::string& hub, std::int64_t port) const {
    return vhPortText(port, hubLabel(videohubs, hub, port, true), "Output");
}

std::string CueEngine::vhInText(const std::string& hub, std::int64_t port) const {
    return vhPortText(port, hubLabel(videohubs, hub, port, false), "Input");
}

std::string CueEngine::vhPortText(std::int64_t port, const std::optional<std::string>& label,
                                    const std::string& generic) {
    const std::string number = std::to_string(port);
    if (!label) return number;
    // Blanks go, line breaks stay: a label is one line, and a break in it
    // is shown rather than hidden.
    const QString trimmed = QString::fromStdString(std::string(WhiteSpace::trimmedBlanks(*label)));
    bool saysSomething = false;
    // By code point: a letter outside the basic plane is two UTF-16 units,
    // neither of which is a letter on its own.
    for (const uint c : trimmed.toUcs4()) saysSomething = saysSomething || QChar::isLetterOrNumber(c);
    if (!saysSomething) return number;
    // A label that only repeats the port's own name ("Output 3") adds nothing.
    const QString word = QString::fromStdString(generic);
    const QString n = QString::fromStdString(number);
    if (trimmed.compare(word + " " + n, Qt::CaseInsensitive) == 0 ||
        trimmed.compare(word + n, Qt::CaseInsensitive) == 0)
        return number;
    // The label is the hub's own text and may run to a megabyte: a row, a
    // title or a pop-up item quotes its first characters only, so no hub
    // sets how many bytes a route row takes.
    const QList<uint> chars = trimmed.toUcs4();
    if (chars.size() <= static_cast<qsizetype>(labelChars)) return number + " \u2014 " + trimmed.toStdString();
    const QString cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), labelChars);
    return number + " \u2014 " + cut.toStdString() + "\u2026";
}

void CueEngine::flushFoldedRows() {
    // The DMX rows fold in the sieve; both lists come by key, and are shown
    // as one list by key.
    const platform::MonoTime now = rowClock();
    const auto others = logThrottle.due(now, LogThrottle::window);
    const auto dmx = dmxSieve.due(now);
    std::vector<LogThrottle::Folded> due;
    due.reserve(others.size() + dmx.size());
    std::merge(others.begin(), others.end(), dmx.begin(), dmx.end(), std::back_inserter(due),
               [](const LogThrottle::Folded& a, const LogThrottle::Folded& b) { return a.key < b.key; });
    // Only rows built by LogThrottle::row (two separators) are shown.
    const auto shown = [](const LogThrottle::Folded& folded) {
        return !folded.row.empty() && std::count(folded.row.begin(), folded.row.end(), '\x1F') >= 2;
    };
    for (const auto& folded : due) {
        if (!shown(folded)) continue;
        auto parts = LogThrottle::splitRow(folded.row);
        addRow(parts.source, parts.protocol, parts.message + LogThrottle::note(folded.stands));
    }
    // The hubs' waiting routes, several outputs to a row; each hub's
    // labels read once for all its routes.
    for (const auto& hub : hubRouteRows.due(now)) {
        std::optional<VideohubClient::Snapshot> snap;
        if (const auto it = videohubs.find(hub.hub); it != videohubs.end() && it->second) snap = it->second->snapshot();
        const auto portText = [&](std::int64_t port, bool output) {
            return vhPortText(port, snap ? labelIn(*snap, port, output) : std::nullopt, output ? "Output" : "Input");
        };
        for (const auto& row : HubRouteRows::rows(hub.routes, portText))
            addRow(hub.hub, "VH", row.message + LogThrottle::note(row.stands));
    }
    // A folded DMX row carries the newest level of its channel: the pane's
    // DMX line takes it too, or it would go on showing the level the fade
    // had when its row was last shown.
    const auto newest = std::find_if(dmx.rbegin(), dmx.rend(), shown);
    if (newest != dmx.rend()) {
        const auto parts = LogThrottle::splitRow(newest->row);
        showLastMessage("DMX", parts.source + " " + parts.message, parts.source + " \u00B7 " + parts.message);
    }
}
