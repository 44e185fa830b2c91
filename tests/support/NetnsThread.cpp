/*
 * Gives tests a network namespace with a working loopback, either on a worker thread or on the
 * calling thread. NetnsThread makes the namespace on its own thread and then takes functions from
 * a queue, so whatever they open or start belongs to that namespace; run and sh queue work and
 * wait for it. NetnsHere instead moves the caller and keeps a descriptor of the old namespace for
 * the way back. Both use bringLoopbackUp after unshare and keep the reason for a failure in
 * error_.
 */
#include "support/NetnsThread.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Whether getifaddrs, asked from this thread, lists lo up with 127.0.0.1.
bool loopbackListedUp() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool up = false;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // The list has an entry for each address, so lo can appear several times and the scan
        // looks at them all.
        if (!i->ifa_name || std::strcmp(i->ifa_name, "lo") != 0 || !(i->ifa_flags & IFF_UP)) continue;
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (in->sin_addr.s_addr == htonl(INADDR_LOOPBACK)) up = true;
    }
    ::freeifaddrs(list);
    return up;
}

} // namespace

std::string shell(const std::string& command) {
    // system() forks from the calling thread, so the command runs in that thread's namespace.
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    if (status == -1) return errnoText(("cannot start '" + command + "'").c_str());
    if (!WIFEXITED(status)) return "'" + command + "' was stopped by a signal";
    if (WEXITSTATUS(status) != 0) return "'" + command + "' exited with " + std::to_string(WEXITSTATUS(status));
    return {};
}

std::string bringLoopbackUp() {
    if (auto failed = shell("ip link set lo up"); !failed.empty()) return failed;
    // The kernel adds 127.0.0.1 as lo comes up; wait until it is listed, so
    // the test never starts in a namespace whose loopback is not ready.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!loopbackListedUp()) {
        if (std::chrono::steady_clock::now() >= deadline) return "lo is not up with 127.0.0.1 after 10 s";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

} // namespace testsupport

NetnsThread::NetnsThread() {
    // Started in the body, when the mutex, queue and flags that loop uses are already built.
    thread_ = std::thread([this] { loop(); });
    std::unique_lock lock(mutex_);
    // After this wait error_ and tid_ no longer change, so their accessors need no lock.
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
    std::string error;
    if (::unshare(CLONE_NEWNET) != 0) error = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
    // Skipped when unshare failed, since it would then act on the lo of the namespace the process
    // came from. The thread goes on to serve work even after a failure, so callers check ok()
    // first.
    if (error.empty()) error = testsupport::bringLoopbackUp();
    {
        std::lock_guard lock(mutex_);
        error_ = error;
        tid_ = ::gettid();
        started_ = true;
    }
    cv_.notify_all();
    for (;;) {
        std::function<void()> f;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stop_ || !work_.empty(); });
            // The wait ends with an empty queue only when stop_ is set, so work queued before the
            // stop is still done.
            if (work_.empty()) return;
            f = std::move(work_.front());
            work_.pop_front();
        }
        // Called without the lock, so other threads can queue work while f runs.
        f();
    }
}

// Must not be called from the namespace's own thread: it would wait for work that only this same
// thread can take up.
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
            // Notified with the lock held, because the condition variable is on the caller's stack
            // and the caller could otherwise wake, return and destroy it first.
            doneCv.notify_all();
        });
    }
    cv_.notify_all();
    std::unique_lock l(doneMutex);
    doneCv.wait(l, [&] { return done; });
}

bool NetnsThread::sh(const std::string& command) {
    std::string failed;
    run([&] { failed = testsupport::shell(command); });
    if (!failed.empty()) std::fprintf(stderr, "netns command failed: %s\n", failed.c_str());
    return failed.empty();
}

NetnsHere::NetnsHere() {
    // A network namespace belongs to a thread, hence thread-self. The open descriptor also keeps
    // the old namespace alive until the destructor returns to it.
    previous_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (previous_ < 0) {
        error_ = std::string("open /proc/thread-self/ns/net: ") + std::strerror(errno);
        return;
    }
    if (::unshare(CLONE_NEWNET) != 0) {
        error_ = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
        return;
    }
    error_ = testsupport::bringLoopbackUp();
}

NetnsHere::~NetnsHere() {
    if (previous_ < 0) return;
    if (::setns(previous_, CLONE_NEWNET) != 0) {
        // Every later test of this process would run in the wrong namespace.
        std::fprintf(stderr, "cannot return to the first network namespace: %s\n", std::strerror(errno));
        std::abort();
    }
    ::close(previous_);
}
