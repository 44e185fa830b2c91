#include "support/NetnsThread.h"

#include <cstdio>
#include <cstdlib>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

NetnsThread::NetnsThread() {
    thread_ = std::thread([this] { loop(); });
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return started_; });
}

NetnsThread::~NetnsThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void NetnsThread::loop() {
    // unshare() of the network namespace applies to this thread alone; the
    // commands it starts inherit it.
    const bool ok = ::unshare(CLONE_NEWNET) == 0;
    {
        std::lock_guard lock(mutex_);
        ok_ = ok;
        tid_ = ::gettid();
        started_ = true;
    }
    cv_.notify_all();
    if (ok) std::system("ip link set lo up");
    for (;;) {
        std::function<void()> f;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stop_ || !work_.empty(); });
            if (work_.empty()) return;
            f = std::move(work_.front());
            work_.pop_front();
        }
        f();
    }
}

void NetnsThread::run(const std::function<void()>& f) {
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    {
        std::lock_guard lock(mutex_);
        work_.push_back([&] {
            f();
            std::lock_guard l(doneMutex);
            done = true;
            doneCv.notify_all();
        });
    }
    cv_.notify_all();
    std::unique_lock l(doneMutex);
    doneCv.wait(l, [&] { return done; });
}

bool NetnsThread::sh(const std::string& command) {
    int status = -1;
    run([&] { status = std::system((command + " >/dev/null 2>&1").c_str()); });
    const bool ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) std::fprintf(stderr, "netns command failed: %s\n", command.c_str());
    return ok;
}
