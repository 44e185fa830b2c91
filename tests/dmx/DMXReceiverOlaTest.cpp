// olad and a Python sender on vb, our receiver on va: levels of both
// protocols arrive as baselines and changes, named after the interface.
#include "dmx/DMXReceiver.h"

#include "support/NetnsThread.h"
#include "support/OlaPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The receiving end of the veth pair. Its address must stay the one SetUp gives to va, and its
// name is what the expected lines end in ("on va").
const NetInterface olaSide{"va", "va", "10.50.0.1", "255.255.255.0"};

// The callbacks turn each report into one line of text, and the test waits for exact lines.
// `lines` is guarded by `m`, so a callback may append while the test is searching. Nothing clears
// the list during a test, so a line counts even if it came before the wait began, and two steps
// must not expect the same text.
class ReceiverOla : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ns.ok()) << "the test needs to make a network namespace (run as root)";
        // Both ends of the pair live in one namespace, so what vb sends carries a source address
        // that is local to the receiver too. The kernel drops such packets unless accept_local is
        // set. For rp_filter it takes the larger of the "all" and the interface value, so both
        // have to be 0.
        ASSERT_TRUE(ns.sh("ip link set lo up && ip link add va type veth peer name vb && "
                          "ip addr add 10.50.0.1/24 dev va && ip addr add 10.50.0.2/24 dev vb && "
                          "ip link set va up && ip link set vb up && "
                          "sysctl -qw net.ipv4.conf.all.accept_local=1 net.ipv4.conf.va.accept_local=1 "
                          "net.ipv4.conf.all.rp_filter=0 net.ipv4.conf.va.rp_filter=0"));
        rx.onEvent = [this](const std::string& kind, const std::string& text, const std::string&) { add(kind + ": " + text); };
        rx.onBaseline = [this](const std::string& net, int u, int c, int v, const std::string& i) {
            add("baseline " + net + "/" + std::to_string(u) + " ch" + std::to_string(c) + "=" + std::to_string(v) +
                " on " + i);
        };
        rx.onChange = [this](const std::string& net, int u, int c, int v, const std::string& i) {
            add("change " + net + "/" + std::to_string(u) + " ch" + std::to_string(c) + "=" + std::to_string(v) +
                " on " + i);
        };
    }
    void add(const std::string& line) {
        std::lock_guard l(m);
        lines.push_back(line);
    }
    // Waits until `line` has been said.
    bool said(const std::string& line, std::chrono::milliseconds limit = testsupport::patience) {
        // A steady clock keeps the limit right if the wall clock is set during the wait.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            {
                // The lock ends with this block, before the sleep; held through it, it would stall
                // every callback in add().
                std::lock_guard l(m);
                if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // Used for failure messages. It takes `m`, which is not recursive, so it must not be called
    // with the lock held.
    std::string all() {
        std::lock_guard l(m);
        std::string s;
        for (auto& line : lines) s += line + "\n";
        return s;
    }
    // One ArtDmx broadcast out of vb: universe, sequence, slot 1 and 2.
    bool pythonArtDmx(int universe, int level1, int level2) {
        // Universe is packed low byte first and length high byte first, so universe 4 becomes 04
        // 00 and 512 becomes 02 00. The two levels and 510 zeros fill the 512 slots. Both ends
        // share the subnet, so the socket is bound to vb rather than leaving the choice of
        // interface to routing.
        const std::string script =
            "import socket,struct\n"
            "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
            "s.setsockopt(socket.SOL_SOCKET,socket.SO_BROADCAST,1)\n"
            "s.setsockopt(socket.SOL_SOCKET,socket.SO_BINDTODEVICE,b'vb')\n"
            "d=bytes([" + std::to_string(level1) + "," + std::to_string(level2) + "])+bytes(510)\n"
            "p=b'Art-Net\\0'+struct.pack('<H',0x5000)+bytes([0,14,0,0])+struct.pack('<H'," +
            std::to_string(universe) + ")+struct.pack('>H',512)+d\n"
            "s.sendto(p,('10.50.0.255',6454))\n";
        const auto file = dir.path() / "artdmx.py";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before python3 opens it.
        std::ofstream(file) << script;
        return ns.sh("python3 " + file.string());
    }

    testsupport::TempDir dir;
    NetnsThread ns;
    DMXReceiver rx;
    std::mutex m;
    std::vector<std::string> lines;
};

} // namespace

TEST_F(ReceiverOla, OladsSACNAndAPythonArtNetSenderArriveOnTheirInterface) {
    DMXReceiver::Config c;
    c.sacnIfaces = {olaSide};
    c.artIfaces = {olaSide};
    c.sacnUniverses = {3};
    c.artUniverses = {4};
    c.channels = {{"sacn/3", {1, 2}}, {"artnet/4", {1, 2}}};
    // Run inside the namespace because a Linux socket belongs to the namespace of the thread that
    // creates it, and a new thread inherits that of its creator.
    ns.run([&] { rx.configure(c); });
    rx.settle();
    rx.settle();

    OlaPeer ola{ns, {.plugins = {"e131"}, .iface = "vb", .settings = {}}};
    ASSERT_TRUE(ola.start()) << ola.error();
    const auto e131 = ola.device("E1.31");
    ASSERT_TRUE(e131);
    ASSERT_TRUE(ola.patch(*e131, 0, false, 3));  // sends universe 3
    ASSERT_TRUE(ola.setDmx(3, {11, 22}));
    EXPECT_TRUE(said("baseline sacn/3 ch1=11 on va")) << all() << ola.log();
    EXPECT_TRUE(said("baseline sacn/3 ch2=22 on va")) << all();
    // Only slot 2 moves, from 22 to 99. The baselines were awaited first: had 99 been the first
    // level seen, it would have come as a baseline, not a change.
    ASSERT_TRUE(ola.setDmx(3, {11, 99}));
    EXPECT_TRUE(said("change sacn/3 ch2=99 on va")) << all() << ola.log();

    ASSERT_TRUE(pythonArtDmx(4, 5, 6));
    EXPECT_TRUE(said("baseline artnet/4 ch1=5 on va")) << all();
    EXPECT_TRUE(said("baseline artnet/4 ch2=6 on va")) << all();
    // The same step for Art-Net: slot 1 stays at 5, and slot 2 goes from 6 to 60.
    ASSERT_TRUE(pythonArtDmx(4, 5, 60));
    EXPECT_TRUE(said("change artnet/4 ch2=60 on va")) << all();
    ola.stop();
}
