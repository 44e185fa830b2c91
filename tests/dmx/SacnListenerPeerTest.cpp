// The sACN listener peer (tests/peers/sacn_listener.py) against this
// program's own sACN sender, both in a network namespace of the test's own:
// the peer joins one universe's group on that namespace's lo and reads the
// sender's data packets at the standard's offsets, so what other tests learn
// from it is what a rack on the wire would see.
#include "dmx/DMXSender.h"
#include "net/TxLedger.h"
#include "platform/UserDefaults.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SacnListenerPeer : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    TxLedger ledger;
    NetnsThread ns;
    std::unique_ptr<DMXSender> sender;
    NetnsProcess listener;
    std::filesystem::path heard = home.path() / "heard.txt";

    void TearDown() override {
        sender.reset();
        listener.stop();
    }
    // The peer listening to a universe on the namespace's lo.
    void listen(int universe) {
        NetnsProcess::Options options;
        options.argv = {"/usr/bin/python3", std::string(PARLANE_PEERS) + "/sacn_listener.py", std::to_string(universe), "--iface",
                        "lo"};
        options.output = heard;
        ASSERT_TRUE(listener.start(ns, options)) << listener.error();
        ASSERT_TRUE(testsupport::waitUntil([&] { return text().find("ready") != std::string::npos; }))
            << "the listener never joined: " << text();
        EXPECT_NE(text().find("ready 239.255.0." + std::to_string(universe) + " on lo"), std::string::npos);
    }
    // The sender made on the namespace's thread, so its sockets are there.
    void send() {
        ns.run([&] { sender = std::make_unique<DMXSender>(defaults, ledger); });
        sender->configure({{"lo", "lo", "127.0.0.1", "255.0.0.0"}}, 150, {}, {}, false, true, false, "Booth rack");
    }
    std::string text() const {
        std::ifstream in(heard);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::vector<std::string> lines(const std::string& start) const {
        std::vector<std::string> out;
        std::istringstream all(text());
        for (std::string line; std::getline(all, line);)
            if (line.rfind(start, 0) == 0) out.push_back(line);
        return out;
    }
};

}  // namespace

TEST_F(SacnListenerPeer, ItHearsTheSendersLevelsOfItsUniverseOnLoopback) {
    REQUIRE_NETNS(ns);
    ASSERT_NO_FATAL_FAILURE(listen(5));
    send();
    // Another universe first: the peer is joined to its own group only.
    ASSERT_EQ(sender->set("sacn", 6, 1, 99, "lo"), "ok");
    ASSERT_EQ(sender->set("sacn", 5, 1, 255, "lo"), "ok");
    ASSERT_EQ(sender->set("sacn", 5, 512, 7, "lo"), "ok");
    std::string both;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const auto& line : lines("levels 5 "))
            if (line.ends_with(" 1=255 512=7")) both = line;
        return !both.empty();
    })) << text();
    EXPECT_NE(both.find(" priority=150 "), std::string::npos) << both;
    EXPECT_NE(both.find(" source=\"Booth rack\" "), std::string::npos) << both;
    EXPECT_NE(both.find(" options=0 "), std::string::npos) << both;
    EXPECT_TRUE(lines("levels 6 ").empty()) << text();
    EXPECT_TRUE(lines("ignored").empty()) << text();

    // A level back to 0 leaves its slot out of the line.
    ASSERT_EQ(sender->set("sacn", 5, 1, 0, "lo"), "ok");
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto heard = lines("levels 5 ");
        return heard.back().ends_with("\" 512=7");
    })) << text();
}

TEST_F(SacnListenerPeer, AnArtNetUniverseOfTheSameNumberIsNotHeard) {
    REQUIRE_NETNS(ns);
    ASSERT_NO_FATAL_FAILURE(listen(3));
    send();
    ASSERT_EQ(sender->set("artnet", 3, 1, 200, "lo"), "ok");
    ASSERT_EQ(sender->set("sacn", 3, 2, 100, "lo"), "ok");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !lines("levels 3 ").empty(); })) << text();
    for (const auto& line : lines("levels 3 ")) EXPECT_TRUE(line.ends_with(" 2=100")) << line;
}
