#include "devices/discovery/ARPTable.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace {

// More than any neighbour table holds; a file that goes on past it is cut.
constexpr std::size_t arpReadCap = std::size_t{8} << 20;

// What the file gives until its end, the cap or the deadline, whichever
// comes first: a pipe whose writer never closes it cannot hold the reading
// past the deadline, and opening never waits for a writer.
std::string arpTextUntil(const std::string& path, std::chrono::steady_clock::time_point deadline) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return text;
    char buffer[16384];
    while (text.size() < arpReadCap) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, arpReadCap - text.size()));
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            break;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (n > 0) continue;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60000)));
        if (r < 0 && errno != EINTR) break;
    }
    ::close(fd);
    return text;
}

}  // namespace

namespace ARPTable {

void read(std::string path, std::chrono::milliseconds timeout, platform::QueuePtr queue,
          std::function<void(Table)> callback) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto deliver = [queue, callback](Table table) mutable {
        queue->async(
            [callback = std::move(callback), table = std::move(table)]() mutable { callback(std::move(table)); });
    };
    try {
        std::thread([path = std::move(path), deadline, deliver]() mutable {
            deliver(parseKernel(arpTextUntil(path, deadline)));
        }).detach();
    } catch (const std::system_error&) {
        // No thread to read on: nothing could be read, and the caller still
        // hears so once.
        deliver({});
    }
}

void read(std::function<void(Table)> callback) {
    read(systemPath, defaultTimeout, platform::DispatchQueue::main(), std::move(callback));
}

}  // namespace ARPTable
