// HyperDeck recorders: what the device clients' part does for them. A deck
// whose host changes gets a new client; its media and record state add to
// its status words and colour.
#include "orchestration/DeviceFeed.h"
#include "orchestration/DeviceKindClients.h"
#include "orchestration/ReconcileSteps.h"

#include <utility>

// Keeps a client for each deck that is not suspended and derives its status from a snapshot.
// Reconciling applies the replace, end and create rules through the shared steps and then
// refreshes the status. Events and state changes return through the deck's feed, with log-only
// faults split off from the rows. For the status, the transport, timecode and media judgement are
// joined into one line, and the same media judgement sets the colour.
void KindClients<DeviceKind::hyperdeck>::live(Makers& f) {
    f.hyperdeck = [](const HyperDeckDef& def, DeviceCallbacks cb) {
        // Callbacks are assigned before start(), so an early report does not meet an empty one.
        auto deck = std::make_shared<HyperDeckClient>(def.name, def.host);
        deck->onEvent = std::move(cb.onEvent);
        deck->onState = std::move(cb.onState);
        deck->start();
        return deck;
    };
}

void KindClients<DeviceKind::hyperdeck>::reconcile(DeviceOrchestration& part) { part.reconcileHyperDecks(); }

void DeviceOrchestration::reconcileHyperDecks() {
    ReconcileSteps::Kind<HyperDeckDef, HyperDeckClient> kind;
    kind.replaced = [](const HyperDeckClient& deck, const HyperDeckDef& def) { return deck.host != def.host; };
    kind.tearDown = [](const std::string&, HyperDeckClient& deck) { deck.shutdown(); };
    kind.create = [this](const HyperDeckDef& def) { return deviceFactories.hyperdeck(def, deckCallbacks(def.name)); };
    ReconcileSteps::run(hyperdecks, ReconcileSteps::notSuspended(doc.settings.hyperdecks), kind);
    // Refreshed here as well, so a reconcile shows up without waiting for a deck to report a
    // state.
    refreshDeviceStatus();
}

DeviceFactories::Callbacks DeviceOrchestration::deckCallbacks(const std::string& name) {
    const std::string family = deviceRowFamily("hdk", name);
    const auto feed = deviceFeed(family, name, name);
    DeviceFactories::Callbacks cb;
    // The name, kind and text are copied into the posted closure, since the references may be gone
    // by the time it runs.
    cb.onEvent = [this, feed, family, name](const std::string& kind, const std::string& text) {
        feed->postEvent(kind, text, [this, family, name, kind, text](int lines) {
            // This kind goes to the log and returns early, so it makes no device row.
            if (kind == "fault-log") return deviceLogLine(family, text);
            deviceRow(family, kind, name, kind == "fault" ? "FAULT" : "HDK", text, lines);
        });
    };
    cb.onState = [this, feed] { feed->postState([this] { refreshDeviceStatus(); }); };
    return cb;
}

namespace {

// A deck's field trimmed of blanks and tabs, when it tells anything: the
// deck writes "-" for a field it has no value for.
std::optional<std::string> deckFieldKnown(const std::string& field) {
    const auto first = field.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const auto last = field.find_last_not_of(" \t");
    // Both ends are inclusive, hence the + 1: for " 01:00\t" first is 1 and last is 5, which keeps
    // five characters.
    std::string trimmed = field.substr(first, last - first + 1);
    // Compared after trimming, so " - " counts as no value too.
    if (trimmed == "-") return std::nullopt;
    return trimmed;
}

}  // namespace

std::optional<DeckMedia::State> DeviceStatus::deckMedia(const HyperDeckClient::Snapshot& s) {
    // Without a connection there is no media verdict, so slot values left in the snapshot are not
    // judged.
    if (s.state != HyperDeckClient::State::connected) return std::nullopt;
    return DeckMedia::state(s.slot, s.slotStatus, s.recordingTime, s.fault);
}

DeviceStatus::StateText DeviceStatus::deckText(const HyperDeckClient::Snapshot& s) {
    switch (s.state) {
        case HyperDeckClient::State::connecting:
            return {"connecting", false};
        case HyperDeckClient::State::failed:
            return {"failed", false};
        case HyperDeckClient::State::connected:
            break;
    }
    std::string text;
    // The first field that tells anything leads the line: transport, then model, then the plain
    // word.
    if (auto transport = deckFieldKnown(s.transport)) text = *transport;
    else if (auto model = deckFieldKnown(s.model)) text = *model;
    else text = "connected";
    if (auto timecode = deckFieldKnown(s.timecode)) text += " \u00b7 " + *timecode;
    bool ok = true;
    if (const auto media = deckMedia(s)) {
        text += " \u00b7 " + media->text;
        // Info still counts as ok, although deckColour shows it in ink; warning and fault clear
        // the flag.
        ok = media->level != DeckMedia::Level::warning && media->level != DeckMedia::Level::fault;
    }
    return {oneLine(text), ok};
}

DeviceStatus::Colour DeviceStatus::deckColour(const HyperDeckClient::Snapshot& s) {
    if (s.state != HyperDeckClient::State::connected) return Colour::alarm;
    const auto media = deckMedia(s);
    // A connected deck with no media verdict keeps the ok colour.
    if (!media) return Colour::ok;
    switch (media->level) {
        case DeckMedia::Level::plain:
            return Colour::ok;
        case DeckMedia::Level::info:
            return Colour::ink;
        case DeckMedia::Level::warning:
            return Colour::warn;
        case DeckMedia::Level::fault:
            return Colour::alarm;
    }
    return Colour::alarm;
}

DeviceStatus::StateText DeviceOrchestration::deckStateText(const HyperDeckClient& client) {
    return DeviceStatus::deckText(client.snapshot());
}

// Each of these calls takes a fresh snapshot, so words, media and colour asked for separately may
// describe different moments.
std::optional<DeckMedia::State> DeviceOrchestration::deckMedia(const HyperDeckClient& client) {
    return DeviceStatus::deckMedia(client.snapshot());
}

DeviceStatus::Colour DeviceOrchestration::deckColour(const HyperDeckClient& client) {
    return DeviceStatus::deckColour(client.snapshot());
}

DeviceStatus::StateText KindClients<DeviceKind::hyperdeck>::stateText(const DeviceClient& client) {
    return DeviceStatus::deckText(static_cast<const HyperDeckClient&>(client).snapshot());
}
