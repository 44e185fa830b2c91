// The REST probe of one host, against fake devices in a network namespace
// of the test's own: what each kind of answer makes of the find, the named
// find of a silent Videohub or HyperDeck service, and one report per host
// until the reports are forgotten. Every probe completes exactly once.
#include "devices/discovery/DiscoveryRig.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The probe itself, as browsing and sweeps call it.
class ProbingDiscovery : public CameraDiscovery {
public:
    using CameraDiscovery::CameraDiscovery;
    using CameraDiscovery::probe;
};

struct ProbeCase {
    const char* name;
    std::vector<std::string> rules;               // of the case's own address, after "rule <address> "
    std::optional<CameraDiscovery::Found> found;  // its host filled in
};

CameraDiscovery::Found probeFind(std::string model, std::string firmware, bool isCamera) {
    return {"", std::move(model), std::move(firmware), isCamera, "scan", std::nullopt, std::nullopt};
}

}  // namespace

TEST(DiscoveryProbe, EachKindOfAnswerMakesItsFind) {
    const std::vector<ProbeCase> cases = {
        {"a camera: its model and firmware, the identity answered",
         {"system/product json {\"productName\":\"Micro Studio Camera 4K G2\",\"softwareVersion\":\"8.6\"}",
          "camera/id json {\"cameraNumber\":3}"},
         probeFind("Micro Studio Camera 4K G2", "8.6", true)},
        {"an empty identity object at 200 still says camera",
         {"system/product json {\"deviceName\":\"Studio Camera 6K Pro\"}", "camera/id json {}"},
         probeFind("Studio Camera 6K Pro", "?", true)},
        {"an empty name passes to the next key; an identity refused with 404",
         {"system/product json {\"productName\":\"\",\"name\":\"Studio Camera\",\"firmware\":\"9.0\"}",
          "camera/id status 404"},
         probeFind("Studio Camera", "9.0", false)},
        {"none of the keys, values that are no text, an identity that is an array",
         {"system/product json {\"model\":7,\"version\":{\"major\":8}}", "camera/id json []"},
         probeFind("Blackmagic device", "?", false)},
        {"an identity answered with 500",
         {"system/product json {}", "camera/id status 500"},
         probeFind("Blackmagic device", "?", false)},
        {"a product answer that is an array", {"system/product json []"}, std::nullopt},
        {"a product answer of 404", {"system/product status 404"}, std::nullopt},
        {"a product answer of 500", {"system/product status 500"}, std::nullopt},
        {"a product answer that is no JSON", {"system/product json <html>camera</html>"}, std::nullopt},
        {"a product answer of a JSON text", {"system/product json \"URSA\""}, std::nullopt},
        {"a product answer that never comes", {"system/product mute"}, std::nullopt},
    };
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < cases.size(); ++i) addresses.push_back("10.66.0." + std::to_string(i + 2));
    ASSERT_EQ(disctest::linkWith("dp0", "10.66.0.1/24", addresses), "");
    testsupport::TcpFake fake(disctest::fakeOn(addresses));
    ASSERT_TRUE(fake.ok()) << fake.error();
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (const auto& rule : cases[i].rules) ASSERT_TRUE(fake.command("rule " + addresses[i] + " " + rule));

    disctest::Said said;
    auto discovery = std::make_shared<ProbingDiscovery>(disctest::quick());
    said.wire(discovery);
    std::vector<std::shared_ptr<std::atomic<int>>> completions;
    for (const auto& address : addresses) {
        auto n = std::make_shared<std::atomic<int>>(0);
        completions.push_back(n);
        discovery->probe(address, "scan", std::nullopt, false, [n] { ++*n; });
    }
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return std::all_of(completions.begin(), completions.end(), [](const auto& n) { return *n > 0; }); },
        std::chrono::seconds(20)));
    ASSERT_TRUE(disctest::drainMain());
    const auto finds = said.finds();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(completions[i]->load(), 1);
        std::optional<CameraDiscovery::Found> got;
        for (const auto& f : finds)
            if (f.host == addresses[i]) got = f;
        auto want = cases[i].found;
        if (want) want->host = addresses[i];
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(finds.size(), 5u);
}

