// What a recall button shows, read back from stand-in device clients: every
// lamp word a button can carry, and the two-state rule that picks the cue
// the face names and the next press fires.
#include "RecallApp.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace recall_faces_test {

namespace {

using Tint = RecallFace::Tint;
using State = VideohubClient::State;

// A whole show in miniature, built afresh for each case. Members are made in this order and
// destroyed in reverse: the temporary home is in place before the defaults ask for their path, and
// the app goes before the defaults it was handed.
struct Show {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    RecallApp app{defaults};

    // The reference points into app.doc.entries, and adding another cue may move the entry. Take a
    // copy when a second cue follows, as the two-state cases do; the copy keeps the id, which is
    // what a button needs.
    CueEntry& cue(std::string name, std::vector<Action> actions, Trigger trigger = trigger::Manual{}) {
        CueEntry e;
        e.name = std::move(name);
        e.actions = std::move(actions);
        e.trigger = std::move(trigger);
        app.doc.entries.push_back(e);
        return app.doc.entries.back();
    }
    // Sets up the two halves of a router: its definition in the settings and its client in
    // app.videohubs. The app shares the returned client, so a test can change the read-back later
    // through the same pointer.
    std::shared_ptr<FakeHub> hub(const std::string& name, State state, std::map<std::int64_t, std::int64_t> routes,
                                 bool defined = true) {
        if (defined) {
            // Emplacing again would replace the list and lose the hubs defined before, so it is
            // done just once.
            if (!app.doc.settings.videohubs) app.doc.settings.videohubs.emplace();
            app.doc.settings.videohubs->push_back(VideohubDef{.name = name, .host = "127.0.0.1"});
        }
        auto c = std::make_shared<FakeHub>(name);
        c->set(state, std::move(routes));
        app.videohubs[name] = c;
        return c;
    }
    // Defines a router and gives it no client, the state in which a route step finds nothing to
    // read.
    void defineHub(const std::string& name) {
        if (!app.doc.settings.videohubs) app.doc.settings.videohubs.emplace();
        app.doc.settings.videohubs->push_back(VideohubDef{.name = name, .host = "127.0.0.1"});
    }
    // Adds a client alone: the deck cases need no definition in the settings.
    std::shared_ptr<FakeDeck> deck(const std::string& name, std::string transport, bool connected = true) {
        auto c = std::make_shared<FakeDeck>(name, "127.0.0.1");
        c->snap.state =
            connected ? HyperDeckClient::Snapshot::State::connected : HyperDeckClient::Snapshot::State::connecting;
        c->snap.transport = std::move(transport);
        app.hyperdecks[name] = c;
        return c;
    }
    // An empty record means the client is connected but its engine state has not been read.
    // Suspension is set on the definition, so the client goes on reporting whatever record it was
    // given.
    std::shared_ptr<FakeHelo> helo(const std::string& name, std::optional<HELO::EngineState> record,
                                   bool suspended = false) {
        if (!app.doc.settings.helos) app.doc.settings.helos.emplace();
        HeloDef d{.name = name, .host = "127.0.0.1"};
        if (suspended) d.suspended = true;
        app.doc.settings.helos->push_back(d);
        auto c = std::make_shared<FakeHelo>(name, "127.0.0.1");
        c->snap.state = HeloClient::Snapshot::State::connected;
        c->snap.record = record;
        app.helos[name] = c;
        return c;
    }
    // Both lists count from 0, while steps and triggers count from 1: relay 1 is relays[0]. An
    // empty optional stands for a list the box has not reported, which differs from a list of
    // resting contacts.
    std::shared_ptr<FakeBox> box(const std::string& name, std::optional<std::vector<bool>> inputs,
                                 std::optional<std::vector<bool>> relays, bool ncRelay1 = false) {
        if (!app.doc.settings.gpioBoxes) app.doc.settings.gpioBoxes.emplace();
        GPIOBoxDef d{.name = name, .host = "127.0.0.1"};
        // Only the first relay gets a channel entry, so a case about a normally closed contact has
        // to use relay 1.
        if (ncRelay1) d.relayChannels = std::vector<GPIOChannel>{GPIOChannel{.contact = "NC"}};
        app.doc.settings.gpioBoxes->push_back(d);
        auto c = std::make_shared<FakeBox>(name, "127.0.0.1");
        c->snap.state = ModbusClient::Snapshot::State::connected;
        c->snap.inputs = std::move(inputs);
        c->snap.relays = std::move(relays);
        app.gpioBoxes[name] = c;
        return c;
    }
    // Copies nothing but the ids, so a copied cue serves as well as the stored entry. Passing null
    // leaves that side of the button unset.
    RecallButton button(const CueEntry* first, const CueEntry* second = nullptr) {
        RecallButton b;
        if (first) b.cue = first->id;
        if (second) b.secondCue = second->id;
        return b;
    }
};

// Both numbers count from 1, as in a cue. Without a device the step reads the show's first hub.
action::VideohubRoute route(std::int64_t out, std::int64_t in, std::optional<std::string> device = std::nullopt) {
    return {.output = out, .input = in, .device = std::move(device)};
}

// One button and the face it must show. The defaults describe a usable button whose lamp is not
// lit, so a case spells out only what differs; live is false just for a button with no cue to
// fire. An empty title is not compared.
struct FaceCase {
    const char* what;
    std::function<RecallButton(Show&)> setUp;
    std::string word;
    Tint tint;
    bool active = false;
    bool pulse = false;
    bool live = true;
    std::string title = {};
};

const HELO::EngineState running{HELO::Engine::record, 2, "eRRSRecording"};
const HELO::EngineState idle{HELO::Engine::record, 1, "eRRSIdle"};

}  // namespace

