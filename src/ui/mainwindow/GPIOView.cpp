/*
 * Turns a box definition and its last read channel states into table rows and strip blocks, and
 * parses a typed debounce. The definition decides how many channels appear and the state lists
 * only fill them in, so an absent or short list leaves channels shown as not read. block picks the
 * state words and tone, has stripBlock build the cells and then adds the two counts. Nothing is
 * kept between calls.
 */
#include "ui/mainwindow/GPIOView.h"

#include "model/GPIOCircuit.h"
#include "model/Suspendable.h"

#include <QString>

namespace {

// A channel's state: the list's entry when the list reaches it, else not read.
std::optional<bool> gpioViewStateOf(const std::optional<std::vector<bool>>& list, std::int64_t n) {
    // Channels count from 1 and the list from 0: with 4 entries, channel 4 reads entry 3 and
    // channel 5 counts as not read.
    if (!list || n < 1 || static_cast<std::size_t>(n) > list->size()) return std::nullopt;
    return (*list)[static_cast<std::size_t>(n - 1)];
}

// Blanks as typed: any space character or a tab, never a line break.
bool gpioViewBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// QString::trimmed would also drop line breaks. Here they stay in the text, and debounceTyped then
// refuses it.
QString gpioViewTrimmed(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && gpioViewBlank(s[a])) ++a;
    while (b > a && gpioViewBlank(s[b - 1])) --b;
    return s.mid(a, b - a);
}

}  // namespace

