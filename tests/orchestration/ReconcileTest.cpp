// The reconcile of each device kind on fake clients: what is made, kept,
// replaced or let go when the show's definitions change.
#include "OrchestrationApp.h"

#include "devices/show/HeloPasswords.h"
#include "devices/show/MemoryHeloPasswords.h"
#include "orchestration/EosAddressKey.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

using namespace orch;

namespace {

template <class Map>
const void* reconcileClientOf(const Map& map, const std::string& name) {
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

struct ReplaceCase {
    std::string label;
    std::function<void(Settings&)> define;
    std::function<void(Settings&)> edit;
    std::function<const void*(const OrchestrationApp&)> client;  // the client named "D"
    bool replaced;
};

GPIOBoxDef reconcileBox(std::string name, std::string host) {
    GPIOBoxDef b;
    b.name = std::move(name);
    b.host = std::move(host);
    return b;
}

}  // namespace

// Editing what a client was made from replaces it, in the same reconcile;
// editing anything else keeps it and its connection.
TEST(Reconcile, EditsReplaceOrKeepEachKindsClient) {
    const auto deck = [](const OrchestrationApp& a) { return reconcileClientOf(a.hyperdecks, "D"); };
    const auto ptz = [](const OrchestrationApp& a) { return reconcileClientOf(a.ptzCameras, "D"); };
    const auto helo = [](const OrchestrationApp& a) { return reconcileClientOf(a.helos, "D"); };
    const auto eos = [](const OrchestrationApp& a) { return reconcileClientOf(a.eosConsoles, "D"); };
    const auto gpio = [](const OrchestrationApp& a) { return reconcileClientOf(a.gpioBoxes, "D"); };
    const auto galaxy = [](const OrchestrationApp& a) { return reconcileClientOf(a.galaxies, "D"); };
    const auto camera = [](const OrchestrationApp& a) { return reconcileClientOf(a.cameras, "D"); };
    const auto hub = [](const OrchestrationApp& a) { return reconcileClientOf(a.videohubs, "D"); };
    const auto box = [](Settings& s) { s.gpioBoxes = std::vector{reconcileBox("D", "127.0.0.2")}; };
    const auto galaxyDef = [](Settings& s) { s.galaxies = std::vector{def<GalaxyDevice>("D", "127.0.0.2")}; };

    const std::vector<ReplaceCase> cases = {
        {"hyperdeck host", [](Settings& s) { s.hyperdecks = std::vector{def<HyperDeckDef>("D", "127.0.0.2")}; },
         [](Settings& s) { s.hyperdecks->front().host = "127.0.0.3"; }, deck, true},
        {"hyperdeck host case", [](Settings& s) { s.hyperdecks = std::vector{def<HyperDeckDef>("D", "deck")}; },
         [](Settings& s) { s.hyperdecks->front().host = "DECK"; }, deck, true},
        {"hyperdeck mac", [](Settings& s) { s.hyperdecks = std::vector{def<HyperDeckDef>("D", "127.0.0.2")}; },
         [](Settings& s) { s.hyperdecks->front().mac = "00:11:22:33:44:55"; }, deck, false},
        {"ptz host", [](Settings& s) { s.ptzCameras = std::vector{def<PTZDef>("D", "127.0.0.2")}; },
         [](Settings& s) { s.ptzCameras->front().host = "127.0.0.2:5678"; }, ptz, true},
        {"ptz speeds and follow", [](Settings& s) { s.ptzCameras = std::vector{def<PTZDef>("D", "127.0.0.2")}; },
         [](Settings& s) {
             s.ptzCameras->front().panSpeed = 3;
             s.ptzCameras->front().tiltSpeed = 4;
             s.ptzCameras->front().followMAC = false;
         },
         ptz, false},
        {"helo host", [](Settings& s) { s.helos = std::vector{def<HeloDef>("D", "127.0.0.2")}; },
         [](Settings& s) { s.helos->front().host = "127.0.0.3"; }, helo, true},
        {"eos host", [](Settings& s) { s.eosConsoles = std::vector{def<EosDef>("D", "127.0.0.2")}; },
         [](Settings& s) { s.eosConsoles->front().host = "127.0.0.2:3037"; }, eos, true},
        {"camera host", [](Settings& s) { s.cameras = std::vector{def<CameraDef>("D", "127.0.0.2")}; },
         [](Settings& s) { s.cameras->front().host = " 127.0.0.2"; }, camera, true},
        {"galaxy host", galaxyDef, [](Settings& s) { s.galaxies->front().host = "127.0.0.3"; }, galaxy, true},
        {"galaxy port", galaxyDef, [](Settings& s) { s.galaxies->front().port = 25004; }, galaxy, true},
        {"galaxy mac", galaxyDef, [](Settings& s) { s.galaxies->front().mac = "00:11:22:33:44:55"; }, galaxy, false},
        {"gpio host", box, [](Settings& s) { s.gpioBoxes->front().host = "127.0.0.3"; }, gpio, true},
        {"gpio unit", box, [](Settings& s) { s.gpioBoxes->front().unit = 2; }, gpio, true},
        {"gpio unit as it was", box, [](Settings& s) { s.gpioBoxes->front().unit = 1; }, gpio, false},
        {"gpio inputs", box, [](Settings& s) { s.gpioBoxes->front().inputs = 4; }, gpio, true},
        {"gpio relays", box, [](Settings& s) { s.gpioBoxes->front().relays = 2; }, gpio, true},
        {"gpio profile", box, [](Settings& s) { s.gpioBoxes->front().profile = "standard"; }, gpio, true},
        {"gpio poll", box, [](Settings& s) { s.gpioBoxes->front().pollMs = 40; }, gpio, true},
        {"gpio debounce", box,
         [](Settings& s) {
             GPIOChannel c;
             c.debounceMs = 75;
             s.gpioBoxes->front().inputChannels = std::vector{c};
         },
         gpio, false},
        {"videohub host", [](Settings& s) { s.videohubs = std::vector{def<VideohubDef>("D", "127.0.0.2")}; },
         [](Settings& s) { s.videohubs->front().host = "127.0.0.3"; }, hub, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Rig rig;
        auto& app = *rig.app;
        c.define(app.doc.settings);
        app.reconcileAll();
        const void* before = c.client(app);
        ASSERT_NE(before, nullptr);
        const auto made = app.askedStarting("make").size();
        c.edit(app.doc.settings);
        app.reconcileAll();
        const void* after = c.client(app);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(before != after, c.replaced);
        EXPECT_EQ(app.askedStarting("make").size(), made + (c.replaced ? 1 : 0));
    }
}

// Suspending, renaming and removing: the map holds one client per admitted
// name and nothing else, and a name that comes back gets a new client.
TEST(Reconcile, SuspendRenameAndRemove) {
    Rig rig;
    auto& app = *rig.app;
    auto& s = app.doc.settings;
    s.hyperdecks = std::vector{def<HyperDeckDef>("A", "127.0.0.2"), def<HyperDeckDef>("B", "127.0.0.3")};
    s.helos = std::vector{def<HeloDef>("H", "127.0.0.4")};
    app.reconcileAll();
    ASSERT_EQ(app.hyperdecks.size(), 2u);
    const auto* firstA = app.hyperdecks.at("A").get();

    (*s.hyperdecks)[0].suspended = true;
    (*s.hyperdecks)[1].name = "B2";
    s.helos = std::nullopt;
    app.reconcileAll();
    EXPECT_EQ(app.hyperdecks.size(), 1u);
    EXPECT_TRUE(app.hyperdecks.contains("B2"));
    EXPECT_TRUE(app.helos.empty());

    (*s.hyperdecks)[0].suspended = std::nullopt;
    app.reconcileAll();
    ASSERT_TRUE(app.hyperdecks.contains("A"));
    EXPECT_NE(app.hyperdecks.at("A").get(), firstA);
    EXPECT_EQ(app.askedStarting("make hyperdeck"),
              (std::vector<std::string>{"make hyperdeck A 127.0.0.2", "make hyperdeck B 127.0.0.3",
                                        "make hyperdeck B2 127.0.0.3", "make hyperdeck A 127.0.0.2"}));
}

// A hub is made once per name and given its host on every reconcile; one
// that goes is disconnected. The older shows' single hub runs as
// "videohub" only while the list is empty.
TEST(Reconcile, VideohubsAreConfiguredInPlace) {
    Rig rig;
    auto& app = *rig.app;
    auto& s = app.doc.settings;
    s.videohubs = std::vector<VideohubDef>{};
    s.videohubEnabled = true;
    s.videohubHost = "127.0.0.9";
    app.reconcileVideohubs();
    EXPECT_EQ(app.asked, (std::vector<std::string>{"make videohub videohub", "configure videohub 127.0.0.9 on"}));
    EXPECT_EQ(app.primaryHub().get(), app.videohubs.at("videohub").get());

    app.asked.clear();
    s.videohubs = std::vector{def<VideohubDef>("Main", "127.0.0.5"), def<VideohubDef>("Side", "127.0.0.6")};
    app.reconcileVideohubs();
    app.reconcileVideohubs();
    EXPECT_EQ(app.asked,
              (std::vector<std::string>{"configure videohub  off", "make videohub Main", "configure Main 127.0.0.5 on",
                                        "make videohub Side", "configure Side 127.0.0.6 on",
                                        "configure Main 127.0.0.5 on", "configure Side 127.0.0.6 on"}));
    EXPECT_EQ(app.primaryHub().get(), app.videohubs.at("Main").get());

    // The first hub suspended: no hub stands in for it.
    (*s.videohubs)[0].suspended = true;
    app.reconcileVideohubs();
    EXPECT_EQ(app.videohubs.size(), 1u);
    EXPECT_EQ(app.primaryHub(), nullptr);

    // Nothing defined at all: any live hub, and none once the map is empty.
    s.videohubs = std::nullopt;
    s.videohubEnabled = false;
    EXPECT_EQ(app.primaryHub().get(), app.videohubs.at("Side").get());
    app.reconcileVideohubs();
    EXPECT_TRUE(app.videohubs.empty());
    EXPECT_EQ(app.primaryHub(), nullptr);
}

// Two definitions of one name make one client from the first, and only the
// first steers it: steering it from each in turn would move a hub back and
// forth (dropping its routes) on every reconcile.
TEST(Reconcile, ANameDefinedTwiceFollowsItsFirstDefinition) {
    Rig rig;
    auto& app = *rig.app;
    auto& s = app.doc.settings;
    s.videohubs = std::vector{def<VideohubDef>("Hub", "127.0.0.5"), def<VideohubDef>("Hub", "127.0.0.6")};
    auto first = reconcileBox("Box", "127.0.0.7");
    auto second = reconcileBox("Box", "127.0.0.8");
    GPIOChannel slow;
    slow.debounceMs = 90;
    second.inputChannels = std::vector{slow};
    second.inputs = 1;
    first.inputs = 1;
    s.gpioBoxes = std::vector{first, second};
    app.reconcileVideohubs();
    app.reconcileGPIO();
    app.reconcileVideohubs();
    app.reconcileGPIO();
    EXPECT_EQ(app.asked,
              (std::vector<std::string>{"make videohub Hub", "configure Hub 127.0.0.5 on", "make gpio Box 127.0.0.7",
                                        "configure Hub 127.0.0.5 on", "debounce Box 20"}));
    EXPECT_EQ(app.gpioBoxes.at("Box")->host, "127.0.0.7");
}

// A new box's client gets the definition's effective values; a poll
// interval off by less than half a millisecond keeps it.
TEST(Reconcile, GPIOBoxesAreMadeFromTheirEffectiveValues) {
    Rig rig;
    auto& app = *rig.app;
    auto box = reconcileBox("Box", "127.0.0.7");
    box.unit = 300;
    box.inputs = 3;
    box.relays = 0;
    box.profile = "standard";
    box.pollMs = 5;
    GPIOChannel c;
    c.debounceMs = 40;
    box.inputChannels = std::vector{c};
    app.doc.settings.gpioBoxes = std::vector{box};
    app.reconcileGPIO();
    const auto& o = app.gpioOptions.at("Box");
    EXPECT_EQ(int(o.unit), 255);
    EXPECT_EQ(o.inputs, 3);
    EXPECT_EQ(o.relays, 1);
    EXPECT_EQ(o.profile, ModbusClient::Profile::standard);
    EXPECT_EQ(o.pollMs, 10);
    EXPECT_EQ(o.debounceMs, (std::vector<double>{40, 20, 20}));
    EXPECT_EQ(app.viewCalls, std::vector<std::string>{"gpio views"});

    const auto* made = app.gpioBoxes.at("Box").get();
    for (const auto& [pollMs, replaced] :
         std::vector<std::pair<double, bool>>{{10.4, false}, {9.6, false}, {10.5, true}}) {
        SCOPED_TRACE(pollMs);
        app.gpioBoxesMade.at("Box").pollMs = pollMs;
        app.reconcileGPIO();
        EXPECT_EQ(app.gpioBoxes.at("Box").get() != made, replaced);
        made = app.gpioBoxes.at("Box").get();
    }
}

// The offs a box's client left on as it went wait, by host and unit, for
// the next client made for that box, whatever it is called; a bounded
// number of boxes, the oldest let go first.
TEST(Reconcile, OffsLeftOnWaitForTheBoxsNextClient) {
    Rig rig;
    auto& app = *rig.app;
    const std::size_t boxes = DeviceOrchestration::gpioOwedBoxesKept + 1;
    const auto host = [](std::size_t i) { return "127.0.4." + std::to_string(i + 1) + ":502"; };
    std::vector<GPIOBoxDef> defs;
    for (std::size_t i = 0; i < boxes; ++i) defs.push_back(reconcileBox("B" + std::to_string(i), host(i)));
    app.doc.settings.gpioBoxes = defs;
    app.reconcileGPIO();
    std::vector<std::function<void(const std::set<int>&)>> leftOn;
    for (const auto& d : defs) leftOn.push_back(app.gpioCallbacks.at(d.name).onLeftOn);
    app.doc.settings.gpioBoxes->clear();
    app.reconcileGPIO();
    for (const auto& said : leftOn) said({4});
    leftOn.front()({6});
    rig.settle();
    const auto kept = [&](const std::string& h, std::int64_t unit) -> std::optional<std::set<int>> {
        for (const auto& o : app.gpioOwedOffs)
            if (o.host == h && o.unit == unit) return o.relays;
        return std::nullopt;
    };
    ASSERT_EQ(app.gpioOwedOffs.size(), DeviceOrchestration::gpioOwedBoxesKept);
    // The first box's second off came once the table was full: kept anew,
    // in place of the oldest.
    EXPECT_EQ(kept(host(0), 1), (std::set<int>{6}));
    EXPECT_FALSE(kept(host(1), 1));
    EXPECT_EQ(kept(host(boxes - 1), 1), (std::set<int>{4}));

    // Another unit at that address is another box; the same box under
    // another name takes its offs.
    auto other = reconcileBox("Elsewhere", host(boxes - 1));
    other.unit = 2;
    app.doc.settings.gpioBoxes = std::vector{other};
    app.reconcileGPIO();
    EXPECT_TRUE(kept(host(boxes - 1), 1));
    app.doc.settings.gpioBoxes = std::vector{reconcileBox("Renamed", host(boxes - 1))};
    app.reconcileGPIO();
    EXPECT_FALSE(kept(host(boxes - 1), 1));
    EXPECT_EQ(app.gpioOwedOffs.size(), DeviceOrchestration::gpioOwedBoxesKept - 1);
}

// The Eos address key: one console per address, whatever the text.
TEST(Reconcile, EosAddressKeys) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"127.0.0.5", "127.0.0.5:3037"},
        {"127.0.0.5:3037", "127.0.0.5:3037"},
        {"127.0.0.5:03037", "127.0.0.5:3037"},
        {"127.0.0.5:3032", "127.0.0.5:3032"},
        {"Console.Local", "console.local:3037"},
        // What is no port is part of the host, which the client dials at 3037.
        {"127.0.0.5:", "127.0.0.5::3037"},
        {"127.0.0.5:000", "127.0.0.5:0"},
        {"127.0.0.5:99999999999999999999999", "127.0.0.5:99999999999999999999999:3037"},
        {"127.0.0.5:30x", "127.0.0.5:30x:3037"},
        // An IPv6 address, bare or in brackets, is one console.
        {"::1", "::1:3037"},
        {"[::1]:3037", "::1:3037"},
        {"[::1]", "::1:3037"},
        {"fe80::1%eth0", "fe80::1%eth0:3037"},
        {":::::", "::::::3037"},
        {"a:b:c", "a:b:c:3037"},
        {":", "::3037"},
    };
    for (const auto& [host, key] : cases) EXPECT_EQ(EosAddressKey::of(host), key) << host;
}

