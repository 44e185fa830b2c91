#pragma once
// Measures hold-ups of the main thread from outside. All inbound handling
// and matching run on the main thread, so while it is held up every message
// waits and a cue may go late. On its own queue ("parlane.mainwatch") the
// watch keeps asking the main queue to answer, measures how long the answer
// took, and reports every delay at or above the threshold once, with its
// length, when the main thread is free again.
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <atomic>
#include <functional>
#include <memory>

class MainThreadWatch : public std::enable_shared_from_this<MainThreadWatch> {
public:
    // How long the main queue was held, in seconds, and when the probe that
    // measured it was sent. Called on the main thread.
    using OnHeld = std::function<void(double seconds, platform::WallTime sentAt)>;

    static std::shared_ptr<MainThreadWatch> create(double interval, double threshold = 0.1);
    ~MainThreadWatch();
    MainThreadWatch(const MainThreadWatch&) = delete;
    MainThreadWatch& operator=(const MainThreadWatch&) = delete;

    // Starting a started watch does nothing; a stopped watch reports nothing,
    // not even for a probe already on its way.
    void start();
    void stop();

    // Main thread only.
    void setOnHeld(OnHeld onHeld) { onHeld_ = std::move(onHeld); }
    const OnHeld& onHeld() const { return onHeld_; }

    double interval() const { return interval_; }
    double threshold() const { return threshold_; }

private:
    MainThreadWatch(double interval, double threshold);
    void ask();

    const double interval_;
    const double threshold_;
    platform::QueuePtr q_;
    std::unique_ptr<platform::TimerSource> timer_;  // on q_ only
    bool waiting_ = false;                          // on q_ only: a probe has not come back
    std::atomic<bool> started_{false};
    OnHeld onHeld_;
};
