#!/usr/bin/env python3
"""The base of the fake TCP devices the device-client tests talk to.

Usage note
----------
Run a device fake (or this base alone) as a child process:

    python3 tests/peers/tcp_fake.py [--host 127.0.0.1] [--port 0] [--full-backlog]
                                    [--greet HEX] [--reply TRIGGER_HEX=REPLY_HEX ...]

It listens on HOST:PORT (port 0: one the system picks) and prints its first
stdout line "port N": that is how the test learns where to connect. It then
prints one line per event and reads one command per line on stdin. Every
command is answered "ok <command word>" once it has taken effect, so a test
waits for that line instead of for a time. Events:

    port N            listening (also after "back")
    accepted K        connection K (counted from 1) was accepted
    recv K HEX        bytes that arrived on connection K
    closed K          connection K ended (the client closed it or we did)

Commands (stdin):

    serve             answer normally: greet on accept, scripted replies (default)
    refuse            stop listening: new connects are refused; open ones stay
    back              listen again on the same port and serve (after refuse)
    mute              accept new connections but never speak on them (no greeting,
                      no replies); bytes are still read and reported
    stall             stop reading and writing on every connection, open and new
                      (a peer that stops answering mid-connection; no FIN, no RST)
    send HEX          write these bytes to every open connection now
    withhold          keep the device's own answers back (the test's "send",
                      "garbage" and "flood" still go): what a test sends in
                      pieces then reaches the client with nothing between them
    deliver           write what "withhold" kept back, in order, and answer again
    garbage N         write N bytes of binary noise (no empty line, no LF LF)
    flood N           write N bytes of "A" with no line end at all (an oversized reply)
    close             close every open connection (FIN)
    reset             abort every open connection (RST)
    sync              do nothing; its "ok" tells the reader every line the fake
                      printed before it has been read
    quit              exit

--full-backlog makes a listener that never accepts and whose accept queue is
already full, so the kernel drops further SYNs: a connect to it hangs until
the client gives up (no command is needed; the process runs until killed).

Scripted replies: --greet is written on every accepted connection; each
--reply rule writes REPLY whenever the bytes received on a connection (kept
per connection) contain TRIGGER, consuming up to the end of the trigger.

A device fake subclasses TcpFake and overrides greeting(conn),
on_bytes(conn, data) and on_command(words) (return True when it handled
the command); it writes with self.write(conn, bytes), which honours the
mute and stall modes. See videohub_fake.py.
"""
import argparse
import os
import selectors
import socket
import sys
import time


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Conn:
    def __init__(self, number, sock, muted):
        self.number = number
        self.sock = sock
        self.muted = muted  # accepted while muted: never speaks
        self.inbox = b""     # bytes kept for the scripted replies
        self.state = {}      # per-connection room for a device fake


