#pragma once
// Another writer holding a defaults file's lock (the ".lock" file beside
// it, which the store takes for each read-modify-write of the file): every
// write of that file waits behind it, as behind a write stuck on a slow
// disk. Held from construction until letGo(), until `alsoWhen` answers true
// (asked on the holder's own thread every 100 µs), or at the latest after
// `longest`: a program that waits for the write waits that long.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

class HeldFileLock {
public:
    HeldFileLock(const std::filesystem::path& file, std::chrono::milliseconds longest,
                 std::function<bool()> alsoWhen = {}) {
        auto lockPath = file;
        lockPath += ".lock";
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        held_ = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        holder_ = std::thread([this, fd, longest, alsoWhen = std::move(alsoWhen)] {
            const auto until = std::chrono::steady_clock::now() + longest;
            {
                std::unique_lock lock(m_);
                while (!letGo_ && std::chrono::steady_clock::now() < until && !(alsoWhen && alsoWhen()))
                    wake_.wait_for(lock, std::chrono::microseconds(100));
            }
            held_ = false;
            if (fd >= 0) ::close(fd);  // lets go of the lock
        });
    }
    ~HeldFileLock() {
        letGo();
        holder_.join();
    }
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

    void letGo() {
        {
            std::lock_guard lock(m_);
            letGo_ = true;
        }
        wake_.notify_all();
    }
    bool held() const { return held_; }

private:
    std::mutex m_;
    std::condition_variable wake_;
    bool letGo_ = false;
    std::atomic<bool> held_{false};
    std::thread holder_;
};

}  // namespace testsupport
