#include "shell/ShellTestSupport.h"

#include "shell/QuitSignals.h"

#include <QCoreApplication>
#include <QMainWindow>

#include <csignal>

using namespace std::chrono_literals;
using shelltest::AlertSeen;
using shelltest::answerNextAlert;

namespace {
struct Quit : shelltest::Home {
    std::unique_ptr<AppDelegate> launched() {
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
    answerNextAlert("Cancel", &seen);
    app->terminate();
    EXPECT_TRUE(app->terminating);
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
    ASSERT_TRUE(QuitSignals::install());
    auto app = launched();
    QuitSignals::watch([&](int signo) { app->terminateOnSignal(signo); });
    app->setEnabled(true);

    // Nobody answers the question; SIGTERM arrives while it is up.
    QTimer::singleShot(100, [] { ::raise(SIGTERM); });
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
    EXPECT_EQ(QCoreApplication::exec(), 7);  // not ended by the close
    ASSERT_TRUE(app->window);
    EXPECT_FALSE(app->window->isVisible());
    EXPECT_FALSE(app->terminating);
}