// Consoles sharing an address: the later is refused, said once per run
// even when it is removed and added again; a different port is another
// console; an empty host gets nothing and no word.
TEST(Reconcile, EosConsolesConnectOncePerAddress) {
    Rig rig;
    auto& app = *rig.app;
    auto& s = app.doc.settings;
    s.eosConsoles = std::vector{def<EosDef>("A", "127.0.0.5"),      def<EosDef>("B", "127.0.0.5:03037"),
                                def<EosDef>("C", "127.0.0.5:3032"), def<EosDef>("Empty", ""),
                                def<EosDef>("D", "LOCALHOST"),      def<EosDef>("E", "localhost:3037")};
    const std::vector<Row> said = {
        {"B", "FAULT",
         "Eos console 'B' has the same address as 'A' \u2014 Parlane connects once, or every cue would fire twice"},
        {"E", "FAULT",
         "Eos console 'E' has the same address as 'D' \u2014 Parlane connects once, or every cue would fire twice"}};
    app.reconcileEos();
    EXPECT_EQ(app.askedStarting("make eos"),
              (std::vector<std::string>{"make eos A 127.0.0.5", "make eos C 127.0.0.5:3032", "make eos D LOCALHOST"}));
    EXPECT_EQ(app.rows, said);

    // B removed and added again, A suspended: B now holds the address.
    const auto b = (*s.eosConsoles)[1];
    s.eosConsoles->erase(s.eosConsoles->begin() + 1);
    app.reconcileEos();
    s.eosConsoles->insert(s.eosConsoles->begin() + 1, b);
    app.reconcileEos();
    EXPECT_EQ(app.rows, said);
    (*s.eosConsoles)[0].suspended = true;
    app.reconcileEos();
    EXPECT_TRUE(app.eosConsoles.contains("B"));
    EXPECT_FALSE(app.eosConsoles.contains("A"));
    EXPECT_EQ(app.rows, said);
}

