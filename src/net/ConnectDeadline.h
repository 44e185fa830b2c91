#pragma once
// Gives a connection attempt a fixed time to become ready. A client arms it
// on every connect; isCurrent lets the client ignore the deadline of an
// attempt it has already replaced. Nothing to cancel: a deadline whose
// attempt is no longer current, or is ready, does nothing.
#include "platform/Dispatch.h"

#include <QPointer>

#include <functional>

class QAbstractSocket;

namespace ConnectDeadline {

// The time every device client gives a connection attempt.
inline constexpr double seconds = 10.0;

// After `seconds`, on the queue: when isCurrent() answers true and
// isReady() answers false, calls expired() once.
void arm(std::function<bool()> isReady, platform::DispatchQueue& queue, double seconds,
         std::function<bool()> isCurrent, std::function<void()> expired);

// The same for a TCP socket living on that queue: ready means connected. A
// socket already deleted is not ready.
void arm(QPointer<QAbstractSocket> connection, platform::DispatchQueue& queue, double seconds,
         std::function<bool()> isCurrent, std::function<void()> expired);

} // namespace ConnectDeadline
