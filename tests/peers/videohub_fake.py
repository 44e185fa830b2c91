#!/usr/bin/env python3
"""A fake Blackmagic Videohub router on the TCP fake base (tcp_fake.py).

    videohub_fake.py [base options] [--inputs N] [--outputs N] [--model TEXT]
                     [--version 2.8] [--absent]

On every connection it sends the status dump a router sends unasked: the
protocol preamble, the device block, the input and output labels, the output
locks and the routing table, each block ended by an empty line. It answers
"PING:" with "ACK", and a routing block with "ACK" followed by the routing
block of the outputs that changed, sent to every connection (as a router
tells all its clients); a route on an output locked "L" (by another client)
is answered "NAK" and changes nothing.

Its own commands (stdin, answered "ok <word>" like the base's):

    route O I         another client routes output O to input I (0-based): the
                      routing block goes to every connection
    lock O L          output O's lock letter becomes L (U, O or L), sent as a
                      locks block
    hold on|off       on: acknowledge routing blocks but neither change nor
                      confirm anything (a router that never confirms)
    dump              send the whole status dump again on every connection
    babble on|off     on: a peer that is not a router: it greets new connections
                      with binary noise instead of the dump and answers every
                      block with more noise (never an empty line)
    crlf on|off       end every line with CR LF instead of LF
    split on|off      write every reply one byte at a time
    freeze on|off [acting-first]
                      on: a router that stops working without closing anything:
                      it still takes in every byte sent to it, but acts on none
                      (no ACK, no route, no answer to pings) and greets new
                      connections with nothing; off: it greets the connections
                      that waited for their dump, then acts on what it took in,
                      in order (a route a closed connection sent is still done,
                      and told to every open connection); with acting-first it
                      acts before it greets, so the dumps hold what it did
"""
import time

import tcp_fake


class VideohubFake(tcp_fake.TcpFake):
    def __init__(self, args):
        super().__init__(args.host, args.port)
        self.inputs = args.inputs
        self.outputs = args.outputs
        self.model = args.model
        self.version = args.version
        self.present = not args.absent
        self.routing = {o: o % max(self.inputs, 1) for o in range(self.outputs)}
        self.locks = {o: "U" for o in range(self.outputs)}
        self.hold = False
        self.crlf = False
        self.split = False
        self.babble = False
        self.frozen = False
        self.taken = []       # (conn, block lines) taken in while frozen
        self.undumped = []    # connections accepted while frozen

    def noise(self):
        return bytes((b * 37 + 11) % 256 for b in range(64)).replace(b"\n", b"\x00")

    def block(self, title, entries):
        return "".join(line + "\n" for line in [title] + entries) + "\n"

    def dump(self):
        text = self.block("PROTOCOL PREAMBLE:", ["Version: " + self.version])
        text += self.block("VIDEOHUB DEVICE:", [
            "Device present: " + ("true" if self.present else "false"),
            "Model name: " + self.model,
            "Video inputs: %d" % self.inputs,
            "Video outputs: %d" % self.outputs,
        ])
        text += self.block("INPUT LABELS:", ["%d Input %d" % (i, i + 1) for i in range(self.inputs)])
        text += self.block("OUTPUT LABELS:", ["%d Output %d" % (o, o + 1) for o in range(self.outputs)])
        text += self.block("VIDEO OUTPUT LOCKS:", ["%d %s" % (o, self.locks[o]) for o in range(self.outputs)])
        text += self.block("VIDEO OUTPUT ROUTING:", ["%d %d" % (o, self.routing[o]) for o in range(self.outputs)])
        return text

    def write_text(self, conn, text):
        data = text.replace("\n", "\r\n" if self.crlf else "\n").encode()
        if self.split:
            for i in range(len(data)):
                self.write(conn, data[i:i + 1])
                time.sleep(0.0005)
        else:
            self.write(conn, data)

    def tell_all(self, text):
        # A connection still waiting for its dump hears nothing before it.
        for conn in list(self.conns.values()):
            if conn not in self.undumped:
                self.write_text(conn, text)

    def greet_undumped(self):
        undumped, self.undumped = self.undumped, []
        for conn in undumped:
            self.write_text(conn, self.dump())

    def greeting(self, conn):
        if self.babble:
            return self.noise()
        if self.frozen:
            self.undumped.append(conn)
            return b""
        self.write_text(conn, self.dump())
        return b""

    def on_bytes(self, conn, data):
        conn.inbox += data.replace(b"\r", b"")
        while b"\n\n" in conn.inbox:
            raw, conn.inbox = conn.inbox.split(b"\n\n", 1)
            lines = [line for line in raw.decode(errors="replace").split("\n") if line]
            if not lines:
                continue
            if self.frozen:
                self.taken.append((conn, lines))
                continue
            self.act(conn, lines)

    def act(self, conn, lines):
        if self.babble:
            self.write(conn, self.noise())
        elif lines[0] == "PING:":
            self.write_text(conn, "ACK\n\n")
        elif lines[0] == "VIDEO OUTPUT ROUTING:":
            self.route_block(conn, lines[1:])
        else:
            self.write_text(conn, "NAK\n\n")

    def route_block(self, conn, entries):
        changes = []
        for entry in entries:
            parts = entry.split()
            if len(parts) != 2 or not all(p.isdigit() for p in parts):
                self.write_text(conn, "NAK\n\n")
                return
            o, i = int(parts[0]), int(parts[1])
            if o >= self.outputs or i >= self.inputs or self.locks.get(o) == "L":
                self.write_text(conn, "NAK\n\n")
                return
            changes.append((o, i))
        self.write_text(conn, "ACK\n\n")
        if self.hold:
            return
        for o, i in changes:
            self.routing[o] = i
        if changes:
            self.tell_all(self.block("VIDEO OUTPUT ROUTING:", ["%d %d" % c for c in changes]))

    def on_command(self, words):
        word = words[0]
        if word == "route":
            o, i = int(words[1]), int(words[2])
            self.routing[o] = i
            self.tell_all(self.block("VIDEO OUTPUT ROUTING:", ["%d %d" % (o, i)]))
        elif word == "lock":
            self.locks[int(words[1])] = words[2]
            self.tell_all(self.block("VIDEO OUTPUT LOCKS:", ["%s %s" % (words[1], words[2])]))
        elif word == "hold":
            self.hold = words[1] == "on"
        elif word == "dump":
            self.tell_all(self.dump())
        elif word == "crlf":
            self.crlf = words[1] == "on"
        elif word == "split":
            self.split = words[1] == "on"
        elif word == "babble":
            self.babble = words[1] == "on"
        elif word == "freeze":
            self.frozen = words[1] == "on"
            if not self.frozen:
                taken, self.taken = self.taken, []
                if words[2:] != ["acting-first"]:
                    self.greet_undumped()
                for conn, lines in taken:
                    self.act(conn, lines)
                self.greet_undumped()
        else:
            return False
        return True


def main():
    p = tcp_fake.arguments(__doc__)
    p.add_argument("--inputs", type=int, default=12)
    p.add_argument("--outputs", type=int, default=12)
    p.add_argument("--model", default="Smart Videohub 12x12")
    p.add_argument("--version", default="2.8")
    p.add_argument("--absent", action="store_true")
    args = p.parse_args()
    if args.full_backlog:
        tcp_fake.full_backlog(args.host, args.port)
        return
    VideohubFake(args).run()


if __name__ == "__main__":
    main()
