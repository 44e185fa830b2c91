#pragma once
// One question to the ZeroTier service: GET /network on 127.0.0.1 at its
// port, the token in the "X-ZT1-Auth" header, never through a proxy and
// never after a redirect.
#include "net/NetworkManagerNames.h"

#include <cstdint>
#include <functional>
#include <string>

class QObject;

namespace ZeroTierRequest {

// Sends the request from the thread of `context` (a queue's context object)
// and calls `ended` there exactly once: with the names of the reply when it
// came within `answerSeconds`, else with nothing. A reply that comes later
// is dropped unread.
void send(QObject* context, std::uint16_t port, const std::string& token, double requestSeconds,
          double answerSeconds, std::function<void(NetIfaces::NameMap)> ended);

} // namespace ZeroTierRequest
