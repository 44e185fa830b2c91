/*
 * Runs olad in a test's network namespace and drives it from there. start writes a config file for
 * each known plugin, launches the daemon as its own user and polls until the wanted devices and
 * the web server answer. After that, patching and setting levels go through the ola command-line
 * tools, while levels are read back as JSON over HTTP. All these requests run on the namespace's
 * thread, because olad's loopback port can be reached only from inside that namespace.
 */
#include "support/OlaPeer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Every plugin olad 0.10 has a config for. A plugin without a config file
// starts with its defaults, which is on for nearly all of them.
const char* const knownPlugins[] = {"artnet",  "dummy",  "e131",     "espnet",     "ftdidmx", "gpio",
                                    "karate",  "kinet",  "milinst",  "opendmx",    "openpixelcontrol",
                                    "osc",     "pathport", "renard", "sandnet",    "shownet", "spi",
                                    "stageprofi", "uartdmx", "usbdmx", "usbserial", "dmx4linux", "nanoleaf"};

// Both the owner of the config files and the account olad runs under; the two must agree for olad
// to write there.
const char* const user = "olad";

bool chownTo(const fs::path& p, const passwd& pw) { return ::chown(p.c_str(), pw.pw_uid, pw.pw_gid) == 0; }

} // namespace

OlaPeer::OlaPeer(NetnsThread& ns, Options options) : ns_(ns), options_(std::move(options)) {}

OlaPeer::~OlaPeer() { stop(); }

bool OlaPeer::start(std::chrono::milliseconds within) {
    error_.clear();
    // The record is static storage that another getpwnam call may overwrite. NetnsProcess::start
    // makes such a call, so pw is used only before it.
    const passwd* pw = ::getpwnam(user);
    if (!pw) {
        error_ = "no system user olad: scripts/deps.sh installs ola, which makes it";
        return false;
    }
    for (const char* plugin : knownPlugins) {
        const bool wanted = std::find(options_.plugins.begin(), options_.plugins.end(), plugin) != options_.plugins.end();
        std::map<std::string, std::string> lines{{"enabled", wanted ? "true" : "false"}};
        if (wanted) {
            if (!options_.iface.empty()) lines["ip"] = options_.iface;
            // Applied last, so a test's settings replace the defaults above, including "ip" and
            // "enabled".
            if (auto it = options_.settings.find(plugin); it != options_.settings.end())
                for (const auto& [k, v] : it->second) lines[k] = v;
        }
        const fs::path file = dir_.path() / ("ola-" + std::string(plugin) + ".conf");
        std::ofstream out(file);
        for (const auto& [k, v] : lines) out << k << " = " << v << "\n";
        // Closed before the check, because a write that fails on flushing shows in the stream's
        // state only then.
        out.close();
        if (!out || !chownTo(file, *pw)) {
            error_ = "cannot write " + file.string();
            return false;
        }
    }
    // olad keeps its patches and preferences here as it runs.
    if (!chownTo(dir_.path(), *pw)) {
        error_ = "cannot hand " + dir_.path().string() + " to olad";
        return false;
    }
    NetnsProcess::Options run;
    // NetnsProcess uses execv, which does not search PATH, so the program needs its full path.
    run.argv = {"/usr/bin/olad", "--config-dir", dir_.path().string(), "--log-level", "3",
                "--no-register-with-dns-sd", "--no-http-quit"};
    run.output = dir_.path() / "olad.log";
    run.user = user;
    if (!olad_.start(ns_, run)) {
        error_ = olad_.error();
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
        bool all = true;
        for (const auto& plugin : options_.plugins) {
            // Devices are recognised by the start of their name, which for these two differs from
            // the plugin's name: "e131" is looked up as "E1.31". Other plugins are looked up under
            // their own name.
            const std::string prefix = plugin == "e131" ? "E1.31" : plugin == "artnet" ? "ArtNet" : plugin;
            if (!device(prefix)) all = false;
        }
        // dmx(0) is asked only to see whether the web server answers: an empty list of levels also
        // counts, since the optional is then set.
        if (all && dmx(0)) return true;
        // Checked in each round, so a daemon that ends early is reported at once with its log
        // instead of after the whole time.
        if (!olad_.running()) {
            error_ = "olad ended at start-up:\n" + log();
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            error_ = "olad did not come up with its devices:\n" + log();
            return false;
        }
        std::this_thread::sleep_for(100ms);
    }
}

void OlaPeer::stop() { olad_.stop(); }

std::optional<int> OlaPeer::device(const std::string& prefix) {
    const auto out = netnsOutput(ns_, "ola_dev_info");
    if (!out) return std::nullopt;
    static const std::regex line(R"(^Device (\d+): (.*)$)");
    std::istringstream in(*out);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        // A line such as "Device 3: ArtNet x" matches the prefix "ArtNet" and gives 3; the first
        // match wins.
        if (std::regex_match(l, m, line) && m[2].str().rfind(prefix, 0) == 0) return std::stoi(m[1].str());
    }
    return std::nullopt;
}

bool OlaPeer::patch(int device, int port, bool input, int universe) {
    return ns_.sh("ola_patch --device " + std::to_string(device) + " --port " + std::to_string(port) +
                  (input ? " --input" : "") + " --universe " + std::to_string(universe));
}

bool OlaPeer::setDmx(int universe, const std::vector<int>& levels) {
    std::string list;
    // Levels 255, 0 and 128 become "255,0,128", with no spaces, so the shell passes them as one
    // argument.
    for (int v : levels) list += (list.empty() ? "" : ",") + std::to_string(v);
    return ns_.sh("ola_set_dmx --universe " + std::to_string(universe) + " --dmx " + list);
}

std::optional<std::vector<int>> OlaPeer::dmx(int universe) {
    const auto body = httpGet("/get_dmx?u=" + std::to_string(universe));
    if (!body) return std::nullopt;
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // ends as nothing below.
    const auto doc = nlohmann::json::parse(*body, nullptr, false);
    if (!doc.is_object() || !doc.contains("dmx") || !doc["dmx"].is_array()) return std::nullopt;
    // Entries that are not whole numbers are left out, and those after them move down one place.
    std::vector<int> levels;
    for (const auto& v : doc["dmx"])
        if (v.is_number_integer()) levels.push_back(v.get<int>());
    return levels;
}

std::optional<std::string> OlaPeer::httpGet(const std::string& path) {
    std::optional<std::string> body;
    ns_.run([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        // Five seconds for each blocking call, not for the whole exchange, so a silent server
        // cannot hold the namespace's thread for good.
        timeval t{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(9090);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string reply;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            // With HTTP/1.0 and no keep-alive the server closes the connection after its reply,
            // which is what ends the receive loop.
            const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
            // MSG_NOSIGNAL turns a connection closed by the peer into an error return; SIGPIPE
            // would by default end the test process.
            if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
                char buf[4096];
                for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
            }
        }
        ::close(fd);
        // The blank line ends the headers, and the body starts four characters after it is found.
        // When the connection failed, reply is empty, the tests below do not hold and body stays
        // unset.
        const auto split = reply.find("\r\n\r\n");
        if (reply.rfind("HTTP/1.", 0) == 0 && reply.find(" 200 ") != std::string::npos && split != std::string::npos)
            body = reply.substr(split + 4);
    });
    return body;
}

// Read afresh on each call, so it shows what olad has written so far; a file that cannot be opened
// gives an empty string.
std::string OlaPeer::log() const {
    std::ifstream in(dir_.path() / "olad.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