// Cameras: a blank host makes none; every camera hears the setting groups
// its enabled, valid links drive, none too; one let go is forgotten as
// seen connected.
TEST(Reconcile, CamerasDeclareTheirEndpoints) {
    Rig rig;
    auto& app = *rig.app;
    auto& s = app.doc.settings;
    s.cameras = std::vector{def<CameraDef>("Cam", "127.0.0.4"), def<CameraDef>("Bare", "127.0.0.5"),
                            def<CameraDef>("Blank", " \t ")};
    const auto link = [](std::string camera, std::string param, std::int64_t channel = 1) {
        CameraLink l;
        l.camera = std::move(camera);
        l.param = std::move(param);
        l.slot = "Desk";
        l.channel = channel;
        return l;
    };
    auto off = link("Cam", "wb");
    off.enabled = false;
    s.cameraLinks = std::vector{link("Cam", "gain"),     link("Cam", "gain"),    off,
                                link("Cam", "nonsense"), link("Cam", "wb", 900), link("Bare2", "gain")};
    app.reconcileCameras();
    const auto gain = CameraLink(link("Cam", "gain")).parameter()->endpoint;
    EXPECT_EQ(app.askedStarting("declare"), (std::vector<std::string>{"declare Bare ", "declare Cam " + gain}));
    EXPECT_FALSE(app.cameras.contains("Blank"));

    app.camerasSeenConnected = {"Cam", "Bare"};
    (*s.cameras)[0].host = "127.0.0.6";
    app.reconcileCameras();
    EXPECT_EQ(app.camerasSeenConnected, std::set<std::string>{"Bare"});
}

