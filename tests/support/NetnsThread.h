#pragma once
// A thread with a network namespace of its own, for tests of interface
// handling: links made there (veth pairs, taps) and the sockets opened by
// code run there belong to that namespace only, and vanish with the thread.
// The test command runs as root, which may make namespaces: a test that
// cannot make one fails with the reason (REQUIRE_NETNS), it never skips.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <sys/types.h>

namespace testsupport {

// Brings `lo` up in the calling thread's network namespace and waits until
// the kernel lists it up with 127.0.0.1 (bounded). Empty on success, else the
// reason.
std::string bringLoopbackUp();

// Runs a shell command (output discarded) from the calling thread, so in its
// network namespace; empty when it exits with 0, else what went wrong.
std::string shell(const std::string& command);

} // namespace testsupport

class NetnsThread {
public:
    NetnsThread();
    ~NetnsThread();
    NetnsThread(const NetnsThread&) = delete;
    NetnsThread& operator=(const NetnsThread&) = delete;

    // True once the namespace is made and its `lo` is up with 127.0.0.1;
    // else error() says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The thread's id, by which `ip` can move a link into the namespace.
    pid_t tid() const { return tid_; }

    // Runs f on the namespace's thread and waits for it.
    void run(const std::function<void()>& f);
    // Runs a shell command inside the namespace; true when it exits with 0
    // (a failure is written to stderr with its command).
    bool sh(const std::string& command);

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> work_;
    bool started_ = false;
    bool stop_ = false;
    std::string error_;
    pid_t tid_ = 0;
    std::thread thread_;
};

// Moves the calling thread (a test's own, usually the main thread) into a
// new network namespace with `lo` up for the object's life, and back into
// the one it was in afterwards, so the tests that run after it in the same
// process are where they started. Threads started meanwhile stay in the new
// namespace: stop them before the object goes.
class NetnsHere {
public:
    NetnsHere();
    ~NetnsHere();
    NetnsHere(const NetnsHere&) = delete;
    NetnsHere& operator=(const NetnsHere&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    int previous_ = -1;
    std::string error_;
};

// Fails the test (fatally) when the namespace could not be made.
#define REQUIRE_NETNS(ns) ASSERT_TRUE((ns).ok()) << "network namespace: " << (ns).error()
