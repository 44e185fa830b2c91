/*
 * A repeating timer on q_ sends a probe to the main queue; the probe works out there how long it
 * waited, then hops back to q_ to clear waiting_.
 */
#include "engine/MainThreadWatch.h"

std::shared_ptr<MainThreadWatch> MainThreadWatch::create(double interval, double threshold) {
    // The constructor is private, so std::make_shared cannot reach it; shared ownership is what
    // lets weak_from_this() work.
    return std::shared_ptr<MainThreadWatch>(new MainThreadWatch(interval, threshold));
}

MainThreadWatch::MainThreadWatch(double interval, double threshold)
    : interval_(interval), threshold_(threshold), q_(platform::DispatchQueue::create("parlane.mainwatch")) {}

MainThreadWatch::~MainThreadWatch() {
    if (timer_) timer_->cancel();
}

void MainThreadWatch::start() {
    started_ = true;
    std::weak_ptr<MainThreadWatch> weak = weak_from_this();
    // Waiting for the block keeps the captured this valid while it runs; the timer's own block
    // holds only a weak pointer.
    q_->sync([this, weak] {
        if (timer_) return;
        timer_ = q_->repeating(platform::fromSeconds(interval_), [weak] {
            if (auto self = weak.lock()) self->ask();
        });
    });
}

void MainThreadWatch::stop() {
    started_ = false;
    q_->sync([this] { timer_.reset(); });
}

void MainThreadWatch::ask() {
    // A stalled main queue gets one probe, not one per tick, so one stall
    // is one report.
    if (waiting_) return;
    waiting_ = true;
    // The monotonic time gives the length, unaffected by changes to the system clock; the wall
    // time only dates the report.
    const platform::MonoTime sent = platform::monoNow();
    const platform::WallTime sentAt = platform::wallNow();
    std::weak_ptr<MainThreadWatch> weak = weak_from_this();
    platform::DispatchQueue::main()->async([weak, sent, sentAt] {
        auto self = weak.lock();
        if (!self) return;
        const double held = platform::seconds(platform::monoNow() - sent);
        self->q_->async([weak] {
            if (auto s = weak.lock()) s->waiting_ = false;
        });
        // With the default threshold of 0.1, a wait of 0.25 s is reported and one of 0.05 s is
        // not.
        if (self->started_ && held >= self->threshold_ && self->onHeld_) self->onHeld_(held, sentAt);
    });
}
