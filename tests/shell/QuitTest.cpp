/*
 * Checks how the application ends: when the operator is asked first, what a signal changes, and
 * what stops once the quit has begun. Tests built on the fixture start the application fully, then
 * call terminate(), which may put up a question, or terminateOnSignal(), which does not, and read
 * the outcome from the terminating flag. Signals go through QuitSignals, which must be installed
 * before one is raised and hands the number to the watching callback. The last test runs real UDP
 * traffic through a cue to see that input is still read after the quit while nothing is sent.
 */
#include "shell/ShellTestSupport.h"

#include "shell/QuitSignals.h"

#include <QCoreApplication>
#include <QMainWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

using namespace std::chrono_literals;
using shelltest::AlertSeen;
using shelltest::answerNextAlert;

namespace {
struct Quit : shelltest::Home {
    std::unique_ptr<AppDelegate> launched() {
        // Uses EXPECT, not ASSERT, in here because a fatal assertion can only return from a void
        // function.
        auto app = makeApp();
        app->applicationDidFinishLaunching();
        EXPECT_TRUE(app->launched);
        return app;
    }
};
} // namespace

TEST_F(Quit, WhileDisabledNothingIsAsked) {
    auto app = launched();
    AlertSeen seen;
    // Armed before terminate(), which returns only after the question has been answered.
    answerNextAlert("Cancel", &seen);
    app->terminate();
    EXPECT_TRUE(app->terminating);
    // The condition is never true, so this spends the full 50 ms, giving an alert that comes up
    // late time to be seen.
    testsupport::waitUntil([] { return false; }, 50ms);
    EXPECT_FALSE(seen.shown);
}

TEST_F(Quit, QuittingEndsTheDMXSendersStreams) {
    auto app = launched();
    ASSERT_EQ(app->dmxTx.set("sacn", 1, 1, 10, ""), "ok");
    app->terminate();
    ASSERT_TRUE(app->terminating);
    // Terminated: a level still passes the range checks but changes nothing.
    EXPECT_EQ(app->dmxTx.set("sacn", 1, 1, 20, ""), "ok");
    // The level of 20 was answered with "ok" yet not taken: the 10 set before the quit still
    // stands.
    EXPECT_EQ(app->dmxTx.level("sacn", 1, 1), 10);
}

TEST_F(Quit, WhileEnabledTheOperatorIsAskedFirst) {
    auto app = launched();
    app->setEnabled(true);

    AlertSeen seen;
    answerNextAlert("Cancel", &seen);
    app->terminate();
    EXPECT_EQ(seen.text, "Parlane is ENABLED. Are you sure you want to quit?");
    EXPECT_EQ(seen.informative, "");
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Cancel", "Quit anyway"}));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    // Cancelled: everything goes on as before.
    EXPECT_FALSE(app->terminating);
    EXPECT_TRUE(app->enabled);
    EXPECT_TRUE(app->gateOpen());

    AlertSeen again;
    answerNextAlert("Quit anyway", &again);
    app->terminate();
    EXPECT_TRUE(again.shown);
    EXPECT_TRUE(app->terminating);
}

TEST_F(Quit, ASignalQuitsWithoutAskingEvenWhileTheQuestionIsUp) {
    // Without the handlers in place, the SIGTERM raised below would end the test process by its
    // default action.
    ASSERT_TRUE(QuitSignals::install());
    auto app = launched();
    QuitSignals::watch([&](int signo) { app->terminateOnSignal(signo); });
    app->setEnabled(true);

    // Nobody answers the question; SIGTERM arrives while it is up.
    QTimer::singleShot(100, [] { ::raise(SIGTERM); });
    // Blocks in the question; the timer fires inside it after 100 ms, and the signal's quit must
    // both close the question and let this call return.
    app->terminate();
    EXPECT_TRUE(app->terminating);
    EXPECT_FALSE(app->quitQuestionOpen);
    auto lines = logLines(*app);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "quitting on SIGTERM");
}

