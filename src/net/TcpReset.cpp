#include "net/TcpReset.h"

#include <QAbstractSocket>

#include <sys/socket.h>

namespace TcpReset {

void abortNow(QAbstractSocket& socket) {
    const auto fd = socket.socketDescriptor();
    if (fd >= 0) {
        // Linger on with no time: close() resets instead of draining.
        const ::linger now{1, 0};
        ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    socket.abort();
}

}  // namespace TcpReset
