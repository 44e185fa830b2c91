// The computer's name the beacon carries: the name the desktop shows
// (PRETTY_HOSTNAME in /etc/machine-info) when one is set, else the host name.
#include "beacon/HealthBeacon.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// A value of the machine-info file: shell-like, optionally in single or
// double quotes, a backslash taking the next character in double quotes.
std::string machineInfoValue(std::string_view raw) {
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) raw.remove_suffix(1);
    if (raw.empty()) return {};
    const char quote = raw.front();
    if (quote != '"' && quote != '\'') return std::string(raw);
    std::string out;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == quote) break;
        if (c == '\\' && quote == '"' && i + 1 < raw.size()) {
            out += raw[++i];
            continue;
        }
        out += c;
    }
    return out;
}

std::optional<std::string> prettyHostName(const std::string& text) {
    std::istringstream in(text);
    std::optional<std::string> found;
    for (std::string line; std::getline(in, line);) {
        std::string_view l(line);
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        if (l.empty() || l.front() == '#' || l.front() == ';') continue;
        const auto eq = l.find('=');
        if (eq == std::string_view::npos || l.substr(0, eq) != "PRETTY_HOSTNAME") continue;
        found = machineInfoValue(l.substr(eq + 1));  // the last assignment wins, as in a shell
    }
    if (found && found->empty()) return std::nullopt;
    return found;
}

// The file is small; more than this is not a machine-info file.
constexpr std::size_t kMachineInfoMaxBytes = 64 * 1024;

}  // namespace

std::string HealthBeacon::hostNameFrom(const std::optional<std::string>& machineInfo,
                                       const std::optional<std::string>& systemHostName) {
    if (machineInfo)
        if (auto pretty = prettyHostName(*machineInfo)) return HealthMessage::bounded(*pretty);
    if (systemHostName && !systemHostName->empty()) return HealthMessage::bounded(*systemHostName);
    return fallbackHostName;
}

std::string HealthBeacon::computerName() {
    std::optional<std::string> info;
    if (std::ifstream in{"/etc/machine-info", std::ios::binary}) {
        std::string text(kMachineInfoMaxBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() <= kMachineInfoMaxBytes) info = std::move(text);
    }
    std::optional<std::string> host;
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0) host = std::string(name);
    return hostNameFrom(info, host);
}
