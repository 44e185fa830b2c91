/*
 * Wires each new Universe window to the receiver and turns a channel picked in one into a cue. The
 * windows' closures reach this object through `this`, and each first checks a lifetime token,
 * since a window's controller may be released later than this object. A pick looks up the alias of
 * its universe, then either adds a cue to the document or puts up a sheet. The universeWindows
 * list holds the controllers until their closing takes them out.
 */
#include "ui/windows/UniverseWindows.h"

#include "model/Trigger.h"
#include "ui/plate/WindowPlacement.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

UniverseWindows::~UniverseWindows() = default;

void UniverseWindows::showUniverseWindow() { newUniverseWindow()->show(); }

std::shared_ptr<UniverseWindowController> UniverseWindows::newUniverseWindow() {
    auto c = std::make_shared<UniverseWindowController>();
    c->universes = [this, alive = lifetime()] {
        if (alive.expired()) return std::vector<DMXReceiver::Observed>{};
        return dmxRx.observedUniverses();
    };
    c->frameFor = [this, alive = lifetime()](const DMXReceiver::Observed& e) -> std::optional<DMXReceiver::Frame> {
        if (alive.expired()) return std::nullopt;
        return dmxRx.frame(e.net, e.universe, e.iface);
    };
    c->onPickChannel = [this, alive = lifetime()](const DMXReceiver::Observed& e, int channel, int value) {
        if (!alive.expired()) makeCueFromChannel(e.net, e.universe, e.iface, channel, value);
    };
    // The capture is weak because a shared_ptr to the controller inside its own closure would keep
    // it alive for good.
    c->onClose = [this, alive = lifetime(), weak = std::weak_ptr<UniverseWindowController>(c)] {
        if (alive.expired()) return;
        // Neither pointer ordering before the other means both share one owner, which finds the
        // entry without locking the weak pointer.
        const auto it = std::find_if(universeWindows.begin(), universeWindows.end(),
                                     [&](const auto& w) { return !weak.owner_before(w) && !w.owner_before(weak); });
        if (it == universeWindows.end()) return;
        // The window is inside its own close: the controller that owns it
        // goes on the event loop's next turn.
        auto keep = std::move(*it);
        // The entry was moved from first, so erasing it destroys an empty pointer and not the
        // controller.
        universeWindows.erase(it);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [keep = std::move(keep)] {}, Qt::QueuedConnection);
    };
    // Top-left origins: each window 28 points right of and below the last,
    // as far as the screen has room.
    const int n = static_cast<int>(universeWindows.size());
    // The count is taken before this window joins the list: the first opens at 120, 120 and the
    // third at 176, 176.
    WindowPlacement::openAt(c->window.get(), c->window->size(), QPoint(120 + 28 * n, 120 + 28 * n));
    universeWindows.push_back(c);
    return c;
}

void UniverseWindows::makeCueFromChannel(const std::string& net, int universe, const std::string& iface, int channel,
                                         int value) {
    const auto alias = dmxSlot(net, universe, iface);
    if (!alias) {
        const std::string proto = net == "sacn" ? "sACN" : "Art-Net";
        houseSheet("no alias for this universe",
                   "Cues address a universe by its alias, and no DMX alias names " + proto + " universe " +
                       std::to_string(universe) + " on " + iface + ".",
                   std::string("Add one in Settings \u2192 Aliases, then this channel can trigger a cue."),
                   std::nullopt, {});
        return;
    }
    CueEntry entry;
    entry.name = alias->name + " ch" + std::to_string(channel);
    // The range is cut at the ends of a channel's values: level 100 gives 95 to 105, level 3 gives
    // 0 to 8 and level 253 gives 248 to 255.
    const Trigger trigger = trigger::DmxLevel{
        .slot = alias->name, .channel = channel, .lo = std::max(value - 5, 0), .hi = std::min(value + 5, 255)};
    entry.trigger = trigger;
    doc.entries.push_back(entry);
    persist();
    reloadCues();
    addRow("\u2014", "system", "cue added from the universe window: " + entry.name + " \u2014 " + trigger.summary());
    showCuesTab();
}
