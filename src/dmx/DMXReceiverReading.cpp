// Reading: each wakeup of a socket's reader drains the socket with recvmmsg,
// batch after batch while they come back full, up to a bound that leaves
// the queue's other sockets their turn; every datagram goes to the routing
// with the control data that says where it arrived. A desk sends a frame of
// hundreds of universes at once: a wakeup of the queue per batch would cost
// more than the batch.
#include "dmx/DMXReceiverSockets.h"

#include <array>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>


namespace {

// Batches read per wakeup at most: a frame of 512 universes.
constexpr int batchesPerWakeup = 16;

} // namespace

void DMXReceiver::readBatch(const RxSocket& socket) {
    if (!buffers_) {
        // Where each datagram and its control data go is set once; a read
        // changes only the lengths and flags of the headers it filled.
        buffers_ = std::make_unique<ReadBuffers>();
        ReadBuffers& b = *buffers_;
        for (unsigned i = 0; i < batchSize; ++i) {
            b.iov[i] = {b.data[i].data(), datagramSize};
            msghdr& m = b.msgs[i].msg_hdr;
            m = {};
            m.msg_name = &b.from[i];
            m.msg_iov = &b.iov[i];
            m.msg_iovlen = 1;
            m.msg_control = b.control[i].data();
            b.msgs[i].msg_len = 0;
        }
        b.filled = batchSize;
    }
    for (int round = 0; round < batchesPerWakeup; ++round)
        if (readOneBatch(socket) < static_cast<int>(batchSize)) return;
}

int DMXReceiver::readOneBatch(const RxSocket& socket) {
    ReadBuffers& b = *buffers_;
    for (unsigned i = 0; i < b.filled; ++i) {
        msghdr& m = b.msgs[i].msg_hdr;
        m.msg_namelen = sizeof(sockaddr_in);
        m.msg_controllen = controlSize;
        m.msg_flags = 0;
        b.msgs[i].msg_len = 0;
    }
    const int n = ::recvmmsg(socket.fd, b.msgs.data(), batchSize, MSG_DONTWAIT, nullptr);
    // A failed read may have begun on the first header.
    b.filled = n > 0 ? static_cast<unsigned>(n) : 1u;
    for (int i = 0; i < n; ++i) {
        const unsigned len = b.msgs[i].msg_len;
        if (len == 0) continue;
        const msghdr& m = b.msgs[i].msg_hdr;
        // The sender's address matters to Art-Net alone (ownership, poll
        // answers, our own output heard back): an sACN datagram is judged by
        // its CID, and is not worth a text.
        char from[INET_ADDRSTRLEN] = {};
        if (!socket.sacn) ::inet_ntop(AF_INET, &b.from[i].sin_addr, from, sizeof from);
        const View data(b.data[i].data(), std::min<std::size_t>(len, datagramSize));
        if (!socket.sacn && isOwnArtDmx(data, from, ntohs(b.from[i].sin_port))) continue;
        const Arrival arrival = parseArrival(b.control[i], static_cast<long>(m.msg_controllen));
        route(data, arrival, from, socket);
    }
    return n;
}
