// ZeroTier network names asked of a stand-in ZeroTier service on 127.0.0.1
// (tests/peers/zerotier_service.py), with the times shortened.
#include "FakeNetworkManager.h"
#include "net/NetIfaces.h"
#include "net/ZeroTierNames.h"
#include "support/FakeZeroTier.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using testsupport::FakeZeroTier;
using testsupport::waitUntil;
using Names = NetIfaces::NameMap;

namespace {

const std::string token = "s3cr3tt0k3nfortheservice";
const std::string stage = R"([{"id":"8056c2e21c000001","portDeviceName":"lo","name":"Stage network"},
                              {"id":"8056c2e21c000002","portDeviceName":"zt9","name":""}])";

// Every Qt message while a test runs: nothing here may say anything, and
// the token must never be in what is said.
std::vector<std::string>* heard = nullptr;
void hear(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (heard) heard->push_back(text.toStdString());
}

class ZeroTier : public ::testing::Test {
protected:
    void SetUp() override {
        heard = &messages;
        previous = qInstallMessageHandler(hear);
        // No connection names from whatever system bus this machine has:
        // this process's system bus is a folder of its own where no daemon
        // runs outside the tests that start one. libdbus reads the address
        // once per process, so it is checked here, never changed: a
        // changed address would stay in force for every later test.
        const char* bus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        ASSERT_NE(bus, nullptr);
        ASSERT_EQ(std::string(bus), "unix:path=" + systemBusFolder() + "/bus");
    }
    void TearDown() override {
        NetIfaces::useZeroTierNames(nullptr);
        qInstallMessageHandler(previous);
        heard = nullptr;
        EXPECT_EQ(messages, std::vector<std::string>{});
    }

    static ZeroTierFiles::Paths filesOf(const FakeZeroTier& service) {
        return {service.portFile(), {service.tokenFile()}};
    }

    // Asks once and waits for the question to end.
    static bool askAndWait(ZeroTierNames& names, std::chrono::milliseconds timeout = testsupport::patience) {
        bool ended = false;
        names.refresh([&ended] { ended = true; });
        return waitUntil([&] { return ended; }, timeout);
    }

    testsupport::TempDir dir;
    std::vector<std::string> messages;
    QtMessageHandler previous = nullptr;
};

void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

TEST_F(ZeroTier, TheNetworkNameBecomesTheInterfacesDisplayName) {
    FakeZeroTier service(dir.path(), token, stage);
    ASSERT_TRUE(service.ok());
    NetIfaces::useZeroTierNames(ZeroTierNames::create(filesOf(service)));

    EXPECT_FALSE(NetIfaces::zeroTierNamesKnown());
    bool ended = false;
    NetIfaces::refreshZeroTierNames([&ended] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended; }));

    // One request, to this machine, carrying the token.
    EXPECT_EQ(service.requests(),
              std::vector<std::string>{"GET /network token-ok 127.0.0.1:" + std::to_string(service.port())});
    EXPECT_EQ(NetIfaces::zeroTierNames(), (Names{{"lo", "Stage network"}}));
    EXPECT_TRUE(NetIfaces::zeroTierNamesKnown());
    const auto all = NetIfaces::all();
    auto lo = std::find_if(all.begin(), all.end(), [](const NetInterface& i) { return i.name == "lo"; });
    ASSERT_NE(lo, all.end());
    EXPECT_EQ(*lo, (NetInterface{"lo", "Stage network", "127.0.0.1", "255.0.0.0"}));
    EXPECT_EQ(service.requests().size(), 1u);  // the list asked nothing more
}

