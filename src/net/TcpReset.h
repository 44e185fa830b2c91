#pragma once
// Ends a device connection that is being given up at once, with a reset.
// A plain close keeps sending whatever the connection still holds unsent,
// for as long as TCP retries, and then closes it in order: a command
// written into a connection the client has abandoned would still reach a
// device that comes back minutes later. A reset discards it.
class QAbstractSocket;

namespace TcpReset {

// Discards unsent bytes and aborts the socket (a reset to the peer when it
// can still be reached). The socket stays to be deleted by its owner.
void abortNow(QAbstractSocket& socket);

}  // namespace TcpReset
