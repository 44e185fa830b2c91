#include "platform/Dispatch.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <queue>
#include <semaphore>
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Shared between a source's handle and the queue that runs it. The mutex is
// held while the handler runs, so cancel() returning means the handler is not
// running and will not start again. It is recursive so a handler may cancel
// its own source.
struct SourceState {
    std::recursive_mutex m;
    bool cancelled = false;
    bool running = false;  // the handler is on the stack; it may cancel itself
    std::function<void()> handler;
    QSocketNotifier* notifier = nullptr;  // queue thread only
};

namespace {

// The queue whose work this thread runs in its stead (asyncOrHere), if any:
// isCurrent() answers true for it meanwhile.
thread_local const void* dispatchBorrowedQueue = nullptr;

void keepTimerSlackLow() {
    // Cue latency depends on waking on time; the default 50 µs slack adds up
    // across the hops of one cue.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
}

bool runIfLive(SourceState& s) {
    std::lock_guard lock(s.m);
    if (s.cancelled) return false;
    if (s.handler) {
        s.running = true;
        s.handler();
        s.running = false;
        // Cancelled from inside: its captures could only go once it returned.
        if (s.cancelled) s.handler = nullptr;
    }
    return true;
}

// Marks the source cancelled and lets go of the handler, unless the handler
// is the one cancelling (then runIfLive lets go of it when it returns).
void markCancelled(SourceState& s) {
    s.cancelled = true;
    if (!s.running) s.handler = nullptr;
}

}  // namespace

struct DispatchQueue::Impl : std::enable_shared_from_this<DispatchQueue::Impl> {
    struct Entry {
        MonoTime deadline;
        uint64_t seq;
        Work work;
        std::shared_ptr<SourceState> timer;  // set for repeating timers
        Duration interval{};
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            if (a.deadline != b.deadline) return a.deadline > b.deadline;
            return a.seq > b.seq;
        }
    };

    QThread* thread = nullptr;  // none for the main queue
    QObject* ctx = nullptr;
    // The wake-up for the earliest deadline: a timerfd set to the absolute
    // monotonic deadline, watched like any descriptor. Qt's own timers count
    // whole milliseconds and the event loop rounds its wait up again, so a
    // deadline could be met up to two milliseconds late; the descriptor
    // wakes the loop at the deadline itself. Made lazily on the queue thread.
    int wakeFd = -1;
    QSocketNotifier* wakeNotifier = nullptr;
    std::priority_queue<Entry, std::vector<Entry>, Later> heap;
    std::atomic<uint64_t> seq{0};
    bool stopping = false;
    // Held while any of the queue's work runs: on its own thread, or on a
    // thread that runs it in the queue's stead (asyncOrHere). Recursive, as a
    // nested event loop inside a work item may run the next one.
    std::recursive_mutex running;
    // Work posted and not yet started. Counted down only under `running`, so
    // a thread holding `running` that reads zero knows nothing is ahead.
    std::atomic<std::int64_t> queued{0};

    // `done`, if given, is called once the work has run and the queue is let
    // go: whoever waits on it finds the queue free.
    void post(Work w, Work done = {}) {
        queued.fetch_add(1, std::memory_order_relaxed);
        QMetaObject::invokeMethod(
            ctx,
            [this, w = std::move(w), done = std::move(done)] {
                {
                    std::lock_guard lock(running);
                    queued.fetch_sub(1, std::memory_order_relaxed);
                    w();
                }
                if (done) done();
            },
            Qt::QueuedConnection);
    }

    // A deadline given to after() or repeating() that has come and not yet
    // run. Under `running`.
    bool deadlineDue() const { return !heap.empty() && heap.top().deadline <= monoNow(); }

    void insert(Entry e) {
        // The wake-up is armed for the earliest deadline already; only a new
        // earliest one moves it.
        const bool earliest = heap.empty() || e.deadline < heap.top().deadline;
        heap.push(std::move(e));
        if (earliest || !wakeNotifier) arm();
    }

    void arm() {
        if (!wakeNotifier) {
            wakeFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
            if (wakeFd < 0) return;
            wakeNotifier = new QSocketNotifier(wakeFd, QSocketNotifier::Read, ctx);
            QObject::connect(wakeNotifier, &QSocketNotifier::activated, ctx, [this] {
                std::uint64_t expirations = 0;
                (void)!::read(wakeFd, &expirations, sizeof expirations);
                std::lock_guard lock(running);
                runDue();
            });
        }
        itimerspec when{};  // all zero: disarmed
        if (!heap.empty()) {
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(heap.top().deadline.time_since_epoch()).count();
            // A deadline already past fires at once; zero would disarm.
            when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
            if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
        }
        ::timerfd_settime(wakeFd, TFD_TIMER_ABSTIME, &when, nullptr);
    }

    void runDue() {
        auto keep = shared_from_this();
        // Only what was asked for before this pass: work that a handler here
        // files straight onto the timeline waits for the next turn of the
        // loop, so a chain of short waits cannot hold the queue's other work.
        const std::uint64_t askedBefore = seq.load();
        while (!stopping && !heap.empty() && heap.top().deadline <= monoNow() && heap.top().seq < askedBefore) {
            Entry e = heap.top();
            heap.pop();
            if (e.timer) {
                if (!runIfLive(*e.timer)) continue;  // cancelled: dropped for good
                auto now = monoNow();
                auto next = e.deadline + e.interval;
                if (next <= now) {
                    // The handler overran: skip the ticks that were missed.
                    auto missed = (now - e.deadline) / e.interval;
                    next = e.deadline + (missed + 1) * e.interval;
                }
                e.deadline = next;
                e.seq = seq++;
                heap.push(std::move(e));
            } else if (e.work) {
                e.work();
            }
        }
        if (!stopping) arm();
    }
};

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)), impl_(std::make_shared<Impl>()) {}

