// Writes the show of the program-level DMX run into a home of its own, as the
// program finds it at launch: N sACN universes, each an alias "u<n>" with one
// cue on its channel 1 that sends /f/<n> to 127.0.0.1:<port> on entering
// 200-255; the show ENABLED at start, no debounce, sACN and OSC heard on the
// interface given, OSC sent out of lo.
//
// Usage: bench_dmxprogram_show <home> <universes> <osc port> <interface>
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "platform/UserDefaults.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <home> <universes> <osc port> <interface>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path home = argv[1];
    const int universes = std::atoi(argv[2]);
    const int port = std::atoi(argv[3]);
    for (auto sub : {"config", "state", "data", "cache", "runtime"}) std::filesystem::create_directories(home / sub);

    ParlaneDocument show;
    show.settings.startEnabled = true;
    show.settings.debounceMs = 0;
    OSCDestination floor;
    floor.name = "Floor";
    floor.host = "127.0.0.1";
    floor.port = static_cast<std::uint16_t>(port);
    show.settings.oscDestinations = {floor};
    for (int u = 1; u <= universes; ++u) {
        const std::string name = "u" + std::to_string(u);
        DMXAlias alias;
        alias.name = name;
        alias.net = "sacn";
        alias.universe = u;
        show.settings.dmxAliases.push_back(alias);
        CueEntry cue;
        cue.name = "fade " + std::to_string(u);
        cue.trigger = trigger::DmxLevel{.slot = name, .channel = 1, .lo = 200, .hi = 255};
        cue.actions = {action::OscSend{.dest = "Floor", .address = "/f/" + std::to_string(u), .args = {}}};
        show.entries.push_back(cue);
    }
    platform::UserDefaults store(home / "config" / "Parlane" / "defaults.json");
    if (auto failed = DocStore::save(show, home / "Show.parlane")) {
        std::fprintf(stderr, "cannot save the show\n");
        return 1;
    }
    DocStore::setLastURL(home / "Show.parlane", store);
    MachineConfig machine;
    IfaceRule rule;
    rule.name = argv[4];
    // The fires leave by lo, which hears nothing.
    IfaceRule loopback;
    loopback.name = "lo";
    loopback.osc = loopback.artnet = loopback.sacn = false;
    machine.ifaceRules = {rule, loopback};
    MachineConfig::setStore(&store);
    const bool saved = machine.save();
    MachineConfig::setStore(nullptr);
    return saved ? 0 : 1;
}