// A HELO's password is read from the store at each sign-in: one saved
// after the client was made is used without a new client.
TEST(Reconcile, HeloPasswordIsReadAtEachSignIn) {
    Rig rig;
    auto& app = *rig.app;
    const auto store = std::make_shared<MemoryHeloPasswords>();
    const auto before = HeloPasswords::setStore(store);
    app.doc.settings.helos = std::vector{def<HeloDef>("Rec", "127.0.0.4")};
    app.reconcileHELO();
    EXPECT_EQ(app.askedStarting("make helo"),
              std::vector<std::string>{"make helo Rec 127.0.0.4 poll 2 timeout 5 retry 3"});
    const auto password = app.heloPasswords.at("Rec");
    EXPECT_EQ(password(), std::nullopt);
    store->set(std::string("s3cret"), "Rec");
    EXPECT_EQ(password(), std::optional<std::string>("s3cret"));
    HeloPasswords::setStore(before);
}

// Virtual networks switched off: only the clients the gate would cut off go,
// and the apply that follows makes them again.
TEST(Reconcile, VirtualDropLetsGoOnlyVirtuallyRoutedClients) {
    Rig rig;
    auto& app = *rig.app;
    auto& s = app.doc.settings;
    s.videohubs = std::vector{def<VideohubDef>("Far", "127.0.0.20"), def<VideohubDef>("Near", "127.0.0.2")};
    s.hyperdecks = std::vector{def<HyperDeckDef>("Deck", "127.0.0.21:9993")};
    s.galaxies = std::vector{def<GalaxyDevice>("Gal", "127.0.0.3")};
    s.ptzCameras = std::vector{def<PTZDef>("P", "127.0.0.22")};
    s.helos = std::vector{def<HeloDef>("H", "127.0.0.23")};
    s.eosConsoles = std::vector{def<EosDef>("E", "127.0.0.24")};
    s.gpioBoxes = std::vector{reconcileBox("G", "127.0.0.25")};
    s.cameras = std::vector{def<CameraDef>("C", "127.0.0.26")};
    app.reconcileAll();
    app.camerasSeenConnected = {"C"};
    app.virtualHosts = {"127.0.0.20", "127.0.0.21:9993", "127.0.0.22", "127.0.0.23",
                        "127.0.0.24", "127.0.0.25",      "127.0.0.26"};
    app.asked.clear();
    app.rows.clear();
    app.dropVirtuallyRoutedClients();
    EXPECT_EQ(app.asked, std::vector<std::string>{"configure Far  off"});
    EXPECT_EQ(app.videohubs.size(), 1u);
    EXPECT_TRUE(app.videohubs.contains("Near"));
    EXPECT_EQ(app.galaxies.size(), 1u);
    EXPECT_TRUE(app.hyperdecks.empty() && app.ptzCameras.empty() && app.helos.empty() && app.eosConsoles.empty() &&
                app.gpioBoxes.empty() && app.cameras.empty());
    EXPECT_TRUE(app.camerasSeenConnected.empty());
    EXPECT_TRUE(app.rows.empty());

    app.reconcileAll();
    EXPECT_EQ(app.askedStarting("make").size(), 7u);
}

