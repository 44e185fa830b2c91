#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

TEST(SingleInstance, ASecondCopyFindsTheFirstAndRaisesIt) {
    testsupport::TempDir dir;
    auto path = (dir.path() / "instance.sock").string();
    platform::SingleInstance first(path);
    EXPECT_FALSE(first.anotherIsRunning(100));
    int raised = 0;
    ASSERT_EQ(first.listen([&] { ++raised; }), "");

    // The second copy probes from another thread, as another process would
    // while the first copy's event loop runs.
    std::atomic<int> answer{-1};
    std::thread second([&] {
        platform::SingleInstance other(path);
        answer = other.anotherIsRunning(2000) ? 1 : 0;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return answer >= 0 && raised == 1; }));
    second.join();
    EXPECT_EQ(answer, 1);
}

TEST(SingleInstance, ASocketLeftByACrashedCopyIsTakenOver) {
    testsupport::TempDir dir;
    auto path = (dir.path() / "instance.sock").string();
    // A bound but closed Unix socket: what a crash leaves behind.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);

    platform::SingleInstance first(path);
    EXPECT_FALSE(first.anotherIsRunning(100));
    EXPECT_EQ(first.listen([] {}), "");
}