// The word and the tint follow from comparing what the cue's steps ask with what the devices
// report. A target as asked lights the lamp and sets active, a device that cannot be read gives an
// alarm word, and a target in some other state leaves the word empty. The alarm tint alone does
// not mean trouble: a recording lamp uses it too, with active and pulse set.
TEST(RecallFaces, EveryLampWordFromTheDevicesAsTheyAreNow) {
    const std::vector<FaceCase> cases = {
        {"a button without a cue", [](Show& s) { return s.button(nullptr); }, "EMPTY", Tint::mute, false, false, false,
         "NO CUE"},
        {"a deleted cue",
         [](Show& s) {
             // An id that no entry carries acts as a deleted cue. Unlike the button that was never
             // given one, it raises an alarm.
             auto b = s.button(nullptr);
             b.cue = Uuid::random();
             return b;
         },
         "NO CUE", Tint::alarm, false, false, false, "NO CUE"},
        {"no targets", [](Show& s) { return s.button(&s.cue("osc", {action::LogMessage{"x"}})); }, "", Tint::inkContext,
         false, false, true, "osc"},
        {"route live, 1-based step over a 0-based routing",
         [](Show& s) {
             // The pair {2, 4} reads as output 3 fed from input 5, which is what route(3, 5) asks
             // for.
             s.hub("Main Videohub", State::connected, {{2, 4}});
             return s.button(&s.cue("route", {route(3, 5)}));
         },
         "LIVE", Tint::ok, true},
        {"route not live",
         [](Show& s) {
             // Output 3 is fed from input 2 here, not 5. That is no fault, so the word stays empty
             // instead of raising an alarm.
             s.hub("Main Videohub", State::connected, {{2, 1}});
             return s.button(&s.cue("route", {route(3, 5)}));
         },
         "", Tint::inkContext},
        {"hub not connected",
         [](Show& s) {
             // The routing matches the step, yet the connection state comes first: an old routing
             // must not show as LIVE.
             s.hub("Main Videohub", State::connecting, {{2, 4}});
             return s.button(&s.cue("route", {route(3, 5)}));
         },
         "VIDEOHUB OFFLINE", Tint::alarm},
        {"no hub client",
         [](Show& s) {
             s.defineHub("Main Videohub");
             return s.button(&s.cue("route", {route(3, 5)}));
         },
         "NO HUB", Tint::alarm},
        // A step naming a router without a client never reads another one:
        // the first hub's live route is not this router's.
        {"named hub without a client beside a live first hub",
         [](Show& s) {
             s.hub("Main Videohub", State::connected, {{2, 4}});
             s.defineHub("Side");
             return s.button(&s.cue("route", {route(3, 5, "Side")}));
         },
         "NO HUB", Tint::alarm},
        {"unnamed route reads the first hub",
         [](Show& s) {
             // Side reports no routes at all, so LIVE can come only from the first hub.
             s.hub("Main Videohub", State::connected, {{0, 0}});
             s.hub("Side", State::connected, {});
             return s.button(&s.cue("route", {route(1, 1)}));
         },
         "LIVE", Tint::ok, true},
        {"no deck",
         [](Show& s) { return s.button(&s.cue("deck", {action::HyperDeck{.device = "Deck 1", .cmd = "record"}})); },
         "NO DECK", Tint::alarm},
        {"deck recording pulses in tally",
         [](Show& s) {
             // The step says "Record" and the deck reports "record": the difference in case must
             // not keep the lamp dark.
             s.deck("Deck 1", "record");
             return s.button(&s.cue("deck", {action::HyperDeck{.device = "Deck 1", .cmd = "Record"}}));
         },
         "REC", Tint::alarm, true, true},
        {"stop is as asked on preview",
         [](Show& s) {
             s.deck("Deck 1", "Preview");
             return s.button(&s.cue("deck", {action::HyperDeck{.device = "Deck 1", .cmd = "stop"}}));
         },
         "STOP", Tint::ok, true},
        {"a deck command without a state",
         [](Show& s) {
             // "next" leaves no lasting state to compare with, so the step adds no target even
             // though the deck is playing.
             s.deck("Deck 1", "play");
             return s.button(&s.cue("deck", {action::HyperDeck{.device = "Deck 1", .cmd = "next"}}));
         },
         "", Tint::inkContext},
        {"no HELO", [](Show& s) { return s.button(&s.cue("helo", {action::Helo{.device = "H", .cmd = "record"}})); },
         "NO HELO", Tint::alarm},
        {"HELO recording",
         [](Show& s) {
             s.helo("H", running);
             return s.button(&s.cue("helo", {action::Helo{.device = "H", .cmd = "record"}}));
         },
         "REC", Tint::alarm, true, true},
        {"HELO engine unread adds no target",
         [](Show& s) {
             // An unread engine leaves the lamp blank with no alarm, whereas a box whose relays
             // are unread counts as offline.
             s.helo("H", std::nullopt);
             return s.button(&s.cue("helo", {action::Helo{.device = "H", .cmd = "record"}}));
         },
         "", Tint::inkContext},
        {"suspended HELO adds no target",
         [](Show& s) {
             // The engine is running, so without the suspension this button would show a pulsing
             // REC.
             s.helo("H", running, true);
             return s.button(&s.cue("helo", {action::Helo{.device = "H", .cmd = "record"}}));
         },
         "", Tint::inkContext},
        {"HELO stop while idle",
         [](Show& s) {
             s.helo("H", idle);
             return s.button(&s.cue("helo", {action::Helo{.device = "H", .cmd = "stop recording"}}));
         },
         "STOP", Tint::ok, true},
        {"no box",
         [](Show& s) { return s.button(&s.cue("relay", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "on"}})); },
         "NO BOX", Tint::alarm},
        {"relay on, energised, normally open",
         [](Show& s) {
             // The word names the contact, not the coil: an energised relay with a normally open
             // contact is CLOSED.
             s.box("B", std::nullopt, std::vector<bool>{true});
             return s.button(&s.cue("relay", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "on"}}));
         },
         "CLOSED", Tint::ok, true},
        {"relay on, energised, normally closed",
         [](Show& s) {
             // The same coil state on a normally closed contact reads OPEN. The lamp is still lit,
             // because the coil is as the step asked.
             s.box("B", std::nullopt, std::vector<bool>{true}, true);
             return s.button(&s.cue("relay", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "on"}}));
         },
         "OPEN", Tint::ok, true},
        // The relay is read as the step asked: off is as asked while it rests.
        {"relay off, at rest",
         [](Show& s) {
             s.box("B", std::nullopt, std::vector<bool>{false});
             return s.button(&s.cue("relay", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "off"}}));
         },
         "OPEN", Tint::ok, true},
        {"relay off, energised",
         [](Show& s) {
             // The contact is closed, but the step asked for off. The word stays empty, as CLOSED
             // would look like the asked state.
             s.box("B", std::nullopt, std::vector<bool>{true});
             return s.button(&s.cue("relay", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "off"}}));
         },
         "", Tint::inkContext},
        // A pulse or a toggle leaves the relay energised or at rest: the
        // lamp is lit while it is energised.
        {"relay toggle, energised",
         [](Show& s) {
             s.box("B", std::nullopt, std::vector<bool>{true});
             return s.button(&s.cue("relay", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "toggle"}}));
         },
         "CLOSED", Tint::ok, true},
        {"relay toggle, at rest",
         [](Show& s) {
             s.box("B", std::nullopt, std::vector<bool>{false});
             return s.button(&s.cue("relay", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "toggle"}}));
         },
         "", Tint::inkContext},
        {"relay pulse, energised, normally closed",
         [](Show& s) {
             s.box("B", std::nullopt, std::vector<bool>{true}, true);
             return s.button(
                 &s.cue("relay", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "pulse", .ms = 500}}));
         },
         "OPEN", Tint::ok, true},
        {"relay pulse on a box not answering",
         [](Show& s) {
             // The client still says it is connected, so the missing relay list is enough to count
             // the box as offline.
             s.box("B", std::nullopt, std::nullopt);
             return s.button(&s.cue("relay", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "pulse"}}));
         },
         "B OFFLINE", Tint::alarm},
        {"relay outside the box's list",
         [](Show& s) {
             // Relay 3 would be relays[2] in a list of one. It is reported as offline and not read
             // past the end.
             s.box("B", std::nullopt, std::vector<bool>{true});
             return s.button(&s.cue("relay", {action::GpioRelay{.device = "B", .relay = 3, .cmd = "on"}}));
         },
         "B OFFLINE", Tint::alarm},
        {"box defined without a client",
         [](Show& s) {
             // box() makes both the definition and the client, and clearing the clients leaves the
             // definition. That gives the box's name with OFFLINE, where an undefined box gives NO
             // BOX.
             s.box("B", std::nullopt, std::vector<bool>{true});
             s.app.gpioBoxes.clear();
             return s.button(&s.cue("relay", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "on"}}));
         },
         "B OFFLINE", Tint::alarm},
        {"GPIO input on the only box",
         [](Show& s) {
             // The cue has no actions, so its trigger supplies the target. Input 2 is inputs[1],
             // which is closed, and with a single box in the show the trigger need not name it.
             s.box("B", std::vector<bool>{false, true}, std::nullopt);
             return s.button(&s.cue("in", {}, trigger::GpioInput{.input = 2}));
         },
         "CLOSED", Tint::ok, true},
        {"GPIO input asked open",
         [](Show& s) {
             // Input 1 is inputs[0], an open contact. As the trigger asks for open, the lamp is
             // lit.
             s.box("B", std::vector<bool>{false, true}, std::nullopt);
             return s.button(&s.cue("in", {}, trigger::GpioInput{.input = 1, .closed = false}));
         },
         "OPEN", Tint::ok, true},
        {"GPIO input without a box name on a show with two boxes",
         [](Show& s) {
             // Both boxes have input 1 closed, and still no lamp lights: with two boxes an unnamed
             // input could mean either, so it adds no target.
             s.box("A", std::vector<bool>{true}, std::nullopt);
             s.box("B", std::vector<bool>{true}, std::nullopt);
             return s.button(&s.cue("in", {}, trigger::GpioInput{.input = 1}));
         },
         "", Tint::inkContext},
        {"two of three as asked",
         [](Show& s) {
             // Outputs 1 and 2 are as asked, and output 3 is absent from the routing. It still
             // counts in the total, giving 2/3, and a partial match does not set active.
             s.hub("Main Videohub", State::connected, {{0, 0}, {1, 1}});
             return s.button(&s.cue("routes", {route(1, 1), route(2, 2), route(3, 3)}));
         },
         "LIVE 2/3", Tint::warn},
        {"switched-off cue without a lamp word",
         [](Show& s) {
             // A log step has nothing to read back, which leaves the word free for CUE OFF.
             auto& c = s.cue("off", {action::LogMessage{"x"}});
             c.enabled = false;
             return s.button(&c);
         },
         "CUE OFF", Tint::warn},
        {"switched-off cue keeps its lamp word",
         [](Show& s) {
             // The device's trouble outranks the switched-off mark, so the operator still sees
             // that the hub is offline.
             s.hub("Main Videohub", State::connecting, {});
             auto& c = s.cue("off", {route(1, 1)});
             c.enabled = false;
             return s.button(&c);
         },
         "VIDEOHUB OFFLINE", Tint::alarm},
        {"second cue deleted",
         [](Show& s) {
             // No hub is set up either, yet the missing second cue is what the face reports.
             auto b = s.button(&s.cue("route", {route(1, 1)}));
             b.secondCue = Uuid::random();
             return b;
         },
         "NO 2ND CUE", Tint::alarm},
        {"two states without read-back",
         [](Show& s) {
             // A log step cannot tell whether the first state is in force, so the button cannot
             // alternate. It stays live and keeps the first cue's title.
             const auto first = s.cue("first", {action::LogMessage{"x"}});
             return s.button(&first, &s.cue("second", {}));
         },
         "NO READBACK", Tint::warn, false, false, true, "first"},
        {"two states, first in force: the second names the face",
         [](Show& s) {
             // Output 1 is fed from input 2, so the first cue is in force. The title names what
             // the next press will fire, here the way back.
             s.hub("Main Videohub", State::connected, {{0, 1}});
             const auto first = s.cue("route on", {route(1, 2)});
             return s.button(&first, &s.cue("route back", {route(1, 1)}));
         },
         "LIVE", Tint::ok, true, false, true, "route back"},
    };
    for (const auto& c : cases) {
        // Each case gets its own show, so no hub, box or cue of one case can be read by the next.
        Show s;
        const auto button = c.setUp(s);
        const auto face = s.app.recallFace(button);
        EXPECT_EQ(face.word, c.word) << c.what;
        EXPECT_EQ(face.tint, c.tint) << c.what;
        EXPECT_EQ(face.active, c.active) << c.what;
        EXPECT_EQ(face.pulse, c.pulse) << c.what;
        EXPECT_EQ(face.live, c.live) << c.what;
        if (!c.title.empty()) EXPECT_EQ(face.title, c.title) << c.what;
    }
}

