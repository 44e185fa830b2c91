// Bonjour browsing of the device discovery against a real avahi-daemon in a
// namespace of the test's own, with the names published as devices publish
// them. An operator sees in the found-device list exactly the devices a show
// can drive: a silent HyperDeck still by its name, a silent camera not at
// all, a printer never asked anything, a catalogue product by its address,
// each host once, and everything again after browsing was stopped.
#include "devices/discovery/AvahiNamespace.h"
#include "devices/discovery/CameraDiscovery.h"
#include "devices/discovery/DiscoveryRig.h"

#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using testsupport::AvahiNamespace;
using testsupport::AvahiPublication;
using testsupport::TcpFake;

namespace {

constexpr auto browseWait = std::chrono::seconds(15);

// What the discovery hands to the application, on the main thread.
struct BrowseHeard {
    std::vector<CameraDiscovery::Found> finds;
    std::vector<FoundDevice> services;

    void listen(CameraDiscovery& d) {
        d.onFound = [this](const CameraDiscovery::Found& f) { finds.push_back(f); };
        d.onService = [this](const FoundDevice& s) { services.push_back(s); };
    }
    int findsOf(const std::string& host) const {
        return static_cast<int>(
            std::count_if(finds.begin(), finds.end(), [&](const auto& f) { return f.host == host; }));
    }
    const CameraDiscovery::Found* findOf(const std::string& host) const {
        for (const auto& f : finds)
            if (f.host == host) return &f;
        return nullptr;
    }
    int servicesNamed(const std::string& name) const {
        return static_cast<int>(
            std::count_if(services.begin(), services.end(), [&](const auto& s) { return s.name == name; }));
    }
};

std::vector<AvahiPublication> browseDevice(const std::string& name, const std::string& type, int port,
                                           const std::string& hostName, const std::string& address) {
    return {AvahiPublication::service(name, type, port, hostName), AvahiPublication::address(hostName, address)};
}

std::vector<AvahiPublication> browseJoined(std::vector<std::vector<AvahiPublication>> lists) {
    std::vector<AvahiPublication> all;
    for (auto& l : lists) all.insert(all.end(), l.begin(), l.end());
    return all;
}

}  // namespace

