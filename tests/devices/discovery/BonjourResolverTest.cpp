// A catalogue service becomes a device only through an address that can be
// dialled. The resolver must name the service as Bonjour knows it, take the
// first report's first routable IPv4 address, answer exactly once (also when
// the lookup never answers, and when the completion drops the resolver) and
// answer on the thread that started it.
#include "devices/discovery/BonjourResolver.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::AvahiAddress;
using ResolverReport = std::optional<std::vector<AvahiAddress>>;

AvahiAddress resolverV4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return {AF_INET, {a, b, c, d}};
}

AvahiAddress resolverV6Local() {
    std::vector<std::uint8_t> bytes(16, 0);
    bytes[0] = 0xfe;
    bytes[1] = 0x80;
    bytes[15] = 7;
    return {AF_INET6, bytes};
}

// A lookup the test answers by hand, from a thread of its own as the
// daemon's answers come, and that counts its cancellations.
struct ResolverScriptedLookup {
    struct Asked {
        std::string name, type, domain;
    };
    std::optional<Asked> asked;
    platform::AvahiHop hop;
    BonjourResolver::Reports report;
    std::shared_ptr<int> cancelled = std::make_shared<int>(0);

    struct Request final : platform::AvahiRequest {
        std::shared_ptr<int> cancelled;
        void cancel() override { ++*cancelled; }
    };

    BonjourResolver::Lookup lookup() {
        return [this](const std::string& name, const std::string& type, const std::string& domain, platform::AvahiHop h,
                      BonjourResolver::Reports r) -> std::unique_ptr<platform::AvahiRequest> {
            asked = Asked{name, type, domain};
            hop = std::move(h);
            report = std::move(r);
            auto request = std::make_unique<Request>();
            request->cancelled = cancelled;
            return request;
        };
    }

    // Sends one report from another thread, as the daemon's thread would.
    void send(ResolverReport r) {
        std::thread([this, r] { hop([this, r] { report(r); }); }).join();
    }
};

struct ResolverOutcome {
    int calls = 0;
    std::optional<std::string> address;
    const BonjourResolver* by = nullptr;
    QThread* thread = nullptr;
};

BonjourResolver::Done resolverRecord(ResolverOutcome& out) {
    return [&out](std::optional<std::string> address, const BonjourResolver* resolver) {
        ++out.calls;
        out.address = std::move(address);
        out.by = resolver;
        out.thread = QThread::currentThread();
    };
}

}  // namespace

TEST(BonjourResolver, NamesTheServiceAsBonjourKnowsIt) {
    struct Case {
        std::string type, domain;
        std::string wantType, wantDomain;
    };
    const std::vector<Case> cases = {
        {"_qlab._tcp", "", "_qlab._tcp.", "local."},
        {"_qlab._tcp.", "local.", "_qlab._tcp.", "local."},
        {"_qlab._tcp", "example.", "_qlab._tcp.", "example."},
        {"", "", ".", "local."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " in '" + c.domain + "'");
        ResolverScriptedLookup lookup;
        ResolverOutcome out;
        BonjourResolver resolver("Show Mac", c.type, c.domain, resolverRecord(out), lookup.lookup());
        EXPECT_FALSE(lookup.asked) << "nothing is asked before start()";
        resolver.start();
        ASSERT_TRUE(lookup.asked);
        EXPECT_EQ(lookup.asked->name, "Show Mac");
        EXPECT_EQ(lookup.asked->type, c.wantType);
        EXPECT_EQ(lookup.asked->domain, c.wantDomain);
        EXPECT_EQ(resolver.type(), c.wantType);
        EXPECT_EQ(resolver.domain(), c.wantDomain);
    }
}

