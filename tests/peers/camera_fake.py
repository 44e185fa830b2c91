#!/usr/bin/env python3
"""A fake Blackmagic camera: the REST interface under /control/api/v1/ on
python's http.server, for the camera client's tests.

Usage note
----------
Run it as a child process (tests/support/TcpFake starts it):

    python3 tests/peers/camera_fake.py [--host 127.0.0.1] [--port 0]

It listens on HOST:PORT (port 0: one the system picks) and prints its first
stdout line "port N". It then prints one line per event and reads one
command per line on stdin; every command is answered "ok <command word>"
once it has taken effect, so a test waits for that line, never for a time.

Events (T is time.monotonic(), the clock of the test's steady_clock):

    port N                        listening (also after "back")
    accepted K                    connection K (counted from 1) was accepted
    closed K                      connection K ended
    req K METHOD PATH T BODY      a request arrived on connection K; PATH is
                                  below /control/api/v1/, BODY the body as a
                                  JSON string ("" for none)
    answered K METHOD PATH T      its answer was written

The camera it plays answers GET system/product with the product object
(see "product"), GET camera/id with an identity, GET of a setting group with
the group's stored object, and PUT of a group by storing what came and
answering 204. A path it does not know answers 404.

Commands (stdin):

    serve                         forget every rule and release muted requests
    rule METHOD PATH MODE [ARG..] how to answer METHOD ("GET", "PUT" or "*")
                                  of PATH (below the API base, or "*"); the
                                  most exact rule wins. Modes:
        ok                        as the camera would
        status N                  HTTP status N with a short text body
        html                      200 with an HTML page
        garbage                   200 with bytes that are no JSON
        truncated                 200 announcing the whole object, sending
                                  half of it, then closing
        oversize N [declared]     200 with a valid JSON object of N bytes, sent
                                  until the connection closes (with a
                                  Content-Length when "declared")
        redirect URL              302 to URL
        mute                      never answer (until "serve" or the client
                                  goes away)
        late S                    answer as the camera would after S seconds
    product JSON                  the product object to answer with
    value GROUP JSON              the stored object of a setting group
    refuse                        stop listening and drop every connection:
                                  new connects are refused
    back                          listen again on the same port and serve
    drop                          close every open connection
    sync                          do nothing; its "ok" tells the reader every
                                  line printed before it has been read
    quit                          exit
"""
import argparse
import http.server
import json
import os
import select
import selectors
import socket
import sys
import threading
import time

API = "/control/api/v1/"

OUT = threading.Lock()


def say(line):
    with OUT:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


GROUPS = {
    "video/gain": {"gain": 0},
    "video/whiteBalance": {"whiteBalance": 5600},
    "video/whiteBalanceTint": {"whiteBalanceTint": 0},
    "colorCorrection/lift": {"red": 0.0, "green": 0.0, "blue": 0.0, "luma": 0.0},
    "colorCorrection/gamma": {"red": 0.0, "green": 0.0, "blue": 0.0, "luma": 0.0},
    "colorCorrection/gain": {"red": 1.0, "green": 1.0, "blue": 1.0, "luma": 1.0},
    "colorCorrection/offset": {"red": 0.0, "green": 0.0, "blue": 0.0, "luma": 0.0},
    "colorCorrection/contrast": {"pivot": 0.5, "adjust": 1.0},
    "colorCorrection/color": {"hue": 0.0, "saturation": 1.0},
}


class Camera:
    def __init__(self):
        self.lock = threading.Lock()
        self.rules = {}
        self.release = threading.Event()
        self.product = {"deviceName": "URSA Broadcast G2", "softwareVersion": "8.6"}
        self.groups = {k: dict(v) for k, v in GROUPS.items()}

    def rule_for(self, method, path):
        with self.lock:
            for key in ((method, path), ("*", path), (method, "*"), ("*", "*")):
                if key in self.rules:
                    return self.rules[key]
        return ["ok"]

    def normal(self, method, path, body):
        """(status, content type, body bytes) as the camera answers."""
        with self.lock:
            if method == "GET" and path == "system/product":
                return 200, "application/json", json.dumps(self.product).encode()
            if method == "GET" and path == "camera/id":
                return 200, "application/json", b'{"id":"fake-camera"}'
            if path in self.groups:
                if method == "GET":
                    return 200, "application/json", json.dumps(self.groups[path]).encode()
                if method == "PUT":
                    try:
                        got = json.loads(body.decode())
                        if isinstance(got, dict):
                            self.groups[path].update(got)
                    except ValueError:
                        return 400, "text/plain", b"bad json"
                    return 204, None, b""
        return 404, "text/plain", b"not found"