// A reconcile of definitions that did not change makes nothing and lets
// nothing go.
TEST(Reconcile, UnchangedDefinitionsMakeNothing) {
    Rig rig;
    auto& app = *rig.app;
    auto& s = app.doc.settings;
    s.videohubs = std::vector<VideohubDef>{};
    s.hyperdecks = std::vector<HyperDeckDef>{};
    s.gpioBoxes = std::vector<GPIOBoxDef>{};
    s.cameras = std::vector<CameraDef>{};
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        s.videohubs->push_back(def<VideohubDef>("V" + n, "127.0.1." + n));
        s.hyperdecks->push_back(def<HyperDeckDef>("H" + n, "127.0.2." + n));
        s.gpioBoxes->push_back(reconcileBox("G" + n, "127.0.3." + n));
        s.cameras->push_back(def<CameraDef>("C" + n, "127.0.4." + n));
    }
    app.reconcileAll();
    std::vector<const void*> clients;
    const auto collect = [&] {
        std::vector<const void*> out;
        for (const auto& [n, c] : app.videohubs) out.push_back(c.get());
        for (const auto& [n, c] : app.hyperdecks) out.push_back(c.get());
        for (const auto& [n, c] : app.gpioBoxes) out.push_back(c.get());
        for (const auto& [n, c] : app.cameras) out.push_back(c.get());
        return out;
    };
    clients = collect();
    app.asked.clear();
    app.reconcileAll();
    EXPECT_TRUE(app.askedStarting("make").empty());
    EXPECT_EQ(collect(), clients);
    EXPECT_EQ(clients.size(), 40u);
}
