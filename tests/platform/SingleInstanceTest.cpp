#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

TEST(SingleInstance, ASecondCopyFindsTheFirstAndRaisesIt) {
    testsupport::TempDir dir;
    auto path = (dir.path() / "instance.sock").string();
    platform::SingleInstance first(path);
    EXPECT_FALSE(first.anotherIsRunning(100));
    std::atomic<int> raised{0};
    ASSERT_EQ(first.listen([&] {
        ++raised;
        return std::string("not raised: it is not built yet");
    }),
              "");

    // The second copy probes from another thread, as another process would
    // while the first copy's event loop runs; it reads what the first did.
    std::atomic<int> found{-1};
    std::optional<std::string> answer;
    std::thread second([&] {
        platform::SingleInstance other(path);
        const bool running = other.anotherIsRunning(int(testsupport::patience.count()));
        answer = other.answer();
        found = running ? 1 : 0;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return found >= 0; }));
    second.join();
    EXPECT_EQ(found, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(answer, "not raised: it is not built yet");
}

// A running copy that reads the request and answers nothing (one from
// before copies answered): the later one still knows it is not alone, and
// has no answer to read.
TEST(SingleInstance, ACopyThatAnswersNothingIsStillFound) {
    testsupport::TempDir dir;
    auto path = (dir.path() / "instance.sock").string();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    std::thread older([fd] {
        int c = ::accept(fd, nullptr, nullptr);
        char buf[16];
        (void)::read(c, buf, sizeof buf);
        ::close(c);  // read, and gone without a word
    });
    platform::SingleInstance later(path);
    EXPECT_TRUE(later.anotherIsRunning(int(testsupport::patience.count())));
    EXPECT_FALSE(later.answer());
    older.join();
    ::close(fd);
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
    EXPECT_EQ(first.listen([] { return std::string("raised"); }), "");
}