// The next press of a two-state button follows the read-back, nothing else.
TEST(RecallFaces, TheNextCueFollowsTheRouteReadBack) {
    Show s;
    // Output 1 is fed from input 1, so "route on", which asks for input 2, is not yet in force and
    // comes next.
    auto hub = s.hub("Main Videohub", State::connected, {{0, 0}});
    const auto on = s.cue("route on", {route(1, 2)});
    const auto back = s.cue("route back", {route(1, 1)});
    const auto b = s.button(&on, &back);
    EXPECT_EQ(s.app.recallNextCue(b)->name, "route on");
    EXPECT_EQ(s.app.recallNextCue(b)->name, "route on");  // nothing remembered
    hub->set(State::connected, {{0, 1}});
    EXPECT_EQ(s.app.recallNextCue(b)->name, "route back");
    // The routing still matches the first cue, but a hub that is not connected does not count as
    // read, so the choice falls back to the first.
    hub->set(State::connecting, {{0, 1}});
    EXPECT_EQ(s.app.recallNextCue(b)->name, "route on");

    // A second cue that is gone: the first, always.
    auto gone = b;
    gone.secondCue = Uuid::random();
    // This routing would pick the second cue if it existed, so the result shows that the missing
    // cue decides.
    hub->set(State::connected, {{0, 1}});
    EXPECT_EQ(s.app.recallNextCue(gone)->name, "route on");
    // A button without a cue gives an empty result, so a caller has to test it before reading the
    // name.
    EXPECT_FALSE(s.app.recallNextCue(s.button(nullptr)));
}

// A two-state relay button switches: on while the relay rests, off while it
// is energised.
TEST(RecallFaces, AnOnOffRelayButtonSwitches) {
    Show s;
    auto box = s.box("B", std::nullopt, std::vector<bool>{false});
    const auto on = s.cue("relay on", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "on"}});
    const auto off = s.cue("relay off", {action::GpioRelay{.device = "B", .relay = 1, .cmd = "off"}});
    const auto b = s.button(&on, &off);
    EXPECT_EQ(s.app.recallNextCue(b)->name, "relay on");
    // The app holds this same client, and its snapshot() hands out the field as it stands, so the
    // next call sees the change at once.
    box->snap.relays = std::vector<bool>{true};
    EXPECT_EQ(s.app.recallNextCue(b)->name, "relay off");
    // The face and the press must agree: the title names the cue that recallNextCue just picked.
    EXPECT_EQ(s.app.recallFace(b).title, "relay off");
}

}  // namespace recall_faces_test
