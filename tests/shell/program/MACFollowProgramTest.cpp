// The built program follows a Videohub whose address DHCP moved, run whole
// inside the test's own network namespace (the kernel's ARP table a process
// reads is its own namespace's): the hub is defined at an address nobody
// answers, with the MAC of a veth end; the neighbour table lists that MAC
// at the address a fake hub listens on. At a supervision tick the program
// moves the hub there, says so, saves the show and connects to the fake.
// A second hub that answers at an address whose neighbour entry is
// incomplete learns nothing from it.
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "shell/program/ProgramRun.h"
#include "support/NetnsThread.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <string>

using namespace std::chrono_literals;
using programtest::Home;
using programtest::Program;
using testsupport::TcpFake;

namespace {

// The hub's network card: the veth end mf1 is given this address.
const std::string kMACFollowHubMAC = "02:09:00:00:00:07";

}  // namespace

TEST(MACFollowProgram, AHubWhoseMACMovedIsFollowedAtTheNextSupervisionTick) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    // mf0 is the program's side; mf1 plays the hub's network card, and
    // answers no ARP request, so only the entries written here exist. The
    // fakes' addresses live on lo: connections to them never touch mf0.
    for (const std::string& step : std::vector<std::string>{
             "ip link add mf0 type veth peer name mf1",
             "ip link set mf1 address " + kMACFollowHubMAC,
             "ip addr add 10.9.0.1/24 dev mf0",
             "echo 8 > /proc/sys/net/ipv4/conf/mf1/arp_ignore",
             "ip link set mf0 up",
             "ip link set mf1 up",
             "ip addr add 10.9.0.7/32 dev lo",
             "ip addr add 10.9.0.3/32 dev lo",
         })
        ASSERT_EQ(testsupport::shell(step), "") << step;
    const std::string& mac = kMACFollowHubMAC;
    ASSERT_EQ(testsupport::shell("ip neigh add 10.9.0.7 lladdr " + mac + " dev mf0 nud permanent"), "");
    ASSERT_EQ(testsupport::shell("ip neigh add 10.9.0.3 dev mf0 nud incomplete"), "");

    TcpFake moved({.script = "videohub_fake.py", .args = {"--host", "10.9.0.7", "--port", "9990"}});
    TcpFake answering({.script = "videohub_fake.py", .args = {"--host", "10.9.0.3", "--port", "9990"}});
    ASSERT_TRUE(moved.ok()) << moved.error();
    ASSERT_TRUE(answering.ok()) << answering.error();

    Home home;
    {
        ParlaneDocument show;
        VideohubDef hub;
        hub.name = "Hub";
        hub.host = "10.9.0.5:9990";
        hub.mac = mac;
        VideohubDef near;
        near.name = "Near";
        near.host = "10.9.0.3:9990";
        show.settings.videohubs = std::vector{hub, near};
        MachineConfig machine;
        machine.ifaceRules = {IfaceRule{.name = "lo"}};
        home.prepare(show, machine);
    }
    Program parlane(home.path);
    // "Near" answers from launch on; "Hub" is silent until it is moved.
    ASSERT_TRUE(answering.waitFor([&] { return answering.accepted() >= 1; }, 20s)) << parlane.stderrText();

    const std::string rowB = "videohub 'Hub' (" + mac +
                             ") is not answering at 10.9.0.5 and that MAC is now at 10.9.0.7 \u2014 following it";
    // The first supervision tick comes 10 s after launch.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            for (const auto& l : home.logLines())
                if (l.find(rowB) != std::string::npos) return true;
            return false;
        },
        40s))
        << parlane.stderrText();
    EXPECT_TRUE(moved.waitFor([&] { return moved.accepted() >= 1; }, 20s)) << parlane.stderrText();

    // The show is written off the program's main thread: its file follows the row.
    DocStore::Loaded saved;
    testsupport::waitUntil(
        [&] {
            saved = DocStore::load(home.path / "Show.parlane");
            return saved.ok() && saved.document->settings.videohubs && !saved.document->settings.videohubs->empty() &&
                   saved.document->settings.videohubs->front().host == "10.9.0.7:9990";
        },
        30s);
    ASSERT_TRUE(saved.ok()) << saved.error.description;
    const auto& hubs = *saved.document->settings.videohubs;
    ASSERT_EQ(hubs.size(), 2u);
    EXPECT_EQ(hubs[0].host, "10.9.0.7:9990");
    EXPECT_EQ(hubs[0].mac, mac);
    // The incomplete entry, still listed without a MAC, taught the answering
    // hub nothing.
    std::ifstream arp("/proc/thread-self/net/arp");
    std::string listed, line;
    while (std::getline(arp, line))
        if (line.rfind("10.9.0.3 ", 0) == 0) listed = line;
    EXPECT_NE(listed.find(" 0x0 "), std::string::npos) << listed;
    EXPECT_EQ(hubs[1].host, "10.9.0.3:9990");
    EXPECT_FALSE(hubs[1].mac);
    // No line of the MAC following names it (its client's own lines do).
    for (const auto& l : home.logLines())
        EXPECT_TRUE(l.find("videohub 'Near'") == std::string::npos || l.find("following it") == std::string::npos) << l;
    EXPECT_TRUE(parlane.terminateCleanly()) << parlane.err();
}