class TcpFake:
    def __init__(self, host="127.0.0.1", port=0, greet=b"", replies=()):
        self.host = host
        self.port = port
        self.greet = greet
        self.replies = list(replies)
        self.sel = selectors.DefaultSelector()
        self.listener = None
        self.conns = {}
        self.count = 0
        self.mode = "serve"
        self.stdin_buf = b""
        self.running = True
        self.holding = False
        self.held = []       # (conn, bytes) kept back while withholding

    # ---- hooks for device fakes
    def greeting(self, conn):
        return self.greet

    def on_bytes(self, conn, data):
        conn.inbox += data
        for trigger, reply in self.replies:
            at = conn.inbox.find(trigger)
            if at >= 0:
                conn.inbox = conn.inbox[at + len(trigger):]
                self.write(conn, reply)

    def on_command(self, words):
        return False

    # ---- writing
    def write(self, conn, data, own=True):
        if not data or conn.muted or self.mode == "stall" or conn.number not in self.conns:
            return
        if own and self.holding:
            self.held.append((conn, data))
            return
        try:
            conn.sock.setblocking(True)
            conn.sock.sendall(data)
            conn.sock.setblocking(False)
        except OSError:
            self.drop(conn)

    def write_all(self, data):
        # What a test command writes; the device's own answers go by write().
        for conn in list(self.conns.values()):
            self.write(conn, data, own=False)

    # ---- listening
    def listen(self):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((self.host, self.port))
        s.listen(16)
        s.setblocking(False)
        self.port = s.getsockname()[1]
        self.listener = s
        self.sel.register(s, selectors.EVENT_READ, "listen")
        say("port %d" % self.port)

    def unlisten(self):
        if self.listener is not None:
            self.sel.unregister(self.listener)
            self.listener.close()
            self.listener = None

    def accept(self):
        sock, _ = self.listener.accept()
        sock.setblocking(False)
        self.count += 1
        conn = Conn(self.count, sock, self.mode == "mute")
        self.conns[conn.number] = conn
        if self.mode != "stall":
            self.sel.register(sock, selectors.EVENT_READ, conn)
        say("accepted %d" % conn.number)
        self.write(conn, self.greeting(conn))

    def drop(self, conn, rst=False):
        if self.conns.pop(conn.number, None) is None:
            return
        try:
            self.sel.unregister(conn.sock)
        except (KeyError, ValueError):
            pass
        if rst:
            conn.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        conn.sock.close()
        say("closed %d" % conn.number)

    def read(self, conn):
        try:
            data = conn.sock.recv(65536)
        except BlockingIOError:
            return
        except OSError:
            data = b""
        if not data:
            self.drop(conn)
            return
        say("recv %d %s" % (conn.number, data.hex()))
        if not conn.muted:
            self.on_bytes(conn, data)

    # ---- commands
    def command(self, line):
        words = line.split()
        if not words:
            return
        word = words[0]
        if word == "serve":
            self.set_mode("serve")
        elif word == "refuse":
            self.unlisten()
        elif word == "back":
            if self.listener is None:
                self.listen()
            self.set_mode("serve")
        elif word == "mute":
            self.set_mode("mute")
        elif word == "stall":
            self.set_mode("stall")
        elif word == "withhold":
            self.holding = True
        elif word == "deliver":
            self.holding = False
            held, self.held = self.held, []
            for conn, data in held:
                self.write(conn, data)
        elif word == "send":
            self.write_all(bytes.fromhex(words[1]) if len(words) > 1 else b"")
        elif word == "garbage":
            noise = bytes((b * 37 + 11) % 256 for b in range(int(words[1])))
            self.write_all(noise.replace(b"\n", b"\x00"))
        elif word == "flood":
            self.write_all(b"A" * int(words[1]))
        elif word == "close":
            for conn in list(self.conns.values()):
                self.drop(conn)
        elif word == "reset":
            for conn in list(self.conns.values()):
                self.drop(conn, rst=True)
        elif word == "quit":
            self.running = False
        elif word == "sync":
            pass
        elif not self.on_command(words):
            say("unknown %s" % word)
            return
        say("ok %s" % word)

    def set_mode(self, mode):
        was = self.mode
        self.mode = mode
        # A stalled connection is not read: its bytes pile up in the kernel.
        for conn in self.conns.values():
            if was == "stall" and mode != "stall":
                self.sel.register(conn.sock, selectors.EVENT_READ, conn)
            elif was != "stall" and mode == "stall":
                self.sel.unregister(conn.sock)

    def run(self):
        self.listen()
        os.set_blocking(sys.stdin.fileno(), False)
        self.sel.register(sys.stdin, selectors.EVENT_READ, "stdin")
        while self.running:
            for key, _ in self.sel.select():
                if key.data == "listen":
                    if self.listener is not None:
                        try:
                            self.accept()
                        except BlockingIOError:
                            pass
                elif key.data == "stdin":
                    chunk = os.read(sys.stdin.fileno(), 65536)
                    if not chunk:  # the test went away
                        self.running = False
                        break
                    self.stdin_buf += chunk
                    while b"\n" in self.stdin_buf:
                        line, self.stdin_buf = self.stdin_buf.split(b"\n", 1)
                        self.command(line.decode())
                else:
                    if key.data.number in self.conns:
                        self.read(key.data)


def full_backlog(host, port):
    """A listener that never accepts, with its accept queue filled, so new
    SYNs are dropped and a connect hangs."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((host, port))
    s.listen(0)
    port = s.getsockname()[1]
    fillers = []
    # Connect until one stays unanswered: from then on the queue is full.
    for _ in range(64):
        c = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        c.setblocking(False)
        c.connect_ex((host, port))
        fillers.append(c)
        sel = selectors.DefaultSelector()
        sel.register(c, selectors.EVENT_WRITE)
        done = sel.select(0.3)
        sel.close()
        if not done:
            break
    say("port %d" % port)
    while sys.stdin.read(1):
        pass


def arguments(description=__doc__):
    p = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--full-backlog", action="store_true")
    p.add_argument("--greet", default="")
    p.add_argument("--reply", action="append", default=[])
    return p


def main():
    args = arguments().parse_args()
    if args.full_backlog:
        full_backlog(args.host, args.port)
        return
    replies = []
    for rule in args.reply:
        trigger, reply = rule.split("=", 1)
        replies.append((bytes.fromhex(trigger), bytes.fromhex(reply)))
    TcpFake(args.host, args.port, bytes.fromhex(args.greet), replies).run()


if __name__ == "__main__":
    main()
