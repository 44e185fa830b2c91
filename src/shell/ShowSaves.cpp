#include "shell/ShowSaves.h"

#include <map>
#include <mutex>
#include <utility>

namespace fs = std::filesystem;

// What the queue's writes and the main thread share: one lock, never held
// while encoding, writing or calling out.
struct ShowSaves::Shared {
    std::mutex lock;
    std::map<fs::path, ParlaneDocument> waiting;  // the newest copy of each file not yet taken by a write
    std::vector<Result> results;
    Writer write;
    std::function<void()> written;
};

ShowSaves::ShowSaves(platform::QueuePtr queue, std::function<void()> written, Writer write)
    : queue_(std::move(queue)), shared_(std::make_shared<Shared>()) {
    shared_->write = std::move(write);
    shared_->written = std::move(written);
}

void ShowSaves::save(ParlaneDocument copy, fs::path file) {
    bool queued = false;
    {
        std::lock_guard hold(shared_->lock);
        auto [at, added] = shared_->waiting.try_emplace(file);
        // A write of this file already on the queue takes the newest copy
        // when it runs; only a file with none waiting needs one.
        queued = !added;
        // The copy replaced goes with the argument, outside the lock.
        std::swap(at->second, copy);
    }
    if (queued) return;
    queue_->async([shared = shared_, file = std::move(file)] {
        ParlaneDocument document;
        {
            std::lock_guard hold(shared->lock);
            auto at = shared->waiting.find(file);
            if (at == shared->waiting.end()) return;
            document = std::move(at->second);
            shared->waiting.erase(at);
        }
        Result result{file, shared->write(document, file)};
        {
            std::lock_guard hold(shared->lock);
            shared->results.push_back(std::move(result));
        }
        if (shared->written) shared->written();
    });
}

void ShowSaves::waitUntilWritten() {
    // Every copy waiting has its write on the queue already, ahead of this.
    queue_->sync([] {});
}

std::vector<ShowSaves::Result> ShowSaves::takeResults() {
    std::vector<Result> taken;
    std::lock_guard hold(shared_->lock);
    taken.swap(shared_->results);
    return taken;
}
