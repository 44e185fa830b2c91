#pragma once
// olad, the Open Lighting Architecture daemon, as a real Art-Net and sACN
// peer for the DMX tests. It runs inside a network namespace the test made
// (its network plugins never use lo, so the namespace needs a veth end), as
// the unprivileged system user "olad" (olad refuses to run as root), with a
// config folder of its own in which every plugin but the ones asked for is
// switched off. Its RPC (9010) and HTTP (9090) ports are the namespace's own.
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class OlaPeer {
public:
    struct Options {
        // Plugin config names: "e131", "artnet", ...
        std::vector<std::string> plugins;
        // The interface (name or address) the network plugins use.
        std::string iface;
        // More lines per plugin config: plugin -> key -> value.
        std::map<std::string, std::map<std::string, std::string>> settings;
    };

    OlaPeer(NetnsThread& ns, Options options);
    ~OlaPeer();
    OlaPeer(const OlaPeer&) = delete;
    OlaPeer& operator=(const OlaPeer&) = delete;

    // Starts olad and waits until it answers and has a device for every
    // plugin asked for. False with the reason in error().
    bool start(std::chrono::milliseconds within = std::chrono::seconds(15));
    void stop();

    // The number olad gave the device whose name begins with `prefix`
    // ("E1.31", "ArtNet").
    std::optional<int> device(const std::string& prefix);
    // Patches an output port (olad sends what the universe holds) or an
    // input port (olad takes the network's levels into the universe).
    bool patch(int device, int port, bool input, int universe);
    // ola_set_dmx: the universe's levels from slot 1 on.
    bool setDmx(int universe, const std::vector<int>& levels);
    // The universe's levels as olad holds them (its HTTP server's get_dmx).
    std::optional<std::vector<int>> dmx(int universe);

    const std::string& error() const { return error_; }
    // What olad wrote on its output, for a failing test's message.
    std::string log() const;
    const std::filesystem::path& configDir() const { return dir_.path(); }

private:
    std::optional<std::string> httpGet(const std::string& path);

    NetnsThread& ns_;
    Options options_;
    testsupport::TempDir dir_;
    NetnsProcess olad_;
    std::string error_;
};