std::shared_ptr<DispatchQueue> DispatchQueue::create(const std::string& label) {
    std::shared_ptr<DispatchQueue> q(new DispatchQueue(label));
    auto& impl = *q->impl_;
    impl.thread = new QThread();
    impl.thread->setObjectName(QString::fromStdString(label));
    impl.ctx = new QObject();
    impl.ctx->moveToThread(impl.thread);
    impl.thread->start();
    q->async(keepTimerSlackLow);
    return q;
}

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
    // Kept for the whole life of the process, past the end of main(): work
    // may still name it while statics are torn down.
    static auto* mainQueue = [] {
        auto* q = new std::shared_ptr<DispatchQueue>(new DispatchQueue("main"));
        (*q)->impl_->ctx = new QObject();
        // A queue's late answer can ask for the main queue first while the
        // process ends and the application object is already gone: then
        // there is no main thread left to run work, and it is dropped.
        if (auto* app = QCoreApplication::instance()) (*q)->impl_->ctx->moveToThread(app->thread());
        (*q)->async(keepTimerSlackLow);
        return q;
    }();
    return *mainQueue;
}

DispatchQueue::~DispatchQueue() {
    auto* impl = impl_.get();
    if (!impl->thread) return;  // the main queue lives as long as the process
    impl->stopping = true;
    if (impl->thread == QThread::currentThread()) {
        // Released by its own last work item: let the thread wind down on its
        // own and clean up after itself.
        QThread* t = impl->thread;
        QObject* ctx = impl->ctx;
        QObject::connect(
            t, &QThread::finished, t,
            [impl, ctx] {
                impl->wakeNotifier = nullptr;
                delete ctx;
                if (impl->wakeFd >= 0) ::close(impl->wakeFd);
                impl->wakeFd = -1;
            },
            Qt::DirectConnection);
        QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
        t->quit();
        // The Impl must outlive the item that is running.
        QObject::connect(
            t, &QThread::finished, t, [keep = impl_] {}, Qt::DirectConnection);
        return;
    }
    // The context and its children (the wake-up's notifier, read sources)
    // were made and started on the queue's thread, and Qt stops a notifier
    // only on its own thread: they are deleted there, as the thread finishes,
    // and the wake-up's descriptor is closed after its notifier.
    QObject* ctx = impl->ctx;
    QObject::connect(
        impl->thread, &QThread::finished, impl->thread,
        [impl, ctx] {
            impl->wakeNotifier = nullptr;
            delete ctx;
            if (impl->wakeFd >= 0) ::close(impl->wakeFd);
            impl->wakeFd = -1;
        },
        Qt::DirectConnection);
    impl->thread->quit();
    impl->thread->wait();
    impl->ctx = nullptr;
    delete impl->thread;
}

bool DispatchQueue::isCurrent() const {
    return impl_->ctx->thread() == QThread::currentThread() || dispatchBorrowedQueue == impl_.get();
}

QObject* DispatchQueue::context() const { return impl_->ctx; }

void DispatchQueue::async(Work work) { impl_->post(std::move(work)); }

