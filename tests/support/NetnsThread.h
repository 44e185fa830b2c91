#pragma once
// A thread with a network namespace of its own, for tests of interface
// handling: links made there (veth pairs, taps) and the sockets opened by
// code run there belong to that namespace only, and vanish with the thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <sys/types.h>

class NetnsThread {
public:
    NetnsThread();
    ~NetnsThread();
    NetnsThread(const NetnsThread&) = delete;
    NetnsThread& operator=(const NetnsThread&) = delete;

    // False where this process may not make network namespaces.
    bool ok() const { return ok_; }
    // The thread's id, by which `ip` can move a link into the namespace.
    pid_t tid() const { return tid_; }

    // Runs f on the namespace's thread and waits for it.
    void run(const std::function<void()>& f);
    // Runs a shell command inside the namespace; true when it exits with 0.
    bool sh(const std::string& command);

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> work_;
    bool started_ = false;
    bool stop_ = false;
    bool ok_ = false;
    pid_t tid_ = 0;
    std::thread thread_;
};

#define SKIP_WITHOUT_NETNS(ns)                                                              \
    do {                                                                                    \
        if (!(ns).ok()) GTEST_SKIP() << "network namespaces are not allowed here";          \
    } while (0)
