/*
 * Records the UDP traffic of chosen interfaces in a network namespace with dumpcap, then has
 * tshark decode the file into a list of packets with their sACN and Art-Net fields. start()
 * returns once the capture is proven to be running, the traffic under test follows, and finish()
 * ends the capture and reads it. Both rely on caughtUp(), which sends marks and waits until they
 * appear in the file. When either fails, the reason is left in error_.
 */
#include "dmx/WireCapture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Runs a shell command and returns its standard output. A command that cannot start, is killed or
// exits non-zero gives nothing, even if it printed something; success without output gives an
// empty string.
std::optional<std::string> output(const std::string& command) {
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return std::nullopt;
    std::string text;
    char buf[8192];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    const int status = ::pclose(p);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// Keeps empty pieces, so "a", two tabs and "b" give three. finish() finds fields by position and
// depends on that.
std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Empty text means the packet has no such field. Base 0 accepts both of tshark's notations: "150"
// gives 150 and "0x5000" gives 20480.
std::optional<int> number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    return static_cast<int>(std::stol(s, nullptr, 0));
}

// Skips separators, so "41:72" and "4172" both give the bytes 0x41 and 0x72. An unpaired last
// digit is dropped.
std::vector<std::uint8_t> hexBytes(const std::string& s) {
    std::vector<std::uint8_t> out;
    std::string hex;
    for (char c : s)
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The capture's own marks: datagrams to the discard port, which nothing under
// test sends to, with a text that names them.
constexpr int markPort = 9;
const std::string markText = "wire capture mark ";

// Call on the namespace's thread, since a socket belongs to the namespace it was made in.
bool sendMark(const std::string& iface, const std::string& text) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int on = 1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(markPort);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    // Linux refuses a broadcast without SO_BROADCAST, and binding to the device makes the mark
    // leave by this interface instead of the one routing would pick.
    const bool sent = ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 &&
                      ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, iface.c_str(), iface.size()) == 0 &&
                      ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                          static_cast<ssize_t>(text.size());
    ::close(fd);
    return sent;
}

// Searches the raw file, which works because pcapng stores packet bytes unchanged. A file not yet
// created reads as empty and gives false.
bool fileHolds(const fs::path& file, const std::string& text) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find(text) != std::string::npos;
}

// finish() reads the columns by index, v[0] to v[14], so this order and those indexes must change
// together.
const char* const fields[] = {"frame.time_epoch",     "frame.interface_name", "ip.dst",
                              "ipv6.dst",             "udp.dstport",          "udp.payload",
                              "acn.dmx.seq_number",   "acn.dmx.universe",     "acn.dmx.options",
                              "acn.dmx.priority",     "acn.cid",              "acn.dmx.source_name",
                              "artnet.header.opcode", "artnet.output.sequence", "artnet.output.universe"};

} // namespace

// Seconds since the Unix epoch, the same scale as frame.time_epoch, so it can be compared with a
// packet's time.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

WireCapture::WireCapture(NetnsThread& ns, std::vector<std::string> ifaces, std::string name)
    : ns_(ns),
      ifaces_(std::move(ifaces)),
      folder_(fs::path(PARLANE_BINARY_DIR) / "test-output" / "dmx-tx"),
      file_(folder_ / (name + ".pcapng")) {
    fs::create_directories(folder_ / "home" / "config");
}

// Ends dumpcap for a test that leaves before finish().
WireCapture::~WireCapture() { dumpcap_.stop(); }

bool WireCapture::start() {
    // A file from an earlier run could hold marks with the same text, and caughtUp() would take
    // them for new ones.
    fs::remove(file_);
    NetnsProcess::Options run;
    // Given before the first -i, the filter applies to all the interfaces that follow.
    run.argv = {"/usr/bin/dumpcap", "-q", "-f", "udp"};
    for (const auto& i : ifaces_) {
        run.argv.push_back("-i");
        run.argv.push_back(i);
    }
    run.argv.push_back("-w");
    run.argv.push_back(file_.string());
    run.output = folder_ / "dumpcap.log";
    if (!dumpcap_.start(ns_, run)) {
        error_ = dumpcap_.error() + " (scripts/deps.sh installs tshark, which brings dumpcap)";
        return false;
    }
    // Capturing once a mark sent out of every interface is in the file.
    if (!caughtUp()) {
        error_ = "dumpcap did not start capturing";
        return false;
    }
    return true;
}