TEST(BonjourBrowse, BlackmagicServicesAreLookedUpByNameAndProbedOncePerHost) {
    AvahiNamespace ns;
    REQUIRE_AVAHI(ns);
    const std::string hyperDeck = AvahiNamespace::hostAddress(2);  // nothing listens: silent
    const std::string videohub = AvahiNamespace::hostAddress(3);   // answers the REST API
    const std::string camera = AvahiNamespace::hostAddress(4);     // silent
    const std::string printer = AvahiNamespace::hostAddress(5);    // a web server that must not be asked
    const std::string extreme = AvahiNamespace::hostAddress(6);    // silent, published later

    // The REST API on port 80 of the Videohub's address and of the printer's.
    TcpFake fake(disctest::fakeOn({videohub, printer}));
    ASSERT_TRUE(fake.ok()) << fake.error();
    ASSERT_TRUE(
        fake.command("rule " + videohub +
                     R"( system/product json {"productName": "Blackmagic Videohub 20x20", "softwareVersion": "9.1"})"));

    ASSERT_TRUE(ns.publish(browseJoined({
        browseDevice("HyperDeck Studio", "_blackmagic._tcp", 9993, "HyperDeck-Studio.local", hyperDeck),
        browseDevice("Micro Studio Camera", "_blackmagic._tcp", 80, "Micro-Studio-Camera.local", camera),
        browseDevice("Office Printer", "_http._tcp", 80, "Office-Printer.local", printer),
        // One host under two types: one find.
        browseDevice("Videohub 20x20", "_blackmagic._tcp", 80, "Videohub-20x20.local", videohub),
        {AvahiPublication::service("Videohub 20x20", "_http._tcp", 80, "Videohub-20x20.local")},
        // A name that makes no host name (an empty label): no lookup, no find.
        {AvahiPublication::service("HyperDeck..Studio", "_blackmagic._tcp", 9993, "HyperDeck-Studio.local")},
    }))) << ns.error();

    auto discovery = std::make_shared<CameraDiscovery>();
    BrowseHeard heard;
    heard.listen(*discovery);
    discovery->startBrowsing();
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard.findsOf(hyperDeck) && heard.findsOf(videohub); }, browseWait))
        << heard.finds.size() << " finds";

    // A later service makes the browser hand on its whole set again, so every
    // service above has been handled at least twice once this one is found.
    ASSERT_TRUE(
        ns.publish(browseDevice("HyperDeck Extreme", "_blackmagic._tcp", 9993, "HyperDeck-Extreme.local", extreme)))
        << ns.error();
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard.findsOf(extreme) > 0; }, browseWait));
    ASSERT_TRUE(fake.sync());

    // A silent HyperDeck is still found, by its name.
    const auto* named = heard.findOf(hyperDeck);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(*named, (CameraDiscovery::Found{hyperDeck, "HyperDeck Studio", "", false, "Bonjour (named)",
                                              std::string("HyperDeck Studio"), std::nullopt}));
    EXPECT_EQ(named->kind(), CameraDiscovery::Kind::hyperDeck);

    // A device that answers is found by what it says.
    const auto* answered = heard.findOf(videohub);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->model, "Blackmagic Videohub 20x20");
    EXPECT_EQ(answered->firmware, "9.1");
    EXPECT_EQ(answered->via, "Bonjour");
    EXPECT_EQ(answered->advertisedName, std::string("Videohub 20x20"));
    EXPECT_FALSE(answered->isCamera);
    EXPECT_EQ(answered->kind(), CameraDiscovery::Kind::videohub);
    EXPECT_GE(disctest::asked(fake, "system/product")[videohub], 1);

    // A silent camera is nobody's to name; a printer is never asked.
    EXPECT_EQ(heard.findsOf(camera), 0);
    EXPECT_EQ(disctest::asked(fake, "system/product").count(printer), 0u);
    for (const auto& e : disctest::events(fake)) EXPECT_NE(e.address, printer) << e.what << " " << e.path;

    // Each host once, however often its services were handled.
    for (const auto& host : {hyperDeck, videohub, extreme}) EXPECT_EQ(heard.findsOf(host), 1) << host;
    EXPECT_EQ(heard.finds.size(), 3u);
    EXPECT_TRUE(heard.services.empty());
    discovery.reset();
}

TEST(BonjourBrowse, CatalogueServicesAreReportedOnceWithADialableAddress) {
    AvahiNamespace ns;
    REQUIRE_AVAHI(ns);
    const std::string showMac = AvahiNamespace::hostAddress(7);
    const std::string secondMac = AvahiNamespace::hostAddress(8);
    ASSERT_TRUE(ns.publish(browseJoined({
        // Only a link-local address: nothing to dial.
        browseDevice("Link Local Mac", "_qlab._tcp", 53000, "Link-Local-Mac.local", "169.254.7.7"),
        browseDevice("Show Control", "_qlab._tcp", 53000, "Show-Control.local", showMac),
    }))) << ns.error();

    auto discovery = std::make_shared<CameraDiscovery>();
    BrowseHeard heard;
    heard.listen(*discovery);
    discovery->startBrowsing();
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard.servicesNamed("Show Control") > 0; }, browseWait));

    // A later service: the whole set is handled again, the first two too.
    ASSERT_TRUE(ns.publish(browseDevice("Second Show", "_qlab._tcp", 53000, "Second-Show.local", secondMac)))
        << ns.error();
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard.servicesNamed("Second Show") > 0; }, browseWait));

    FoundDevice want;
    want.host = showMac;
    want.name = "Show Control";
    want.evidence = "Bonjour _qlab._tcp";
    want.products = DeviceCatalog::productsForBonjour("_qlab._tcp");
    ASSERT_FALSE(want.products.empty());
    const auto first = std::find_if(heard.services.begin(), heard.services.end(),
                                    [](const auto& s) { return s.name == "Show Control"; });
    ASSERT_NE(first, heard.services.end());
    EXPECT_EQ(*first, want);
    EXPECT_EQ(heard.servicesNamed("Show Control"), 1);
    EXPECT_EQ(heard.servicesNamed("Second Show"), 1);
    EXPECT_EQ(heard.servicesNamed("Link Local Mac"), 0);
    EXPECT_EQ(heard.services.size(), 2u);
    EXPECT_TRUE(heard.finds.empty()) << "a catalogue service is not probed";
    discovery.reset();
}

