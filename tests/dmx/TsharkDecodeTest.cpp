// The packets we build, written as UDP payloads into a capture file and
// decoded by Wireshark's own dissectors (tshark): every field reads back as
// the value we meant, and the dissectors find nothing malformed or odd.
// (Universe discovery has no dissector in tshark 4.0; its bytes are checked
// in the E1.31 packet tests.)
#include "dmx/ArtNetPackets.h"
#include "dmx/ArtNetWire.h"
#include "dmx/E131Packets.h"
#include "dmx/PcapFile.h"
#include "dmx/WireBytes.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace wirebytes;

namespace {

namespace fs = std::filesystem;

// One datagram with the lines its decode must show (compared after
// trimming), and the protocols tshark must find in its frame.
struct Expectation {
    pcapfile::Datagram datagram;
    // Compared as one whole bracketed line, so a protocol too many or too few in the chain fails
    // the frame.
    std::string protocols;
    // Each entry must equal a complete trimmed line somewhere in the frame. Neither order nor
    // layer is checked, which is why two different "Length: ..." entries can stand in one list.
    std::vector<std::string> lines;
};

const std::array<std::uint8_t, 4> console{192, 0, 2, 1};
const std::array<std::uint8_t, 4> node{192, 0, 2, 2};

// The IPv4 multicast group of an sACN universe, taken from the last two bytes of its IPv6 group.
// E1.31 puts the universe there high byte first: 4660 is 0x1234, so its group is 239.255.18.52.
std::array<std::uint8_t, 4> group(int universe) {
    const auto v6 = ArtNetWire::sacn6GroupBytes(universe);
    return {239, 255, v6[14], v6[15]};
}

// Decode lines are indented by their depth in the protocol tree; without the indent they can be
// compared as plain text. A line of blanks becomes empty.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The decode of each frame, as trimmed lines.
std::vector<std::vector<std::string>> frames(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Tested on the untrimmed line: only a frame's heading starts in the first column, while
        // an indented detail such as "Frame Number: 1" must not open another frame. Lines before
        // the first heading are dropped.
        if (line.rfind("Frame ", 0) == 0) out.emplace_back();
        if (!out.empty()) out.back().push_back(trimmed(line));
    }
    return out;
}

// Whole-line equality, so that "Sequence: 7" is not satisfied by "Sequence: 75".
bool has(const std::vector<std::string>& frame, const std::string& line) {
    return std::find(frame.begin(), frame.end(), line) != frame.end();
}

// The sACN levels as tshark lists them: rows "001-020:  3  A 11 …" in hex.
std::vector<int> sacnLevels(const std::vector<std::string>& frame) {
    // Matches the whole line, so it relies on the trimming done in frames().
    static const std::regex row(R"(^\d{3}-\d{3}:(.*)$)");
    std::vector<int> out;
    for (const auto& line : frame) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        std::istringstream values(m[1].str());
        // The bars only divide the columns. All other tokens are read as base 16: "A" gives 10 and
        // "11" gives 17.
        for (std::string v; values >> v;)
            if (v != "|") out.push_back(std::stoi(v, nullptr, 16));
    }
    return out;
}

// The Art-Net levels as tshark lists them: rows "0x001:   1%  3% …" in
// whole percent (rounded down), full as "FL".
std::vector<std::string> artNetLevels(const std::vector<std::string>& frame) {
    static const std::regex row(R"(^0x[0-9a-f]{3}:(.*)$)");
    std::vector<std::string> out;
    for (const auto& line : frame) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        std::istringstream values(m[1].str());
        for (std::string v; values >> v;) out.push_back(v);
    }
    return out;
}

// Integer division rounds down as tshark does: 3 gives "1%", 10 gives "3%" and 254 gives "99%".
// 255 is picked out first because it would otherwise become "100%".
std::vector<std::string> percentOf(const E131Packets::Levels& levels) {
    std::vector<std::string> out;
    for (int v : levels) out.push_back(v == 255 ? "FL" : std::to_string(v * 100 / 255) + "%");
    return out;
}

// tshark's verbose decode of the file, with the sACN heuristic and the DMX
// level view switched on, no name look-ups, and a home of its own so no
// personal preference changes the dissection. As root it warns on stderr
// that it runs as root; that is all it may say there.
struct TsharkRun {
    bool started = false;
    // Remains -1 when tshark never started, and is set to -1 when it crashed, so neither can pass
    // for success.
    int exitCode = -1;
    std::string out, err;
};

