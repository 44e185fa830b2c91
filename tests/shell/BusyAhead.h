#pragma once
// Work held at the front of a queue, as a long write of a big show or a
// copy on a slow disk still under way: once armed it lasts until the main
// thread (and another thread named, if any) is seen waiting, at the latest
// until the object goes. A call that waits for the queue therefore returns
// only after this work, and a call that does not wait finds it still running.
#include "platform/Dispatch.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

namespace shelltest {

// Whether a thread of this process is asleep, waiting for something, rather
// than running or busy in the kernel.
inline bool asleep(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string stat(std::istreambuf_iterator<char>(in), {});
    const auto name = stat.rfind(')');  // the state follows the thread's name
    if (name == std::string::npos || name + 2 >= stat.size()) return false;
    return stat[name + 2] == 'S';
}

class BusyAhead {
public:
    // Made on the main thread.
    explicit BusyAhead(platform::DispatchQueue& queue, pid_t alsoWaiting = 0) : state_(std::make_shared<State>()) {
        queue.async([state = state_, mainThread = ::gettid(), alsoWaiting] {
            auto waiting = [&] { return asleep(mainThread) && (alsoWaiting == 0 || asleep(alsoWaiting)); };
            while (!state->dropped && !(state->armed && waiting()))
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            state->over = true;
        });
    }
    ~BusyAhead() { state_->dropped = true; }
    BusyAhead(const BusyAhead&) = delete;
    BusyAhead& operator=(const BusyAhead&) = delete;

    // From now on the main thread waiting ends the work.
    void arm() { state_->armed = true; }
    bool over() const { return state_->over; }

private:
    struct State {
        std::atomic<bool> armed{false}, dropped{false}, over{false};
    };
    std::shared_ptr<State> state_;
};

}  // namespace shelltest
