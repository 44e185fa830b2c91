#!/usr/bin/env python3
"""A fake Blackmagic HyperDeck recorder on the TCP fake base (tcp_fake.py).

    hyperdeck_fake.py [base options] [--model TEXT] [--version 1.11] [--status TEXT]
                      [--no-info] [--lf]

On every connection it sends its connection-info block ("500 connection
info:" with protocol version and model; not with --no-info). It answers
"transport info" with a 208 block (status, slot id 1, clip id 3 and only a
display timecode), "slot info" with a 202 block for slot 1 (mounted, 5400 s
left), and every other line with "200 ok" (or the line set by "answer").
Lines end in CR LF (LF alone with --lf).

Its own commands (stdin, answered "ok <word>" like the base's):

    status WORD       the transport status later transport blocks report
    answer TEXT...    answer every other line with TEXT instead of "200 ok"
    held              another controller holds the deck's one session: every
                      new connection is sent "120 connection rejected" and ended
    held greeted      the same, after the connection-info block: the deck greets
                      every new connection, then turns it away
    cut N             every new connection is sent only the first N bytes of
                      the connection-info block and ended

A connection is ended by a FIN alone (shutdown for writing): it is read on
until the client closes it, so a line the client sent meanwhile never turns
the end into a reset, and the client always reads the end as a close.
    free              new connections are greeted whole again (after held or cut)
"""
import socket

import tcp_fake


class HyperDeckFake(tcp_fake.TcpFake):
    def __init__(self, args):
        super().__init__(args.host, args.port)
        self.model = args.model
        self.version = args.version
        self.status = args.status
        self.info = not args.no_info
        self.end = "\n" if args.lf else "\r\n"
        self.answer = "200 ok"
        self.held = False
        self.greeted = False
        self.cut = None

    def text(self, lines):
        return "".join(line + self.end for line in lines).encode()

    def finish(self, conn, last):
        self.write(conn, last)
        if conn.number in self.conns:
            conn.state["ended"] = True
            try:
                conn.sock.shutdown(socket.SHUT_WR)
            except OSError:
                # The controller hung up before the end was written, as the
                # write above may find too: the connection is gone.
                self.drop(conn)

    def greeting(self, conn):
        info = self.text(["500 connection info:", "protocol version: " + self.version,
                          "model: " + self.model, ""])
        if self.held:
            self.finish(conn, (info if self.greeted else b"") + self.text(["120 connection rejected"]))
            return b""
        if not self.info:
            return b""
        if self.cut is not None:
            self.finish(conn, info[:self.cut])
            return b""
        return info

    def on_bytes(self, conn, data):
        if conn.state.get("ended"):
            return
        conn.inbox += data
        while b"\n" in conn.inbox:
            raw, conn.inbox = conn.inbox.split(b"\n", 1)
            line = raw.decode(errors="replace").strip()
            if line == "transport info":
                self.write(conn, self.text(["208 transport info:", "status: " + self.status, "slot id: 1",
                                            "clip id: 3", "display timecode: 00:01:02:03", ""]))
            elif line == "slot info":
                self.write(conn, self.text(["202 slot info:", "slot id: 1", "status: mounted",
                                            "recording time: 5400", ""]))
            elif line:
                self.write(conn, self.text([self.answer]))

    def on_command(self, words):
        if words[0] == "status":
            self.status = words[1]
        elif words[0] == "answer":
            self.answer = " ".join(words[1:])
        elif words[0] == "held":
            self.held = True
            self.greeted = words[1:] == ["greeted"]
        elif words[0] == "cut":
            self.cut = int(words[1])
        elif words[0] == "free":
            self.held = False
            self.cut = None
        else:
            return False
        return True


def main():
    p = tcp_fake.arguments(__doc__)
    p.add_argument("--model", default="HyperDeck Studio Mini")
    p.add_argument("--version", default="1.11")
    p.add_argument("--status", default="record")
    p.add_argument("--no-info", action="store_true")
    p.add_argument("--lf", action="store_true")
    args = p.parse_args()
    if args.full_backlog:
        tcp_fake.full_backlog(args.host, args.port)
        return
    HyperDeckFake(args).run()


if __name__ == "__main__":
    main()