void DispatchQueue::asyncOrHere(Work work) {
    Impl* impl = impl_.get();
    // The main queue's work is the GUI thread's; the queue's own work must
    // not jump ahead of what it already posted.
    if (impl->thread && !isCurrent() && impl->running.try_lock()) {
        std::unique_lock lock(impl->running, std::adopt_lock);
        if (impl->queued.load(std::memory_order_relaxed) == 0 && !impl->deadlineDue()) {
            const void* outer = dispatchBorrowedQueue;
            dispatchBorrowedQueue = impl;
            struct Restore {
                const void* outer;
                ~Restore() { dispatchBorrowedQueue = outer; }
            } restore{outer};
            work();
            return;
        }
    }
    impl->post(std::move(work));
}

void DispatchQueue::after(Duration delay, Work work) {
    Impl::Entry e{monoNow() + std::max(delay, Duration::zero()), impl_->seq++, std::move(work), nullptr, {}};
    Impl* impl = impl_.get();
    // Asked on the queue's own thread, a deadline still to come goes straight
    // onto the timeline: posting it would wake this same thread only to file
    // it. One due at once is posted, so it runs after the work posted before.
    if (delay > Duration::zero() && impl->ctx && impl->ctx->thread() == QThread::currentThread()) {
        std::lock_guard lock(impl->running);
        if (!impl->stopping) impl->insert(std::move(e));
        return;
    }
    impl->post([impl, e = std::move(e)]() mutable { impl->insert(std::move(e)); });
}

void DispatchQueue::sync(const Work& work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::binary_semaphore done(0);
    impl_->post(work, [&] { done.release(); });
    done.acquire();
}

std::unique_ptr<TimerSource> DispatchQueue::repeating(Duration interval, Work handler, Duration firstDelay) {
    if (interval <= Duration::zero()) interval = std::chrono::microseconds(1);
    if (firstDelay == Duration::min()) firstDelay = interval;
    auto state = std::make_shared<SourceState>();
    state->handler = std::move(handler);
    Impl::Entry e{monoNow() + std::max(firstDelay, Duration::zero()), impl_->seq++, {}, state, interval};
    Impl* impl = impl_.get();
    impl->post([impl, e = std::move(e)]() mutable { impl->insert(std::move(e)); });
    return std::unique_ptr<TimerSource>(new TimerSource(state));
}

std::unique_ptr<ReadSource> DispatchQueue::readSource(int fd, Work onReadable) {
    auto state = std::make_shared<SourceState>();
    state->handler = std::move(onReadable);
    QObject* ctx = impl_->ctx;
    Impl* impl = impl_.get();
    impl_->post([state, fd, ctx, impl] {
        std::lock_guard lock(state->m);
        if (state->cancelled) return;
        auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, ctx);
        state->notifier = n;
        std::weak_ptr<SourceState> weak = state;
        QObject::connect(n, &QSocketNotifier::activated, ctx, [weak, impl] {
            std::lock_guard running(impl->running);
            if (auto s = weak.lock()) runIfLive(*s);
        });
    });
    return std::unique_ptr<ReadSource>(new ReadSource(state, weak_from_this()));
}

// ---- sources

TimerSource::~TimerSource() { cancel(); }

void TimerSource::cancel() {
    std::lock_guard lock(state_->m);
    markCancelled(*state_);
}

bool TimerSource::isCancelled() const {
    std::lock_guard lock(state_->m);
    return state_->cancelled;
}

ReadSource::~ReadSource() { cancel(); }

namespace {
void unwatch(SourceState& s) {
    if (s.notifier) {
        s.notifier->setEnabled(false);
        s.notifier->deleteLater();
        s.notifier = nullptr;
    }
}
}  // namespace

void ReadSource::cancel(std::function<void()> whenUnwatched) {
    {
        std::lock_guard lock(state_->m);
        bool already = state_->cancelled;
        markCancelled(*state_);
        if (already && !whenUnwatched) return;
    }
    auto q = queue_.lock();
    if (!q) {
        if (whenUnwatched) whenUnwatched();
        return;
    }
    auto state = state_;
    auto finish = [state, whenUnwatched = std::move(whenUnwatched)] {
        {
            std::lock_guard lock(state->m);
            unwatch(*state);
        }
        if (whenUnwatched) whenUnwatched();
    };
    if (q->isCurrent()) finish();
    else q->async(std::move(finish));
}

bool ReadSource::isCancelled() const {
    std::lock_guard lock(state_->m);
    return state_->cancelled;
}

}  // namespace platform