// Runs tshark to its end and collects what it printed. The arguments go over as a list with no
// shell between, so paths need no quoting.
TsharkRun tshark(const fs::path& capture, const fs::path& home) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    // Set along with HOME, since an inherited XDG_CONFIG_HOME would still lead tshark to the
    // user's own settings.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    // Zeros have to be printed as numbers: levels() contains 0, and sacnLevels() parses each token
    // except the bars.
    p.start("tshark", {"-n", "-r", QString::fromStdString(capture.string()), "-V",
                       "--enable-heuristic", "acn", "-o", "acn.dmx_enable:TRUE",
                       "-o", "acn.dmx_display_zeros:TRUE"});
    TsharkRun r;
    r.started = p.waitForStarted(int(testsupport::patience.count()));
    if (!r.started) return r;
    // Waits up to two minutes. QProcess keeps reading both pipes during the wait, so a long decode
    // does not stall on a full pipe.
    p.waitForFinished(120000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

} // namespace

// Builds six packets, writes them to one capture and checks each frame against its expected lines,
// then compares all 512 levels of the four frames that carry them.
TEST(TsharkDecode, OurPacketsDecodeToTheirFields) {
    E131Packets::DataFields live;
    live.cid = cid();
    live.sourceName = sourceName("Booth desk");
    live.priority = 150;
    live.sequenceNumber = 0xAB;
    live.options = 0x00;
    // 4660 is 0x1234: its two bytes differ, so a swapped byte order would show up as another
    // universe.
    live.universe = 4660;
    // Copies the CID and source name, so the lines in sacnFixed hold for both sACN packets.
    E131Packets::DataFields ending = live;
    ending.priority = 0;
    ending.sequenceNumber = 1;
    ending.options = E131Packets::streamTerminated;
    // The highest universe E1.31 allows for data.
    ending.universe = 63999;
    // Three ports that share their upper twelve bits, 0x123, and differ in the low four. The reply
    // carries the shared part once, as NetSwitch 0x12 and SubSwitch 0x03, and tshark joins them
    // again: 0x1230 is 4656, 0x1235 is 4661 and 0x123F is 4671.
    const std::vector<std::uint16_t> run{0x1230, 0x1235, 0x123F};
    const std::vector<std::uint16_t> noPorts;

    // Lines common to both sACN packets. Each length runs from its layer's start to the end of the
    // 638-byte packet: 638 - 16 = 622, 638 - 38 = 600 and 638 - 115 = 523. The count of 513 is the
    // start code plus 512 levels.
    const std::vector<std::string> sacnFixed{
        "Size of preamble: 16",
        "Size of postamble: 0",
        "Packet Identifier: ASC-E1.17",
        "Length: 622",
        "Protocol ID: Ratified DMX Protocol (4)",
        "CID: 10111213-1415-1617-1819-1a1b1c1d1e1f",
        "Length: 600",
        "Vector: Streaming DMX (2)",
        "Source: Booth desk",
        "Reserved: 0",
        "Length: 523",
        "DMP Vector: Set Property (2)",
        "..10 .... = Data Type: Range, array of equal size data items (2)",
        ".... ..01 = Size: 2 octets (1)",
        "First Property Address: 0 (0x0000)",
        "Increment: 1",
        "Count: 513",
        "Start Code: 0 (0x00)",
    };
    // Takes its lists by value, so sacnFixed stays unchanged for the next packet.
    auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    const std::vector<Expectation> expected{
        {{console, group(4660), 50000, E131Packets::port, E131Packets::data(live, levels())},
         "eth:ethertype:ip:udp:acn",
         with(sacnFixed, {"Priority: 150", "Seq No: 171", "Options: 0", "0... .... = Preview Data: False",
                          ".0.. .... = Stream Terminated: False", "Universe: 4660"})},
        {{console, group(63999), 50000, E131Packets::port, E131Packets::data(ending, levels())},
         "eth:ethertype:ip:udp:acn",
         with(sacnFixed, {"Priority: 0", "Seq No: 1", "Options: 64", ".1.. .... = Stream Terminated: True",
                          "Universe: 63999"})},
        {{console, node, 50001, ArtNetWire::port, ArtNetPackets::dmx(7, 291, levels())},
         "eth:ethertype:ip:udp:artnet:dmx_chan",
         {"ID: Art-Net", "OpCode: ArtDMX (0x5000)", "ProtVer: 14", "Sequence: 7", "Physical: 0", "Universe: 291",
          "Length: 512"}},
        {{console, node, 50001, ArtNetWire::port, ArtNetPackets::dmx(255, 0x7FFF, levels())},
         "eth:ethertype:ip:udp:artnet:dmx_chan",
         {"OpCode: ArtDMX (0x5000)", "Sequence: 255", "Universe: 32767", "Length: 512"}},
        {{console, {192, 0, 2, 255}, 50001, ArtNetWire::port, ArtNetWire::poll()},
         "eth:ethertype:ip:udp:artnet",
         {"ID: Art-Net", "OpCode: ArtPoll (0x2000)", "ProtVer: 14",
          ".... ..1. = Send me ArtPollReply on change: Enabled", ".... .0.. = Send diagnostics messages: Disabled",
          "Priority: DpAll (0)"}},
        {{node, console, ArtNetWire::port, ArtNetWire::port, *ArtNetPackets::pollReply("192.0.2.2", 0x123, run, 2)},
         "eth:ethertype:ip:udp:artnet",
         {"OpCode: ArtPollReply (0x2100)",
          "IP Address: 192.0.2.2",
          "Port number: 6454",
          "Version Info: 0x0001",
          "NetSwitch: 0x12",
          "SubSwitch: 0x03",
          "Oem: Artistic Licence Engineering Ltd: OemUnknown (0x00ff)",
          "UBEA Version: 0",
          "Status: 0xd0, Port Address Programming Authority: front panel, Indicator State: Normal Mode",
          "ESTA Code: ESTA/PLASA (0x0000)",
          "Short Name: Parlane",
          "Long Name: Parlane cue translator",
          "Number of Ports: 3",
          "Type of Port 1: Art-Net -> DMX512 (0x80)",
          "Type of Port 3: Art-Net -> DMX512 (0x80)",
          "Type of Port 4: DMX512 (0x00)",
          "Output status of Port 1: 0x80",
          "Output status of Port 4: 0x00",
          "[Universe of output port 1: 4656]",
          "[Universe of output port 2: 4661]",
          "[Universe of output port 3: 4671]",
          "Style: StNode (Art-Net to DMX device) (0x00)",
          "Bind IP Address: 192.0.2.2",
          "Bind Index: 0x02",
          "Status2: 0x08, Port-Address size: 15bit Port-Address"}},
        {{node, console, ArtNetWire::port, ArtNetWire::port,
          *ArtNetPackets::pollReply("10.0.0.300", 0, noPorts, 1)},
         "eth:ethertype:ip:udp:artnet",
         {"IP Address: 0.0.0.0", "NetSwitch: 0x00", "SubSwitch: 0x00", "Number of Ports: 0",
          "Bind IP Address: 0.0.0.0", "Bind Index: 0x01"}},
    };

    // Kept in the build folder for review.
    const fs::path folder = fs::path(PARLANE_BINARY_DIR) / "test-output" / "dmx-wire";
    // Also creates the parent folder, which the capture needs, and accepts folders left by an
    // earlier run.
    fs::create_directories(folder / "home");
    const fs::path capture = folder / "ours.pcap";
    std::vector<pcapfile::Datagram> datagrams;
    for (const auto& e : expected) datagrams.push_back(e.datagram);
    ASSERT_TRUE(pcapfile::write(capture, datagrams));

    const TsharkRun r = tshark(capture, folder / "home");
    ASSERT_TRUE(r.started) << "tshark is not installed; scripts/deps.sh installs it";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Saved before the fields are checked, so the full decode is at hand when one of them fails.
    std::ofstream(folder / "ours.txt") << r.out;
    std::istringstream errors(r.err);
    for (std::string line; std::getline(errors, line);)
        EXPECT_TRUE(line.empty() || line.find("Running as user \"root\"") != std::string::npos) << line;

    const auto decoded = frames(r.out);
    // Must stop the test on a mismatch, because the code below indexes decoded by the positions in
    // expected.
    ASSERT_EQ(decoded.size(), expected.size()) << r.out;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& frame = decoded[i];
        // Counted from 1 to agree with tshark's own frame numbers.
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_TRUE(has(frame, "[Protocols in frame: " + expected[i].protocols + "]"));
        for (const auto& line : expected[i].lines) EXPECT_TRUE(has(frame, line)) << line;
        // Searched as substrings, since these marks come with varying detail around them.
        for (const auto& line : frame) {
            EXPECT_EQ(line.find("Malformed"), std::string::npos) << line;
            EXPECT_EQ(line.find("Expert Info"), std::string::npos) << line;
        }
    }
    const auto l = levels();
    // Comparing whole vectors checks the number and order of the levels along with their values.
    EXPECT_EQ(sacnLevels(decoded[0]), std::vector<int>(l.begin(), l.end()));
    EXPECT_EQ(sacnLevels(decoded[1]), std::vector<int>(l.begin(), l.end()));
    // Whole percents are coarser than the levels: 3 and 4 both show as "1%", so this match proves
    // less than the sACN one.
    EXPECT_EQ(artNetLevels(decoded[2]), percentOf(l));
    EXPECT_EQ(artNetLevels(decoded[3]), percentOf(l));
}
