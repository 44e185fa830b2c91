#!/usr/bin/env python3
"""Fake devices on many addresses for the device discovery's tests: the
Blackmagic REST interface (paths under /control/api/v1/) on one port of every
address given, each address answering as the test's rules say.

Usage note
----------
Run it as a child process inside the test's network namespace (the
addresses must exist there; tests/support/TcpFake starts it):

    python3 tests/peers/discovery_fake.py --listen ADDR [--listen ADDR ...] [--port 80]

Once every address listens it prints "port N". It then prints one line per
event and reads one command per line on stdin; every command is answered
"ok <command word>" once it has taken effect, so a test waits for that line,
never for a time. Addresses not given have no listener: a connection to one
of them is refused (when it exists) or goes nowhere (when it does not).

Events ("pending P": requests received and neither answered nor given up by
the client, over every address, after this event):

    req ADDR PATH pending P       a request for PATH (below the API base)
    answered ADDR PATH pending P  its answer was written
    gone ADDR PATH pending P      the client closed before it was answered

Commands (stdin):

    rule ADDR PATH MODE [ARG]     how ADDR ("*": any) answers PATH ("*": any);
                                  the most exact rule wins (address before
                                  path). Without a rule: 404. Modes:
        json TEXT                 200 with TEXT (the rest of the line) as body
        status N                  status N with a short text body
        mute                      never answer
        hold                      answer 404 at the next "release"
    release                       answer every held request
    sync                          do nothing; its "ok" tells the reader every
                                  line printed before it has been read
    quit                          exit
"""
import argparse
import selectors
import socket
import sys

API = "/control/api/v1/"


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Fake:
    def __init__(self, addresses, port):
        self.sel = selectors.DefaultSelector()
        self.rules = {}
        self.pending = {}  # conn -> (addr, path)
        self.held = []
        self.buffers = {}
        for addr in addresses:
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            s.bind((addr, port))
            s.listen(256)
            s.setblocking(False)
            self.sel.register(s, selectors.EVENT_READ, ("listen", addr))
        self.sel.register(sys.stdin, selectors.EVENT_READ, ("stdin", None))
        self.stdin = b""
        say("port %d" % port)

    def rule(self, addr, path):
        for key in ((addr, path), (addr, "*"), ("*", path), ("*", "*")):
            if key in self.rules:
                return self.rules[key]
        return ("status", "404")

    def answer(self, conn, status, body, ctype="application/json"):
        addr, path = self.pending.pop(conn)
        head = "HTTP/1.1 %s X\r\nContent-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % (
            status, ctype, len(body))
        try:
            conn.setblocking(True)
            conn.sendall(head.encode() + body)
        except OSError:
            pass
        say("answered %s %s pending %d" % (addr, path, len(self.pending)))
        self.close(conn)

    def close(self, conn):
        try:
            self.sel.unregister(conn)
        except (KeyError, ValueError):
            pass
        self.buffers.pop(conn, None)
        conn.close()

    def request(self, conn, addr, head):
        line = head.split(b"\r\n", 1)[0].decode("latin-1")
        parts = line.split(" ")
        target = parts[1] if len(parts) > 1 else ""
        path = target[len(API):] if target.startswith(API) else target
        self.pending[conn] = (addr, path)
        say("req %s %s pending %d" % (addr, path, len(self.pending)))
        mode = self.rule(addr, path)
        if mode[0] == "json":
            self.answer(conn, "200", mode[1].encode())
        elif mode[0] == "status":
            self.answer(conn, mode[1], b"no", "text/plain")
        elif mode[0] == "hold":
            self.held.append(conn)
        # mute: nothing, ever

    def readable(self, key):
        kind, addr = key.data
        if kind == "listen":
            try:
                conn, _ = key.fileobj.accept()
            except OSError:
                return
            conn.setblocking(False)
            self.buffers[conn] = b""
            self.sel.register(conn, selectors.EVENT_READ, ("conn", addr))
        elif kind == "conn":
            conn = key.fileobj
            try:
                data = conn.recv(65536)
            except BlockingIOError:
                return
            except OSError:
                data = b""
            if not data:
                if conn in self.pending:
                    a, p = self.pending.pop(conn)
                    if conn in self.held:
                        self.held.remove(conn)
                    say("gone %s %s pending %d" % (a, p, len(self.pending)))
                self.close(conn)
                return
            if conn in self.pending:
                return  # one request a connection; more bytes change nothing
            self.buffers[conn] += data
            buf = self.buffers[conn]
            if b"\r\n\r\n" in buf:
                self.request(conn, addr, buf.split(b"\r\n\r\n", 1)[0])
        else:
            data = sys.stdin.buffer.read1(65536)
            if not data:
                sys.exit(0)
            self.stdin += data
            while b"\n" in self.stdin:
                line, self.stdin = self.stdin.split(b"\n", 1)
                self.command(line.decode().strip())

    def command(self, line):
        words = line.split(" ")
        word = words[0]
        if word == "rule" and len(words) >= 4:
            mode = words[3]
            if mode == "json":
                arg = line.split(" ", 4)[4] if len(words) > 4 else ""
                self.rules[(words[1], words[2])] = ("json", arg)
            elif mode == "status":
                self.rules[(words[1], words[2])] = ("status", words[4])
            else:
                self.rules[(words[1], words[2])] = (mode,)
        elif word == "release":
            held, self.held = self.held, []
            for conn in held:
                if conn in self.pending:
                    self.answer(conn, "404", b"no", "text/plain")
        elif word == "quit":
            say("ok quit")
            sys.exit(0)
        say("ok " + word)

    def run(self):
        while True:
            for key, _ in self.sel.select():
                self.readable(key)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--listen", action="append", default=[])
    ap.add_argument("--port", type=int, default=80)
    args = ap.parse_args()
    Fake(args.listen, args.port).run()


if __name__ == "__main__":
    main()
