/*
 * Carries signals into the event loop through a pipe: install() makes the pipe and the handlers,
 * the handler writes one byte per signal, and watch() reads them on the main queue. install() must
 * come first, as watch() does nothing without the pipe.
 */
#include "shell/QuitSignals.h"

#include "platform/Dispatch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace QuitSignals {

namespace {

int pipeFds[2] = {-1, -1};
std::unique_ptr<platform::ReadSource> reader;

extern "C" void onQuitSignal(int signo) {
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe already holds a request to quit; dropping this one loses nothing.
    [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &byte, 1);
    // The interrupted code may be about to read errno, which write() can change.
    errno = saved;
}

} // namespace

bool install() {
    if (pipeFds[0] >= 0) return true;
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and the read loop ends
    // once it is empty.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    bool ok = ::sigaction(SIGTERM, &sa, nullptr) == 0;
    // "&& ok" stands last so that SIGINT is set up even when SIGTERM failed.
    ok = ::sigaction(SIGINT, &sa, nullptr) == 0 && ok;
    return ok;
}

void watch(std::function<void(int)> onSignal) {
    if (pipeFds[0] < 0) return;
    reader = platform::DispatchQueue::main()->readSource(pipeFds[0], [onSignal = std::move(onSignal)] {
        unsigned char buf[64];
        for (;;) {
            ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) onSignal(buf[i]);
        }
    });
}

std::string name(int signo) {
    switch (signo) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "signal " + std::to_string(signo);
    }
}

} // namespace QuitSignals
