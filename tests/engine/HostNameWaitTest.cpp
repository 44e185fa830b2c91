// A send to a destination given by host name, while the name's first lookup
// is still running: the step waits for the answer on the action queue's own
// timeline (other lists go on meanwhile) and sends, or gives up after its
// limit with the lookup's text. Pinned sends too.
#include "engine/EngineApp.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A UDP socket on 127.0.0.1 that tells how many datagrams it got.
struct Receiver {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int port = 0;
    Receiver() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        timeval tv{0, 20'000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Receiver() { ::close(fd); }
    int count() {
        int n = 0;
        char buf[512];
        while (::recv(fd, buf, sizeof buf, 0) > 0) ++n;
        return n;
    }
};

struct NameWait : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};
    Receiver desk;
    // A name server that takes its time, and is told when to answer. Its
    // lookup thread may outlive the test, so the flag is shared with it.
    std::shared_ptr<std::atomic<bool>> told = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool>& answer = *told;
    HostResolver slow{[told = told](const std::string&) -> std::optional<std::string> {
                          while (!*told) std::this_thread::sleep_for(5ms);
                          return "127.0.0.1";
                      },
                      HostResolver::Timing{}};

    void SetUp() override {
        app.hostResolver = &slow;
        app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
        app.doc.settings.oscDestinations = {OSCDestination{
            .name = "Desk", .host = "desk.example", .port = static_cast<std::uint16_t>(desk.port)}};
    }

    std::vector<std::string> rows(const std::string& source) {
        std::vector<std::string> out;
        for (const auto& r : app.rows)
            if (r.source == source) out.push_back(r.proto + " " + r.message);
        return out;
    }
};

const Action kGo = action::OscSend{.dest = "Desk", .address = "/go", .args = {}};

} // namespace

TEST_F(NameWait, TheFirstSendWaitsForTheNameAndOtherListsGoOnMeanwhile) {
    app.execute({kGo}, "Go", true);
    app.execute({action::LogMessage{.text = "meanwhile"}}, "Other", true);
    // The other list ran while the first waits for its name.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !rows("Other").empty(); }));
    EXPECT_TRUE(rows("Go").empty());
    EXPECT_EQ(desk.count(), 0);

    answer = true;
    ASSERT_TRUE(testsupport::waitUntil([&] { return !rows("Go").empty(); }));
    EXPECT_EQ(rows("Go"), (std::vector<std::string>{"SEND osc Desk /go → ok"}));
    EXPECT_EQ(desk.count(), 1);
}

TEST_F(NameWait, APinnedSendWaitsTooAndTheWaitHasALimit) {
    app.machine.slotInterfaces["Desk"] = "lo";
    app.execute({kGo}, "Pinned", true);
    testsupport::waitUntil([] { return false; }, 100ms);
    EXPECT_TRUE(rows("Pinned").empty());
    answer = true;
    ASSERT_TRUE(testsupport::waitUntil([&] { return !rows("Pinned").empty(); }));
    EXPECT_EQ(rows("Pinned"), (std::vector<std::string>{"SEND osc Desk /go → ok"}));
    EXPECT_EQ(desk.count(), 1);

    // A name that is never answered: refused once the wait runs out.
    answer = false;
    app.nameWait.limit = 150ms;
    app.doc.settings.oscDestinations[0].host = "other.example";
    app.execute({kGo}, "Late", true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !rows("Late").empty(); }, testsupport::patience));
    EXPECT_EQ(rows("Late"), (std::vector<std::string>{"FAULT osc Desk /go → " +
                                                      HostResolver::pendingText("other.example")}));
    answer = true;  // lets the lookup thread finish
}

TEST_F(NameWait, DisablingTheShowHaltsAListWaitingForAName) {
    app.setEnabled(true);
    app.execute({kGo}, "Cue", false);
    testsupport::waitUntil([] { return false; }, 50ms);
    app.setEnabled(false);
    answer = true;
    ASSERT_TRUE(testsupport::waitUntil([&] { return !rows("Cue").empty(); }));
    EXPECT_EQ(rows("Cue"), (std::vector<std::string>{"FAULT halted — DISABLED mid-sequence"}));
    EXPECT_EQ(desk.count(), 0);
}

TEST(WarmHostNames, EveryDestinationAndDeviceHostIsLookedUpOnce) {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};
    std::mutex lock;
    std::set<std::string> asked;
    HostResolver resolver{[&](const std::string& name) -> std::optional<std::string> {
                              std::lock_guard l(lock);
                              asked.insert(name);
                              return "127.0.0.1";
                          },
                          HostResolver::Timing{}};
    app.hostResolver = &resolver;
    app.doc.settings.oscDestinations = {OSCDestination{.name = "A", .host = "desk.local", .port = 1},
                                        OSCDestination{.name = "B", .host = "127.0.0.5", .port = 1}};
    app.doc.settings.hyperdecks = std::vector<HyperDeckDef>{HyperDeckDef{.name = "Deck", .host = "deck.local:9993"}};
    app.warmHostNames();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        std::lock_guard l(lock);
        return asked.size() == 2;
    }));
    std::lock_guard l(lock);
    EXPECT_EQ(asked, (std::set<std::string>{"desk.local", "deck.local"}));
}