TEST_F(ZeroTier, AnswersThatNameNothing) {
    // Each is trusted like any good answer, but names nothing: the
    // supervision tick keeps asking.
    struct Case {
        const char* what;
        std::string serviceToken;
        FakeZeroTier::Options options;
        std::string wantRequest;
    };
    const Case cases[] = {
        {"the wrong token", "anothertoken", {}, "GET /network token-wrong"},
        {"a redirect, not followed", token, {.redirect = true}, "GET /network token-ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeZeroTier service(dir.path(), c.serviceToken, stage, c.options);
        ASSERT_TRUE(service.ok());
        write(dir.path() / "ours", token);
        auto names = ZeroTierNames::create(ZeroTierFiles::Paths{service.portFile(), {dir.path() / "ours"}});
        ASSERT_TRUE(askAndWait(*names));
        EXPECT_EQ(names->names(), Names{});
        EXPECT_FALSE(names->known());
        const std::string host = " 127.0.0.1:" + std::to_string(service.port());
        EXPECT_EQ(service.requests(), std::vector<std::string>{c.wantRequest + host});

        // Trusted: reading the names asks nothing for a minute ...
        for (int i = 0; i < 3; ++i) EXPECT_EQ(names->names(), Names{});
        waitUntil([] { return false; }, 200ms);
        EXPECT_EQ(service.requests().size(), 1u);
        // ... while asking outright, as the tick does, asks again.
        ASSERT_TRUE(askAndWait(*names));
        EXPECT_EQ(service.requests().size(), 2u);
    }
}

TEST_F(ZeroTier, MissingOrUnreadableFilesAskNothing) {
    FakeZeroTier service(dir.path(), token, stage);
    ASSERT_TRUE(service.ok());
    std::filesystem::create_directory(dir.path() / "elsewhere");
    FakeZeroTier elsewhere(dir.path() / "elsewhere", token, stage, {.host = "127.0.0.2"});
    ASSERT_TRUE(elsewhere.ok());
    const auto missing = dir.path() / "missing";
    const auto folder = dir.path() / "folder";
    std::filesystem::create_directory(folder);
    const auto portText = dir.path() / "port-text";
    const auto emptyToken = dir.path() / "empty-token";
    write(emptyToken, "\n");

    struct Case {
        const char* what;
        std::string portFileText;  // written to portText when not empty
        ZeroTierFiles::Paths files;
    };
    const Case cases[] = {
        {"no port file", "", {missing, {service.tokenFile()}}},
        {"a folder for a port file", "", {folder, {service.tokenFile()}}},
        {"no token file", "", {service.portFile(), {missing, missing}}},
        {"token files unreadable or empty", "", {service.portFile(), {folder, emptyToken}}},
        {"a port file naming another host", "1@127.0.0.2:" + std::to_string(elsewhere.port()),
         {portText, {service.tokenFile()}}},
        {"a port file with a path", std::to_string(service.port()) + "/x", {portText, {service.tokenFile()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.portFileText.empty()) write(portText, c.portFileText);
        auto names = ZeroTierNames::create(c.files);
        ASSERT_TRUE(askAndWait(*names));
        EXPECT_EQ(names->names(), Names{});
        EXPECT_FALSE(names->known());
    }
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(service.requests(), std::vector<std::string>{});
    EXPECT_EQ(elsewhere.requests(), std::vector<std::string>{});

    // The user's token missing, the system's copy is used.
    auto names = ZeroTierNames::create(ZeroTierFiles::Paths{service.portFile(), {missing, service.tokenFile()}});
    ASSERT_TRUE(askAndWait(*names));
    EXPECT_TRUE(names->known());
}

TEST_F(ZeroTier, AStaleAnswerIsReturnedAtOnceWhileOneQuestionRuns) {
    FakeZeroTier service(dir.path(), token, R"([{"portDeviceName":"zt0","name":"Stage"}])", {.delaySeconds = 0.3});
    ASSERT_TRUE(service.ok());
    auto names = ZeroTierNames::create(filesOf(service), {.trustSeconds = 1.0});
    ASSERT_TRUE(askAndWait(*names));
    const Names first{{"zt0", "Stage"}};
    EXPECT_EQ(names->names(), first);
    EXPECT_EQ(names->names(), first);
    EXPECT_EQ(service.requests().size(), 1u);

    service.setReply(R"([{"portDeviceName":"zt0","name":"Stage B"}])");
    waitUntil([] { return false; }, 1100ms);
    // Past the trust: the old answer at once, without waiting for the new.
    EXPECT_EQ(names->names(), first);
    // Every reading while the question runs asks nothing more.
    EXPECT_TRUE(waitUntil([&] { return names->names() == Names{{"zt0", "Stage B"}}; }));
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(service.requests().size(), 2u);
}

TEST_F(ZeroTier, AReplyAfterTheWaitIsDropped) {
    FakeZeroTier service(dir.path(), token, stage, {.delaySeconds = 1.0});
    ASSERT_TRUE(service.ok());
    auto names = ZeroTierNames::create(filesOf(service), {.requestSeconds = 10.0, .answerSeconds = 0.3});
    ASSERT_TRUE(askAndWait(*names, 900ms));  // ended by the wait, not by the reply
    EXPECT_EQ(names->names(), Names{});
    // Long after the service has answered, the answer is still the empty one.
    waitUntil([] { return false; }, 1500ms);
    EXPECT_EQ(names->names(), Names{});
    EXPECT_FALSE(names->known());
    EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(ZeroTier, CallbacksRunOnTheMainQueueInCallOrderOncePerQuestion) {
    FakeZeroTier service(dir.path(), token, stage, {.delaySeconds = 0.3});
    ASSERT_TRUE(service.ok());
    auto names = ZeroTierNames::create(filesOf(service));

    struct Run { std::string name; bool onMain; std::size_t requests; };
    std::vector<Run> runs;
    auto note = [&](std::string name) {
        return [&runs, &service, name] {
            runs.push_back({name, QThread::currentThread() == QCoreApplication::instance()->thread(),
                            service.requests().size()});
        };
    };
    names->refresh([&, first = note("a")] {
        first();
        // Given after the list of this question was taken: waits for the next.
        names->refresh(note("d"));
    });
    std::thread([&] { names->refresh(note("b")); }).join();  // as a DMX queue would
    names->refresh(note("c"));
    ASSERT_TRUE(waitUntil([&] { return runs.size() == 4; }));
    waitUntil([] { return false; }, 100ms);

    ASSERT_EQ(runs.size(), 4u);
    const char* order[] = {"a", "b", "c", "d"};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].name, order[i]);
        EXPECT_TRUE(runs[i].onMain) << runs[i].name;
        EXPECT_EQ(runs[i].requests, i < 3 ? 1u : 2u) << runs[i].name;
    }
    EXPECT_EQ(service.requests().size(), 2u);
}