CAMERA = Camera()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.serve("GET")

    def do_PUT(self):
        self.serve("PUT")

    def serve(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        path = self.path[len(API):] if self.path.startswith(API) else self.path
        k = self.server.conn_number(self.connection)
        say("req %d %s %s %.6f %s" % (k, method, path, time.monotonic(), json.dumps(body.decode("latin-1"))))
        rule = CAMERA.rule_for(method, path)
        mode = rule[0]
        if mode == "mute":
            self.wait_muted()
            self.close_connection = True
            return
        if mode == "late":
            time.sleep(float(rule[1]))
        if mode == "status":
            self.answer(int(rule[1]), "text/plain", b"refused by the fake")
        elif mode == "html":
            self.answer(200, "text/html", b"<!DOCTYPE html><html><body>Web server</body></html>")
        elif mode == "garbage":
            self.answer(200, "application/json", b"\x00\xff{{not json at all")
        elif mode == "truncated":
            whole = json.dumps(CAMERA.product).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(whole)))
            self.end_headers()
            self.wfile.write(whole[: len(whole) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif mode == "oversize":
            size = int(rule[1])
            head = b'{"deviceName":"Big","pad":"'
            tail = b'"}'
            pad = max(0, size - len(head) - len(tail))
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            if len(rule) > 2 and rule[2] == "declared":
                self.send_header("Content-Length", str(len(head) + pad + len(tail)))
            else:
                self.send_header("Connection", "close")
            self.end_headers()
            try:
                self.wfile.write(head)
                chunk = b"x" * 65536
                left = pad
                while left > 0:
                    self.wfile.write(chunk[: min(left, len(chunk))])
                    left -= min(left, len(chunk))
                self.wfile.write(tail)
            except OSError:
                pass
            self.close_connection = True
        elif mode == "redirect":
            self.send_response(302)
            self.send_header("Location", rule[1])
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.answer(*CAMERA.normal(method, path, body))
        say("answered %d %s %s %.6f" % (k, method, path, time.monotonic()))

    def answer(self, status, ctype, data):
        try:
            self.send_response(status)
            if ctype:
                self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if data:
                self.wfile.write(data)
            self.wfile.flush()
        except OSError:
            self.close_connection = True

    def wait_muted(self):
        """Hold the request until released or until the client closes."""
        sock = self.connection
        while not CAMERA.release.is_set():
            ready, _, _ = select.select([sock], [], [], 0.05)
            if ready:
                try:
                    if not sock.recv(1, socket.MSG_PEEK):
                        return
                except OSError:
                    return


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address):
        super().__init__(address, Handler)
        self.numbers = {}
        self.count = 0
        self.table_lock = threading.Lock()

    def conn_number(self, sock):
        with self.table_lock:
            return self.numbers.get(sock, (0, None))[0]

    def process_request_thread(self, request, client_address):
        with self.table_lock:
            self.count += 1
            number = self.count
            self.numbers[request] = (number, request)
        say("accepted %d" % number)
        try:
            self.finish_request(request, client_address)
        except Exception:
            pass
        finally:
            self.shutdown_request(request)
            with self.table_lock:
                self.numbers.pop(request, None)
            say("closed %d" % number)

    def drop_all(self):
        with self.table_lock:
            socks = [entry[1] for entry in self.numbers.values()]
        for s in socks:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class Fake:
    def __init__(self, host, port):
        self.host = host
        self.port = port
        self.sel = selectors.DefaultSelector()
        self.server = None
        self.count = 0
        self.running = True

    def listen(self):
        server = Server((self.host, self.port))
        if self.server is not None:
            # Connection numbers go on across listeners.
            server.count = self.server.count
        self.server = server
        self.port = server.server_address[1]
        server.socket.setblocking(False)
        self.sel.register(server.socket, selectors.EVENT_READ, "listen")
        say("port %d" % self.port)

    def unlisten(self):
        if self.server is not None and self.server.socket.fileno() >= 0:
            self.sel.unregister(self.server.socket)
            self.server.socket.close()

    def command(self, line):
        words = line.split()
        if not words:
            return
        word = words[0]
        if word == "serve":
            with CAMERA.lock:
                CAMERA.rules.clear()
            CAMERA.release.set()
            CAMERA.release = threading.Event()
        elif word == "rule":
            with CAMERA.lock:
                CAMERA.rules[(words[1], words[2])] = words[3:]
        elif word == "product":
            with CAMERA.lock:
                CAMERA.product = json.loads(line.split(None, 1)[1])
        elif word == "value":
            with CAMERA.lock:
                CAMERA.groups[words[1]] = json.loads(line.split(None, 2)[2])
        elif word == "refuse":
            self.unlisten()
            self.server.drop_all()
        elif word == "back":
            if self.server.socket.fileno() < 0:
                self.listen()
        elif word == "drop":
            self.server.drop_all()
        elif word == "sync":
            pass
        elif word == "quit":
            self.running = False
        else:
            say("unknown %s" % word)
            return
        say("ok %s" % word)

    def run(self):
        self.listen()
        os.set_blocking(sys.stdin.fileno(), False)
        self.sel.register(sys.stdin, selectors.EVENT_READ, "stdin")
        pending = b""
        while self.running:
            for key, _ in self.sel.select():
                if key.data == "listen":
                    if self.server.socket.fileno() >= 0:
                        try:
                            self.server._handle_request_noblock()
                        except OSError:
                            pass
                elif key.data == "stdin":
                    chunk = os.read(sys.stdin.fileno(), 65536)
                    if not chunk:  # the test went away
                        self.running = False
                        break
                    pending += chunk
                    while b"\n" in pending:
                        line, pending = pending.split(b"\n", 1)
                        self.command(line.decode())
        CAMERA.release.set()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    args = p.parse_args()
    Fake(args.host, args.port).run()


if __name__ == "__main__":
    main()