TEST(BonjourResolver, TheFirstReportDecidesOnce) {
    struct Case {
        std::string what;
        std::vector<ResolverReport> reports;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {"a link-local address before a routable one",
         {std::vector{resolverV4(169, 254, 10, 20), resolverV4(192, 168, 1, 30)}},
         "192.168.1.30"},
        {"IPv6 only", {std::vector{resolverV6Local()}}, std::nullopt},
        {"link-local only", {std::vector{resolverV4(169, 254, 7, 7)}}, std::nullopt},
        {"no address", {std::vector<AvahiAddress>{}}, std::nullopt},
        {"the lookup failed", {std::nullopt}, std::nullopt},
        {"a second report after a routable one",
         {std::vector{resolverV4(10, 1, 2, 3)}, std::vector{resolverV4(10, 9, 9, 9)}},
         "10.1.2.3"},
        {"a routable report after a link-local one",
         {std::vector{resolverV4(169, 254, 1, 1)}, std::vector{resolverV4(10, 9, 9, 9)}},
         std::nullopt},
        {"a failure after an answer", {std::vector{resolverV4(10, 1, 2, 3)}, std::nullopt}, "10.1.2.3"},
        // Bytes that are no IPv4 address are passed over, never read past.
        {"malformed blocks",
         {std::vector{AvahiAddress{AF_INET, {10, 1}}, AvahiAddress{AF_INET6, {10, 1, 2, 3}}, resolverV4(10, 4, 4, 4)}},
         "10.4.4.4"},
        // 169.254 only at the start is link-local.
        {"an address holding 169.254 further on", {std::vector{resolverV4(10, 169, 254, 1)}}, "10.169.254.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResolverScriptedLookup lookup;
        ResolverOutcome out;
        BonjourResolver resolver("Show Mac", "_qlab._tcp", "", resolverRecord(out), lookup.lookup());
        resolver.start();
        for (const auto& r : c.reports) lookup.send(r);
        ASSERT_TRUE(testsupport::waitUntil([&] { return out.calls > 0; }));
        // Let every later report arrive before counting.
        QCoreApplication::processEvents();
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.address, c.want);
        EXPECT_EQ(out.by, &resolver);
        EXPECT_EQ(out.thread, QThread::currentThread()) << "the completion runs where start() was called";
        EXPECT_TRUE(resolver.finished());
        EXPECT_GE(*lookup.cancelled, 1) << "a finished resolver stops its lookup";
    }
}

TEST(BonjourResolver, NoAnswerWithinTheLimitFinishesWithNothing) {
    ResolverScriptedLookup lookup;
    ResolverOutcome out;
    BonjourResolver resolver("Show Mac", "_qlab._tcp", "", resolverRecord(out), lookup.lookup(),
                             BonjourResolver::Timing{std::chrono::milliseconds(50)});
    resolver.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return out.calls > 0; }));
    EXPECT_EQ(out.address, std::nullopt);
    EXPECT_EQ(*lookup.cancelled, 1);
    // A report that comes after the limit changes nothing.
    lookup.send(std::vector{resolverV4(10, 1, 2, 3)});
    QCoreApplication::processEvents();
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.address, std::nullopt);
}

TEST(BonjourResolver, TheOwnerMayDropItInItsCompletion) {
    // As discovery does: the completion removes the resolver from its list.
    ResolverScriptedLookup lookup;
    std::vector<std::unique_ptr<BonjourResolver>> owned;
    std::optional<std::string> got;
    int calls = 0;
    owned.push_back(std::make_unique<BonjourResolver>(
        "Show Mac", "_qlab._tcp", "",
        [&](std::optional<std::string> address, const BonjourResolver* resolver) {
            ++calls;
            got = address;
            std::erase_if(owned, [resolver](const auto& r) { return r.get() == resolver; });
        },
        lookup.lookup(), BonjourResolver::Timing{std::chrono::milliseconds(200)}));
    owned.back()->start();
    lookup.send(std::vector{resolverV4(10, 1, 2, 3)});
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }));
    EXPECT_TRUE(owned.empty());
    EXPECT_EQ(got, "10.1.2.3");
    // A late report does not reach the dropped resolver.
    lookup.send(std::vector{resolverV4(10, 9, 9, 9)});
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}
