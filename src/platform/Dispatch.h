#pragma once
// Serial work queues. Each named queue is one thread running its own event
// loop; work posted to a queue runs there one item at a time, in the order it
// was posted. The main queue is the GUI thread. Every device client, the
// action runner and the DMX sender own one queue each.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QObject;
class QThread;

namespace platform {

class DispatchQueue;
struct SourceState;

// A repeating timer owned by whoever created it. Cancelling it (from any
// thread) guarantees the handler does not start again after cancel() returns;
// destroying the handle cancels it.
class TimerSource {
public:
    ~TimerSource();
    TimerSource(const TimerSource&) = delete;
    TimerSource& operator=(const TimerSource&) = delete;
    void cancel();
    bool isCancelled() const;

private:
    friend class DispatchQueue;
    explicit TimerSource(std::shared_ptr<SourceState> s) : state_(std::move(s)) {}
    std::shared_ptr<SourceState> state_;
};

// Calls its handler on the queue whenever the file descriptor is readable.
// The descriptor stays the owner's: close it only after the source is
// cancelled, ideally in the handler given to cancel(), which runs on the queue
// once the descriptor is no longer watched.
class ReadSource {
public:
    ~ReadSource();
    ReadSource(const ReadSource&) = delete;
    ReadSource& operator=(const ReadSource&) = delete;
    void cancel(std::function<void()> whenUnwatched = {});
    bool isCancelled() const;

private:
    friend class DispatchQueue;
    ReadSource(std::shared_ptr<SourceState> s, std::weak_ptr<DispatchQueue> q)
        : state_(std::move(s)), queue_(std::move(q)) {}
    std::shared_ptr<SourceState> state_;
    std::weak_ptr<DispatchQueue> queue_;
};

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Work = std::function<void()>;
    using Duration = std::chrono::steady_clock::duration;

    // A new serial queue with its own thread, named after the label.
    static std::shared_ptr<DispatchQueue> create(const std::string& label);
    // The GUI thread's queue. Needs the Qt application object to exist.
    static std::shared_ptr<DispatchQueue> main();

    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }
    bool isCurrent() const;

    void async(Work work);
    // Runs the work at once on the calling thread when the queue is idle —
    // nothing queued, nothing running, no deadline of after() or repeating()
    // already due — and otherwise queues it as async() does. While it runs it
    // is the queue's own work: nothing else of the queue runs meanwhile and
    // isCurrent() answers true. Never waits for the queue. It saves the hop
    // to the queue's thread (a wake-up of a sleeping thread) for work that
    // only needs the queue's order, not its thread: use it only on a queue
    // that holds no Qt objects of its own (context() unused), since their
    // events are not part of the queue's order. On the main queue, and from
    // the queue's own work, it is async().
    void asyncOrHere(Work work);
    // Runs the work at or after now + delay. Work items given to after() run
    // in the order of their deadlines, ties in the order they were posted.
    void after(Duration delay, Work work);
    // Runs the work on the queue and waits for it; runs it inline when called
    // from the queue itself.
    void sync(const Work& work);

    // A precise repeating timer: first fire at now + firstDelay, then every
    // interval, measured from the previous deadline so it does not drift.
    std::unique_ptr<TimerSource> repeating(Duration interval, Work handler, Duration firstDelay = Duration::min());
    std::unique_ptr<ReadSource> readSource(int fd, Work onReadable);

    // The object whose thread is this queue's: Qt objects that must live on
    // the queue (sockets of a device client) are parented or moved here.
    QObject* context() const;

private:
    friend class ReadSource;
    struct Impl;
    explicit DispatchQueue(std::string label);
    std::string label_;
    std::shared_ptr<Impl> impl_;
};

using QueuePtr = std::shared_ptr<DispatchQueue>;

}  // namespace platform
