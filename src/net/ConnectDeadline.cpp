/*
 * Queues one delayed check per connection attempt and reports expiry if the attempt is still
 * current and not ready by then.
 */
#include "net/ConnectDeadline.h"

#include "platform/Clock.h"

#include <QAbstractSocket>

namespace ConnectDeadline {

void arm(std::function<bool()> isReady, platform::DispatchQueue& queue, double seconds,
         std::function<bool()> isCurrent, std::function<void()> expired) {
    queue.after(platform::fromSeconds(seconds), [isReady = std::move(isReady), isCurrent = std::move(isCurrent),
                                                 expired = std::move(expired)] {
        // An empty isCurrent counts as current and an empty isReady as not ready, so leaving both
        // out makes expired() run unconditionally.
        if (isCurrent && !isCurrent()) return;
        if (isReady && isReady()) return;
        if (expired) expired();
    });
}

void arm(QPointer<QAbstractSocket> connection, platform::DispatchQueue& queue, double seconds,
         std::function<bool()> isCurrent, std::function<void()> expired) {
    // The QPointer turns null when the socket is destroyed, so state() is never called on a
    // deleted object.
    arm([connection] { return connection && connection->state() == QAbstractSocket::ConnectedState; }, queue,
        seconds, std::move(isCurrent), std::move(expired));
}

} // namespace ConnectDeadline