TEST(BonjourBrowse, StoppingForgetsWhatWasReportedSoANewStartReportsAgain) {
    AvahiNamespace ns;
    REQUIRE_AVAHI(ns);
    const std::string hyperDeck = AvahiNamespace::hostAddress(2);
    const std::string showMac = AvahiNamespace::hostAddress(7);
    ASSERT_TRUE(ns.publish(browseJoined({
        browseDevice("HyperDeck Studio", "_blackmagic._tcp", 9993, "HyperDeck-Studio.local", hyperDeck),
        browseDevice("Show Control", "_qlab._tcp", 53000, "Show-Control.local", showMac),
    }))) << ns.error();

    auto discovery = std::make_shared<CameraDiscovery>();
    BrowseHeard heard;
    heard.listen(*discovery);
    discovery->startBrowsing();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return heard.findsOf(hyperDeck) == 1 && heard.servicesNamed("Show Control") == 1; }, browseWait));
    // A second start while browsing changes nothing.
    discovery->startBrowsing();

    discovery->stopBrowsing();
    discovery->startBrowsing();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return heard.findsOf(hyperDeck) == 2 && heard.servicesNamed("Show Control") == 2; }, browseWait))
        << heard.findsOf(hyperDeck) << " finds, " << heard.servicesNamed("Show Control") << " services";
    EXPECT_EQ(heard.finds[0], heard.finds[1]);
    EXPECT_EQ(heard.services[0], heard.services[1]);
    discovery.reset();
}

TEST(BonjourBrowse, VirtualNetworkInterfacesAreLeftOutUnlessAllowedAtTheStart) {
    // The daemon sees the network only through an interface named as a VPN
    // tunnel names its own.
    AvahiNamespace ns("tapbonjour0");
    REQUIRE_AVAHI(ns);
    const std::string hyperDeck = AvahiNamespace::hostAddress(2);
    ASSERT_TRUE(
        ns.publish(browseDevice("HyperDeck Studio", "_blackmagic._tcp", 9993, "HyperDeck-Studio.local", hyperDeck)))
        << ns.error();

    auto leftOut = std::make_shared<CameraDiscovery>();
    auto allowed = std::make_shared<CameraDiscovery>();
    allowed->allowVirtual = true;
    BrowseHeard leftOutHeard, allowedHeard;
    leftOutHeard.listen(*leftOut);
    allowedHeard.listen(*allowed);
    leftOut->startBrowsing();
    allowed->startBrowsing();
    // Both browse the same daemon at once: by the time one has found the
    // HyperDeck, the other has been told of it too.
    ASSERT_TRUE(testsupport::waitUntil([&] { return allowedHeard.findsOf(hyperDeck) == 1; }, browseWait));
    EXPECT_TRUE(leftOutHeard.finds.empty());

    // The switch counts from the next start.
    leftOut->allowVirtual = true;
    EXPECT_TRUE(leftOutHeard.finds.empty());
    leftOut->stopBrowsing();
    leftOut->startBrowsing();
    ASSERT_TRUE(testsupport::waitUntil([&] { return leftOutHeard.findsOf(hyperDeck) == 1; }, browseWait));
    leftOut.reset();
    allowed.reset();
}