TEST(QuitSignals, BothSignalsReachTheMainQueue) {
    shelltest::keepMainQueue();
    ASSERT_TRUE(QuitSignals::install());
    std::vector<int> got;
    QuitSignals::watch([&](int signo) { got.push_back(signo); });
    ::raise(SIGINT);
    ::raise(SIGTERM);
    // The callback runs later, from the main queue, so the test has to wait for both numbers; they
    // must come in the order raised.
    EXPECT_TRUE(testsupport::waitUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got, (std::vector<int>{SIGINT, SIGTERM}));
    EXPECT_EQ(QuitSignals::name(SIGINT), "SIGINT");
    EXPECT_EQ(QuitSignals::name(SIGTERM), "SIGTERM");
}

TEST_F(Quit, ClosingTheWindowDoesNotQuit) {
    auto app = launched();
    ASSERT_TRUE(app->window->isVisible());
    QTimer::singleShot(50, [&] { app->window->close(); });
    QTimer::singleShot(400, [] { QCoreApplication::exit(7); });
    // The close comes at 50 ms and exit(7) at 400 ms. Had the close ended the loop, exec() would
    // have returned early with a code other than 7.
    EXPECT_EQ(QCoreApplication::exec(), 7);  // not ended by the close
    ASSERT_TRUE(app->window);
    EXPECT_FALSE(app->window->isVisible());
    EXPECT_FALSE(app->terminating);
}

TEST_F(Quit, NoCueIsMatchedOrSentOnceTheQuitHasBegun) {
    // A desk that counts what reaches it.
    const int desk = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The port stays 0, so bind() picks a free one; getsockname() reads it back for the
    // destination below.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(desk, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t len = sizeof at;
    ::getsockname(desk, reinterpret_cast<sockaddr*>(&at), &len);
    // Empties the socket and returns the number of datagrams since the last call. The socket is
    // non-blocking, so recv() fails once nothing is left and the loop ends.
    const auto received = [desk] {
        int n = 0;
        char buf[2048];
        while (::recv(desk, buf, sizeof buf, 0) > 0) ++n;
        return n;
    };

    const int port = testsupport::freeUdpPort();
    saveLoopbackMachine();
    ParlaneDocument d;
    d.settings.oscInEnabled = true;
    d.settings.oscInPort = static_cast<std::uint16_t>(port);
    d.settings.oscInTCP = false;
    d.settings.oscDestinations = {OSCDestination{.name = "Desk", .host = "127.0.0.1", .port = ntohs(at.sin_port)}};
    CueEntry go;
    go.name = "Go";
    go.trigger = trigger::OscAddress{"/go"};
    go.actions = {action::OscSend{.dest = "Desk", .address = "/desk/go"}};
    d.entries = {go};
    auto app = launchWith(d);
    ASSERT_TRUE(app->launched);
    // With no debounce, the same address arriving again within a fraction of a millisecond can
    // fire the cue again.
    app->router.debounceDefaultMs = 0;
    app->setEnabled(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app->oscInUDP.contains("lo"); }));

    // A flood of cue-firing OSC, from before the signal until the end.
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // An OSC message of 8 bytes: the address "/go" and an empty type tag string, each
        // null-terminated and filled to 4 bytes.
        const char packet[] = {'/', 'g', 'o', 0, ',', 0, 0, 0};
        while (flooding) {
            ::sendto(s, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // a desk's pace, not a wait
        }
        ::close(s);
    });
    int before = 0;
    // Each call drains the socket, so the counts are added up until five sends prove that the cue
    // fires before the quit.
    EXPECT_TRUE(testsupport::waitUntil([&] { return (before += received()) >= 5; }, 30s));

    app->terminateOnSignal(SIGTERM);
    ASSERT_TRUE(app->terminating);
    // Loopback datagrams are in the desk's buffer once sent: these were sent
    // before the quit began.
    received();
    ASSERT_TRUE(app->oscArrivals.entry("lo"));
    // The baseline is taken after the quit; 300 more arrivals at 200 µs or more apart mean at
    // least 60 ms of flood met by the quitting application.
    const auto arrived = app->oscArrivals.entry("lo")->count;

    // The flood goes on being read, and fires nothing.
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return app->oscArrivals.entry("lo")->count >= arrived + 300; }, 30s));
    // Waits for the action queue, so that a send still queued there would reach the desk before
    // the final count.
    app->actionQueue->sync([] {});
    flooding = false;
    flood.join();
    EXPECT_EQ(received(), 0);
    ::close(desk);
    const auto lines = logLines(*app);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "quitting on SIGTERM"), lines.end());
}
