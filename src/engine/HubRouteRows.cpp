/*
 * Decides for each hub which route changes get a row at once and which wait, and builds the text
 * of the collected rows. decide() spends from a per-hub token allowance and keeps one waiting
 * change per output; due() empties those into batches, which rows() joins into messages. Both
 * share the hub's waiting count and each output's last shown time.
 */
#include "engine/HubRouteRows.h"

#include "net/SecondsText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// True also when nothing has happened yet or the clock reads earlier than the mark, so a backward
// step cannot hold rows up.
bool passed(platform::MonoTime since, platform::MonoTime now, double seconds) {
    return since == platform::distantPastMono() || now < since || platform::seconds(now - since) >= seconds;
}

// Stops at the largest int instead of overflowing; b must not be negative.
int plus(int a, int b) { return a > std::numeric_limits<int>::max() - b ? std::numeric_limits<int>::max() : a + b; }

}  // namespace

HubRouteRows::Decision HubRouteRows::decide(const std::string& hub, const Change& change, platform::MonoTime now,
                                            bool fired) {
    auto it = hubs_.find(hub);
    if (it == hubs_.end()) it = hubs_.emplace(hub, Hub{}).first;
    Hub& h = it->second;
    // The allowance refills with elapsed time up to the burst: 64 changes of different outputs at
    // one instant empty a full one, and 0.2 s later one token is back.
    if (h.tokensAt != platform::distantPastMono() && now > h.tokensAt)
        h.tokens = std::min(rowBurst, h.tokens + platform::seconds(now - h.tokensAt) * rowsPerSecond);
    h.tokensAt = now;

    Output& out = h.outputs[change.output];
    // An output with a change already waiting stays with the collection, so its later changes
    // replace the waiting one.
    const bool free = !out.waiting && passed(out.lastShown, now, window) && h.tokens >= 1.0;
    if (!fired && !free) {
        // Waits as its output's latest, for the next collection.
        if (out.waiting) {
            out.waiting->count = plus(out.waiting->count, 1);
            out.waiting->change = change;
        } else {
            out.waiting = Waiting{change, 1};
            ++h.waiting;
        }
        return {};
    }
    int stands = 1;
    if (out.waiting) {
        // Shown now, it stands for what its output had waiting.
        stands = plus(stands, out.waiting->count);
        out.waiting.reset();
        --h.waiting;
    }
    out.lastShown = now;
    // A fired change is shown even with no token left, hence the floor at zero.
    h.tokens = std::max(0.0, h.tokens - 1.0);
    return {true, stands};
}

std::vector<HubRouteRows::Due> HubRouteRows::due(platform::MonoTime now) {
    std::vector<Due> out;
    for (auto& [name, h] : hubs_) {
        // A hub with nothing waiting keeps its old collection time.
        if (h.waiting == 0 || !passed(h.collected, now, collectEvery)) continue;
        h.collected = now;
        Due d{name, {}};
        d.routes.reserve(h.waiting);
        for (auto& [output, o] : h.outputs) {
            if (!o.waiting) continue;
            d.routes.push_back(*o.waiting);
            o.waiting.reset();
            // Collected rows spend no tokens, but they do start the output's window again.
            o.lastShown = now;
        }
        h.waiting = 0;
        out.push_back(std::move(d));
    }
    return out;
}

std::string HubRouteRows::lead(const Change& change) {
    if (change.late) return "route took effect late: ";
    return change.external ? "route changed EXTERNALLY: " : "route confirmed: ";
}

std::string HubRouteRows::words(const Change& change, const std::string& outText, const std::string& inText) {
    std::string w = "out " + outText + " \u2190 in " + inText;
    // Rounded to tenths, with negative delays taken as zero: 1.26 becomes 1.3.
    if (change.late)
        w += " (" + secondsText(std::round(std::max(0.0, *change.late) * 10) / 10) + " s after it was sent)";
    return w;
}

std::vector<HubRouteRows::Row> HubRouteRows::rows(
    const std::vector<Waiting>& routes, const std::function<std::string(std::int64_t port, bool output)>& portText) {
    std::vector<Row> out;
    // The leads in a fixed order; within each, the routes in output order.
    for (const int kind : {0, 1, 2}) {
        Row row;
        bool open = false;
        for (const auto& w : routes) {
            const Change& c = w.change;
            // Lateness outranks external, as in lead(); the test is whether late is present, so
            // 0.0 counts too.
            const int k = c.late ? 2 : c.external ? 0 : 1;
            if (k != kind) continue;
            const std::string piece = words(c, portText(c.output, true), portText(c.input, false));
            // The 2 is the ", " separator. Only an open row is closed here, so a piece longer than
            // the limit still gets a row.
            if (open && row.message.size() + 2 + piece.size() > rowBytes) {
                out.push_back(std::move(row));
                row = Row{};
                open = false;
            }
            row.message += open ? ", " : lead(c);
            row.message += piece;
            row.stands = plus(row.stands, w.count);
            open = true;
        }
        if (open) out.push_back(std::move(row));
    }
    return out;
}