// A Blackmagic service whose REST interface is silent is still listed when
// its own name says Videohub or HyperDeck; a silent camera is not, nor a
// silent host probed by a sweep.
TEST(DiscoveryProbe, ASilentServiceIsANamedFindOnlyWhenItsNameSaysRouterOrRecorder) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    // Own addresses with nothing listening: every probe is refused.
    ASSERT_EQ(
        disctest::linkWith("dn0", "10.67.0.1/24", {"10.67.0.2", "10.67.0.3", "10.67.0.4", "10.67.0.5", "10.67.0.6"}),
        "");
    struct Case {
        std::string host;
        std::optional<std::string> advertised;
        bool reportIfSilent;
        bool named;
    };
    const std::vector<Case> cases = {
        {"10.67.0.2", "HyperDeck Studio", true, true},
        {"10.67.0.3", "Videohub 40x40", true, true},
        {"10.67.0.4", "Micro Studio Camera", true, false},
        {"10.67.0.5", "HyperDeck Studio", false, false},  // an "_http._tcp" service
        {"10.67.0.6", std::nullopt, true, false},
    };
    disctest::Said said;
    auto discovery = std::make_shared<ProbingDiscovery>(disctest::quick());
    said.wire(discovery);
    auto completed = std::make_shared<std::atomic<int>>(0);
    for (const auto& c : cases)
        discovery->probe(c.host, "Bonjour", c.advertised, c.reportIfSilent, [completed] { ++*completed; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return *completed == static_cast<int>(cases.size()); }));
    ASSERT_TRUE(disctest::drainMain());
    std::vector<CameraDiscovery::Found> expected;
    for (const auto& c : cases)
        if (c.named)
            expected.push_back({c.host, *c.advertised, "", false, "Bonjour (named)", c.advertised, std::nullopt});
    auto finds = said.finds();
    std::sort(finds.begin(), finds.end(), [](const auto& a, const auto& b) { return a.host < b.host; });
    EXPECT_EQ(finds, expected);
    EXPECT_EQ(finds.at(0).kind(), CameraDiscovery::Kind::hyperDeck);
    EXPECT_EQ(finds.at(1).kind(), CameraDiscovery::Kind::videohub);
    EXPECT_EQ(*completed, static_cast<int>(cases.size()));
}

// One host found through two services, and again by a later probe, is
// reported once; the report is the first one's.
TEST(DiscoveryProbe, AHostIsReportedOnce) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    ASSERT_EQ(disctest::linkWith("dr0", "10.68.0.1/24", {"10.68.0.2"}), "");
    testsupport::TcpFake fake(disctest::fakeOn({"10.68.0.2"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    ASSERT_TRUE(fake.command("rule 10.68.0.2 system/product json {\"productName\":\"Studio Camera 4K Plus\"}"));
    ASSERT_TRUE(fake.command("rule 10.68.0.2 camera/id json {}"));
    disctest::Said said;
    auto discovery = std::make_shared<ProbingDiscovery>(disctest::quick());
    said.wire(discovery);
    auto completed = std::make_shared<std::atomic<int>>(0);
    discovery->probe("10.68.0.2", "Bonjour", "Stage Left", true, [completed] { ++*completed; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return *completed == 1; }));
    discovery->probe("10.68.0.2", "Bonjour", "Stage Left (2)", true, [completed] { ++*completed; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return *completed == 2; }));
    discovery->probe("10.68.0.2", "scan", std::nullopt, false, [completed] { ++*completed; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return *completed == 3; }));
    ASSERT_TRUE(disctest::drainMain());
    ASSERT_TRUE(fake.sync());
    const auto finds = said.finds();
    ASSERT_EQ(finds.size(), 1u);
    EXPECT_EQ(finds[0].via, "Bonjour");
    EXPECT_EQ(finds[0].advertisedName, "Stage Left");
    EXPECT_EQ(disctest::asked(fake, "system/product").at("10.68.0.2"), 3);
}

// Only an IPv4 address is ever asked: a host text that would put a port, a
// user or a path into the address is refused before anything is sent.
TEST(DiscoveryProbe, OnlyAnAddressIsEverAsked) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    ASSERT_EQ(disctest::linkWith("ds0", "10.69.0.1/24", {"10.69.0.2"}), "");
    testsupport::TcpFake fake(disctest::fakeOn({"10.69.0.2"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    ASSERT_TRUE(fake.command("rule * * json {}"));
    disctest::Said said;
    auto discovery = std::make_shared<ProbingDiscovery>(disctest::quick());
    said.wire(discovery);
    int completed = 0;
    for (const std::string host : {"10.69.0.2:80", "10.69.0.2/control", "x@10.69.0.2", "10.69.0.2 ", "", "10.69.2"}) {
        SCOPED_TRACE(host);
        const int before = completed;
        discovery->probe(host, "scan", std::nullopt, false, [&completed] { ++completed; });
        // Done with on the spot, not after a request.
        EXPECT_EQ(completed, before + 1);
    }
    ASSERT_TRUE(disctest::drainMain());
    ASSERT_TRUE(fake.sync());
    EXPECT_TRUE(said.finds().empty());
    EXPECT_TRUE(disctest::events(fake).empty());
}

// A probe still waiting for a silent device when the discovery goes away
// still completes, once: a sweep counting on it is never left waiting.
TEST(DiscoveryProbe, AProbeUnderWayCompletesOnceWhenTheDiscoveryGoes) {
    NetnsHere ns;
    REQUIRE_NETNS(ns);
    ASSERT_EQ(disctest::linkWith("dg0", "10.71.0.1/24", {"10.71.0.2"}), "");
    testsupport::TcpFake fake(disctest::fakeOn({"10.71.0.2"}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    ASSERT_TRUE(fake.command("rule * * mute"));
    auto completed = std::make_shared<std::atomic<int>>(0);
    auto discovery = std::make_shared<ProbingDiscovery>(CameraDiscovery::Timing{30, 30});
    discovery->probe("10.71.0.2", "scan", std::nullopt, false, [completed] { ++*completed; });
    ASSERT_TRUE(fake.waitFor([&] { return disctest::pendingNow(fake) == 1; }));
    EXPECT_EQ(*completed, 0);
    discovery.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return *completed >= 1; }));
    ASSERT_TRUE(disctest::drainMain());
    EXPECT_EQ(*completed, 1);
}
