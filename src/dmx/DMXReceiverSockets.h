#pragma once
// The receiver's socket state, shared by its socket, reading and silence
// sources only.
#include "dmx/DMXReceiver.h"
#include "platform/Dispatch.h"

#include <array>

#include <netinet/in.h>
#include <sys/socket.h>

struct DMXReceiver::Reader {
    RxSocket socket;
    std::unique_ptr<platform::ReadSource> source;
};

namespace {

// Datagrams are handled as their first 1500 bytes, an Ethernet frame's worth.
constexpr std::size_t datagramSize = 1500;
constexpr std::size_t controlSize = 256;
// Datagrams read per wakeup; the reader wakes again while more are queued.
constexpr unsigned batchSize = 32;

} // namespace

struct DMXReceiver::ReadBuffers {
    std::array<std::array<std::uint8_t, datagramSize>, batchSize> data{};
    alignas(cmsghdr) std::array<std::array<std::byte, controlSize>, batchSize> control{};
    std::array<sockaddr_in, batchSize> from{};
    std::array<iovec, batchSize> iov{};
    std::array<mmsghdr, batchSize> msgs{};
    // The headers the last read filled, whose lengths it changed.
    unsigned filled = 0;
};
