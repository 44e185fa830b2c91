// The X servers the tests start for themselves, side by side as ctest runs
// them and each in a network namespace of its own as the program's tests
// run them: each holds a display number no other server holds, its clients
// reach it and no other, and it leaves no lock behind. Both ways of starting one: the program tests' XServer and
// with_xvfb.sh, which runs the X server tests.
#include "support/NetnsThread.h"
#include "support/TestSupport.h"
#include "support/XServer.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace xservertest {

namespace fs = std::filesystem;

// The pid written in the display's lock file, 0 when there is none.
long lockHolder(int number) {
    std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
    long pid = 0;
    lock >> pid;
    return pid;
}

// Whether the server `pid`, ended, left its lock behind on `number`: the
// lock is what keeps a number from every later server. Beside other tests
// another server may take the number the moment it is free, and a lock
// naming that server is its own. (A socket file left behind blocks nothing:
// the next server on the number replaces it. Xvfb in a network namespace
// of a busy machine now and then leaves its file after it ends.)
bool leftBehind(int number, long pid) { return lockHolder(number) == pid; }

// with_xvfb.sh running a command that says its display and then waits for
// `stop` to appear.
class Wrapped {
public:
    explicit Wrapped(const fs::path& stop) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("STOP", QString::fromStdString(stop.string()));
        process_.setProcessEnvironment(env);
        process_.start(QString::fromStdString((fs::path(PARLANE_PEERS) / ".." / "support" / "with_xvfb.sh").string()),
                       {"sh", "-c", "echo \"$DISPLAY\"; while [ ! -e \"$STOP\" ]; do sleep 0.05; done"});
    }
    ~Wrapped() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(int(testsupport::patience.count()));
        }
    }
    // The display number the command was given, -1 when it said none.
    int number() {
        testsupport::waitUntil([&] {
            said_ += process_.readAllStandardOutput().toStdString();
            return said_.find('\n') != std::string::npos || process_.state() == QProcess::NotRunning;
        });
        if (said_.size() < 3 || said_[0] != ':') return -1;
        return std::atoi(said_.c_str() + 1);
    }
    bool endsWell() {
        return process_.waitForFinished(int(testsupport::patience.count())) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    std::string errors() { return process_.readAllStandardError().toStdString(); }

private:
    QProcess process_;
    std::string said_;
};

}  // namespace xservertest

using namespace xservertest;

TEST(XServers, SideBySideInNamespacesOfTheirOwnEachHoldsANumberOfItsOwnAndLeavesNothingBehind) {
    int numbers[2] = {-1, -1};
    long pids[2] = {0, 0};
    {
        NetnsHere one;
        REQUIRE_NETNS(one);
        testsupport::XServer first;
        ASSERT_TRUE(first.up()) << first.why();
        {
            NetnsHere other;
            REQUIRE_NETNS(other);
            testsupport::XServer second;
            ASSERT_TRUE(second.up()) << second.why();
            numbers[0] = first.number();
            numbers[1] = second.number();
            pids[0] = first.pid();
            pids[1] = second.pid();
            EXPECT_NE(first.display(), second.display());
            EXPECT_EQ(lockHolder(first.number()), first.pid());
            EXPECT_EQ(lockHolder(second.number()), second.pid());
            // A client here reaches this namespace's server.
            EXPECT_EQ(testsupport::XServer::servedBy(second.number()), second.pid());
        }
        EXPECT_EQ(testsupport::XServer::servedBy(first.number()), first.pid());
    }
    for (int i : {0, 1}) EXPECT_FALSE(leftBehind(numbers[i], pids[i])) << ":" << numbers[i];
}

TEST(XServers, WithXvfbGivesCommandsSideBySideDisplaysOfTheirOwnAndLeavesNothingBehind) {
    testsupport::TempDir dir;
    const fs::path stop = dir.path() / "stop";
    int numbers[2] = {-1, -1};
    long pids[2] = {0, 0};
    {
        NetnsHere one;
        REQUIRE_NETNS(one);
        Wrapped first(stop);
        NetnsHere other;
        REQUIRE_NETNS(other);
        Wrapped second(stop);
        numbers[0] = first.number();
        numbers[1] = second.number();
        ASSERT_GE(numbers[0], 0) << first.errors();
        ASSERT_GE(numbers[1], 0) << second.errors();
        EXPECT_NE(numbers[0], numbers[1]);
        EXPECT_GT(lockHolder(numbers[0]), 0);
        EXPECT_GT(lockHolder(numbers[1]), 0);
        EXPECT_NE(lockHolder(numbers[0]), lockHolder(numbers[1]));
        pids[0] = lockHolder(numbers[0]);
        pids[1] = lockHolder(numbers[1]);
        std::ofstream(stop).put('\n');
        EXPECT_TRUE(first.endsWell()) << first.errors();
        EXPECT_TRUE(second.endsWell()) << second.errors();
    }
    for (int i : {0, 1}) EXPECT_FALSE(leftBehind(numbers[i], pids[i])) << ":" << numbers[i];
}
