// The Avahi layer against a real avahi-daemon in a namespace of the test's
// own: what a browser hands on is the whole current set at every change,
// services and .local host names resolve through the daemon itself, and
// every answer arrives through the caller's hop. Without a daemon the
// session fails at once and says so in one line.
#include "devices/discovery/AvahiNamespace.h"
#include "devices/discovery/CameraDiscovery.h"
#include "platform/AvahiSession.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using testsupport::AvahiNamespace;
using testsupport::AvahiPublication;

namespace {

// A hop to the test's own thread, which notes that it was used.
struct SessionHopToTest {
    std::shared_ptr<int> hops = std::make_shared<int>(0);
    platform::AvahiHop hop() {
        return [hops = hops](std::function<void()> work) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [hops, work = std::move(work)] {
                    ++*hops;
                    work();
                },
                Qt::QueuedConnection);
        };
    }
};

bool sessionHas(const std::vector<platform::AvahiService>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const auto& s) { return s.name == name; });
}

}  // namespace

TEST(AvahiSessionNamespace, BrowsesResolvesAndLooksUpThroughTheDaemon) {
    AvahiNamespace ns;
    REQUIRE_AVAHI(ns);
    ASSERT_TRUE(ns.publish({
        AvahiPublication::service("Studio Camera 4K", "_blackmagic._tcp", 80, "Studio-Camera-4K.local"),
        AvahiPublication::service("HyperDeck Studio", "_blackmagic._tcp", 9993, "HyperDeck-Studio.local"),
        AvahiPublication::address("Studio-Camera-4K.local", AvahiNamespace::hostAddress(2)),
        AvahiPublication::address("HyperDeck-Studio.local", AvahiNamespace::hostAddress(3)),
    })) << ns.error();

    const auto session = platform::AvahiSession::open();
    ASSERT_TRUE(session->usable()) << session->failure();
    SessionHopToTest toTest;
    std::vector<std::vector<platform::AvahiService>> seen;
    const auto browse =
        session->browse("_blackmagic._tcp", {}, toTest.hop(), [&](auto results) { seen.push_back(results); });
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !seen.empty() && seen.back().size() == 2; }, testsupport::patience));
    EXPECT_TRUE(sessionHas(seen.back(), "Studio Camera 4K"));
    EXPECT_TRUE(sessionHas(seen.back(), "HyperDeck Studio"));
    for (const auto& s : seen.back()) {
        EXPECT_EQ(s.type, "_blackmagic._tcp");
        EXPECT_EQ(s.domain, "local");
    }

    // A service and a host name resolve through the daemon.
    std::optional<std::optional<std::vector<platform::AvahiAddress>>> report;
    const auto service = session->resolveService("Studio Camera 4K", "_blackmagic._tcp.", "local.", toTest.hop(),
                                                 [&](auto r) { report = r; });
    std::optional<std::optional<std::string>> host;
    const auto lookup = session->resolveHost("HyperDeck-Studio.local", toTest.hop(), [&](auto a) { host = a; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return report && host; }, testsupport::patience));
    ASSERT_TRUE(*report);
    ASSERT_EQ((*report)->size(), 1u);
    EXPECT_EQ((*report)->front(), (platform::AvahiAddress{AF_INET, {10, 44, 0, 2}}));
    EXPECT_EQ(*host, AvahiNamespace::hostAddress(3));

    // A service that goes is gone from the next set handed on: the set is
    // whole every time, not a list of changes.
    ns.withdraw("HyperDeck Studio|_blackmagic._tcp");
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.back().size() == 1; }, testsupport::patience));
    EXPECT_TRUE(sessionHas(seen.back(), "Studio Camera 4K"));

    // A cancelled browser hands on nothing more.
    const std::size_t setsBefore = seen.size();
    browse->cancel();
    ns.withdraw("Studio Camera 4K|_blackmagic._tcp");
    ASSERT_TRUE(ns.publish(
        {AvahiPublication::service("Micro Studio Camera", "_blackmagic._tcp", 80, "Studio-Camera-4K.local")}))
        << ns.error();
    // The daemon answers another browse of the same type, so the change has
    // been made known by then.
    std::vector<platform::AvahiService> later;
    const auto second = session->browse("_blackmagic._tcp", {}, toTest.hop(), [&](auto r) { later = r; });
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return sessionHas(later, "Micro Studio Camera"); }, testsupport::patience));
    EXPECT_EQ(seen.size(), setsBefore);
}

TEST(AvahiSessionNamespace, AHostNameWithoutAnAddressAnswersNothingOnce) {
    AvahiNamespace ns;
    REQUIRE_AVAHI(ns);
    const auto session = platform::AvahiSession::open();
    ASSERT_TRUE(session->usable()) << session->failure();
    SessionHopToTest toTest;
    struct Case {
        std::string name;
        int calls = 0;
        std::optional<std::string> got = "unset";
        std::unique_ptr<platform::AvahiRequest> request;
    };
    // Not a host name at all (refused before the daemon is asked), and a
    // name nobody answers for (the daemon gives up after its own time).
    std::vector<Case> cases(2);
    cases[0].name = "no..such";
    cases[1].name = "Nobody-Here.local";
    for (auto& c : cases)
        c.request = session->resolveHost(c.name, toTest.hop(), [&c](auto a) {
            ++c.calls;
            c.got = a;
        });
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return std::all_of(cases.begin(), cases.end(), [](const Case& c) { return c.calls > 0; }); },
        std::chrono::seconds(20)));
    QCoreApplication::processEvents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.calls, 1);
        EXPECT_EQ(c.got, std::nullopt);
    }
}

TEST(AvahiSessionNoDaemon, FailsAtOnceSaysSoOnceAndFindsNothing) {
    // The namespace's bus without its daemon: the bus answers, nobody on it
    // is Avahi.
    std::optional<AvahiNamespace> ns;
    ns.emplace();
    REQUIRE_AVAHI(*ns);
    ns.reset();

    std::mutex m;
    std::vector<std::string> lines;
    platform::setAvahiLog([&](const std::string& line) {
        std::lock_guard lock(m);
        lines.push_back(line);
    });
    const auto session = platform::AvahiSession::open();
    EXPECT_FALSE(session->usable());
    EXPECT_EQ(session->failure(), "Daemon not running");

    // Nothing is found, and every lookup still answers once, with nothing.
    SessionHopToTest toTest;
    int browsed = 0;
    const auto browse = session->browse("_blackmagic._tcp", {}, toTest.hop(), [&](auto) { ++browsed; });
    std::optional<std::optional<std::string>> host;
    const auto lookup = session->resolveHost("HyperDeck-Studio.local", toTest.hop(), [&](auto a) { host = a; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return host.has_value(); }));
    EXPECT_EQ(*host, std::nullopt);

    // The discovery opens a session at every start: still one line.
    auto discovery = std::make_shared<CameraDiscovery>();
    int found = 0;
    discovery->onFound = [&](const CameraDiscovery::Found&) { ++found; };
    discovery->onService = [&](const FoundDevice&) { ++found; };
    discovery->startBrowsing();
    discovery->stopBrowsing();
    discovery->startBrowsing();
    QCoreApplication::processEvents();
    EXPECT_EQ(browsed, 0);
    EXPECT_EQ(found, 0);
    {
        std::lock_guard lock(m);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0],
                  "Bonjour is off: the Avahi daemon cannot be reached (Daemon not running) — nothing is found");
    }
    discovery.reset();
    platform::setAvahiLog(nullptr);
}