// Blocks until each interface has a mark in the file, or gives false when patience runs out or
// dumpcap ends.
bool WireCapture::caughtUp() {
    // The kernel hands the capture what crosses an interface in order, so
    // once a mark sent now is in the file, everything before it is too. The
    // file lags the wire by the capture's buffering; marks are sent again
    // while none shows, since the first may go before the capture listens.
    std::map<std::string, std::vector<std::string>> marks;
    // One mark per interface is enough, whichever round sent it. With no marks at all this would
    // be true, so sending comes before the first check.
    const auto shown = [&] {
        return std::all_of(marks.begin(), marks.end(), [&](const auto& m) {
            return std::any_of(m.second.begin(), m.second.end(), [&](const auto& t) { return fileHolds(file_, t); });
        });
    };
    const auto until = std::chrono::steady_clock::now() + testsupport::patience;
    while (std::chrono::steady_clock::now() < until && dumpcap_.running()) {
        ns_.run([&] {
            for (const auto& i : ifaces_) {
                // The count runs on across calls, so the marks finish() waits for cannot be
                // confused with those from start().
                marks[i].push_back(markText + i + " " + std::to_string(++marksSent_));
                // A mark that fails to go out simply never shows, and the next round sends
                // another.
                sendMark(i, marks[i].back());
            }
        });
        // Looks every 20 ms for up to half a second before sending again, without passing the
        // overall deadline.
        const auto again = std::min(until, std::chrono::steady_clock::now() + 500ms);
        while (std::chrono::steady_clock::now() < again) {
            if (shown()) return true;
            std::this_thread::sleep_for(20ms);
        }
    }
    return false;
}

// Needs dumpcap still running, because the last marks must reach the file before it is stopped and
// read. An empty list means that nothing but marks was captured; no list means failure.
std::optional<std::vector<WirePacket>> WireCapture::finish() {
    if (!caughtUp()) {
        error_ = "dumpcap fell behind and never wrote the capture's last mark";
        dumpcap_.stop();
        return std::nullopt;
    }
    dumpcap_.stop();
    const fs::path home = folder_ / "home";
    // The sender's source port is whatever the system gave it; tried before
    // the heuristics, a dissector registered on that port (HCrt on 47000)
    // would claim the datagram and mark it Malformed.
    const std::string tshark = "env HOME='" + home.string() + "' XDG_CONFIG_HOME='" + (home / "config").string() +
                               "' tshark -n -r '" + file_.string() +
                               "' --enable-heuristic acn -o acn.dmx_enable:TRUE -o udp.try_heuristic_first:TRUE 2>/dev/null";
    const auto verbose = output(tshark + " -V");
    if (!verbose) {
        error_ = "tshark could not read " + file_.string();
        return std::nullopt;
    }
    // Written before the Malformed check, whose message points to this file.
    std::ofstream(fs::path(file_).replace_extension(".txt")) << *verbose;
    if (verbose->find("Malformed") != std::string::npos) {
        error_ = "tshark marks a frame Malformed; see " + fs::path(file_).replace_extension(".txt").string();
        return std::nullopt;
    }
    // One line per packet, with only the first occurrence of a field, so each column holds a
    // single value.
    std::string command = tshark + " -T fields -E separator=/t -E occurrence=f";
    for (const char* f : fields) command += std::string(" -e ") + f;
    const auto table = output(command);
    if (!table) {
        error_ = "tshark could not list the fields of " + file_.string();
        return std::nullopt;
    }
    std::vector<WirePacket> packets;
    std::istringstream in(*table);
    for (std::string line; std::getline(in, line);) {
        const auto v = split(line, '\t');
        if (v.size() != std::size(fields)) continue;
        if (number(v[4]) == markPort) continue;  // the capture's own marks
        WirePacket p;
        p.time = std::stod(v[0]);
        p.iface = v[1];
        // A packet without an IPv4 destination is taken as IPv6.
        p.ipv6 = v[2].empty();
        p.dst = p.ipv6 ? v[3] : v[2];
        p.dstPort = number(v[4]).value_or(0);
        p.payload = hexBytes(v[5]);
        // Fields of the other protocol stay empty: an Art-Net packet has no sACN numbers, and the
        // reverse.
        p.sacnSeq = number(v[6]);
        p.sacnUniverse = number(v[7]);
        p.sacnOptions = number(v[8]);
        p.sacnPriority = number(v[9]);
        p.sacnCid = v[10];
        p.sacnSource = v[11];
        p.artOpCode = number(v[12]);
        p.artSeq = number(v[13]);
        p.artUniverse = number(v[14]);
        packets.push_back(std::move(p));
    }
    return packets;
}