namespace GPIOView {

std::vector<GPIORowModel> inputRows(const GPIOBoxDef& box, const std::optional<std::vector<bool>>& inputs) {
    std::vector<GPIORowModel> rows;
    for (std::int64_t n = 1; n <= box.effInputs(); ++n) {
        const auto state = gpioViewStateOf(inputs, n);
        GPIORowModel r;
        r.channel = n;
        r.name = box.inputName(n).value_or("");
        r.debounceMs = box.inputDebounceMs(n);
        r.onMonitor = box.inputOnMonitor(n);
        // Unread and open both leave lit false; only this text tells them apart.
        r.lamp = !state ? "\u2014" : *state ? "\u25CF CLOSED" : "\u25CB open";
        r.lit = state.value_or(false);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<GPIORowModel> relayRows(const GPIOBoxDef& box, const std::optional<std::vector<bool>>& relays) {
    std::vector<GPIORowModel> rows;
    for (std::int64_t n = 1; n <= box.effRelays(); ++n) {
        const auto state = gpioViewStateOf(relays, n);
        const bool nc = box.relayIsNC(n);
        GPIORowModel r;
        r.channel = n;
        r.name = box.relayName(n).value_or("");
        r.contact = nc ? "NC" : "NO";
        r.onMonitor = box.relayOnMonitor(n);
        // Left unset while the relay is unread, since the contact type alone does not tell whether
        // the circuit is closed.
        if (state) r.circuitClosed = GPIOCircuit::closed(*state, nc);
        r.intent = nc ? intentNC : intentNO;
        r.lamp = !state ? "\u2014" : *state ? "\u25CF ACTIVE" : "\u25CB at rest";
        r.lit = state.value_or(false);
        rows.push_back(std::move(r));
    }
    return rows;
}

GPIOStripBlock stripBlock(const GPIOBoxDef& box, const std::optional<std::vector<bool>>& inputs,
                          const std::optional<std::vector<bool>>& relays, const std::string& state,
                          GPIOStripBlock::Tone tone) {
    GPIOStripBlock b;
    b.name = box.name;
    b.state = state;
    b.tone = tone;
    for (std::int64_t n = 1; n <= box.effInputs(); ++n) {
        const auto lit = gpioViewStateOf(inputs, n);
        const auto name = box.inputName(n);
        const std::string word = !lit ? "not read yet" : *lit ? "CLOSED" : "open";
        // Designated initialisers have to follow the order in which Cell declares its members, so
        // a reordering there has to be repeated here and for the relays.
        b.inputs.push_back({.n = n,
                            .lit = lit,
                            .nc = false,
                            .tip = "input " + GPIOBoxDef::label(n, name) + " \u00B7 " + word,
                            .name = name,
                            .monitored = box.inputOnMonitor(n),
                            .circuitClosed = std::nullopt});
    }
    for (std::int64_t n = 1; n <= box.effRelays(); ++n) {
        const auto lit = gpioViewStateOf(relays, n);
        const auto name = box.relayName(n);
        const bool nc = box.relayIsNC(n);
        std::optional<bool> circuit;
        if (lit) circuit = GPIOCircuit::closed(*lit, nc);
        const std::string contact = nc ? "NC, opens when active" : "NO, closes when active";
        // circuit is read only when lit is set, the same condition under which it was filled in
        // above.
        const std::string word = !lit ? "not read yet"
                                      : std::string("relay ") + (*lit ? "ACTIVE" : "at rest") + ", circuit " +
                                            (*circuit ? "closed" : "open");
        b.relays.push_back({.n = n,
                            .lit = lit,
                            .nc = nc,
                            .tip = "relay " + GPIOBoxDef::label(n, name) + " \u00B7 " + contact + " \u00B7 " + word,
                            .name = name,
                            .monitored = box.relayOnMonitor(n),
                            .circuitClosed = circuit});
    }
    return b;
}

// The order of the cases matters: suspension outranks a live state, and a live state outranks a
// missing address. A live state that is not ok turns the tone to alarm but still shows the
// channels it carries.
GPIOStripBlock block(const GPIOBoxDef& box, const std::optional<GPIOLive>& live) {
    using Tone = GPIOStripBlock::Tone;
    GPIOStripBlock b;
    // A suspended box has no client; a live state offered for one is stale.
    if (isSuspended(box)) b = stripBlock(box, std::nullopt, std::nullopt, "suspended", Tone::quiet);
    else if (live) b = stripBlock(box, live->inputs, live->relays, live->text, live->ok ? Tone::ok : Tone::alarm);
    else if (!box.host.empty()) b = stripBlock(box, std::nullopt, std::nullopt, "starting\u2026", Tone::quiet);
    else b = stripBlock(box, std::nullopt, std::nullopt, "no address", Tone::alarm);
    // Set after the choice above, because each case replaces the whole block and stripBlock leaves
    // both counts at 0.
    b.monitored = box.monitoredCount();
    b.total = box.channelCount();
    return b;
}

// Strips blanks and the unit, then reads an optional sign and plain digits by hand. Empty text
// clears the stored value, which differs from setting it to 0.
DebounceEdit debounceTyped(const std::string& typed) {
    QString s = gpioViewTrimmed(QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size())));
    s.remove(QStringLiteral("ms"), Qt::CaseSensitive);
    // Trimmed again because removing the unit uncovers the blank before it: "20 ms" becomes "20 "
    // and then "20".
    s = gpioViewTrimmed(s);
    if (s.isEmpty()) return DebounceEdit::clear();
    qsizetype i = 0;
    bool negative = false;
    if (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-')) {
        negative = s[0] == QLatin1Char('-');
        i = 1;
    }
    // A sign with no digits after it is refused and does not count as 0.
    if (i == s.size()) return DebounceEdit::refuse();
    std::int64_t value = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        // Only the digits 0 to 9 pass; a decimal point, an inner blank or digits of another script
        // are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return DebounceEdit::refuse();
        // value is at most 10000 at this point, so the result cannot exceed 100009 and never
        // overflows, however long the text is.
        value = value * 10 + (c.unicode() - '0');
        // Past the largest accepted value no more digits can bring it back.
        if (value > 10000) return DebounceEdit::refuse();
    }
    // "-0" is accepted as 0, while "-5" is refused.
    if (negative && value != 0) return DebounceEdit::refuse();
    return DebounceEdit::set(value);
}

}  // namespace GPIOView
