#!/usr/bin/env python3
"""A fake AJA HELO recorder/streamer: its HTTP parameter API on http.server.

    helo_fake.py [--host 127.0.0.1] [--port 0] [--password PW]

It listens on HOST:PORT (port 0: one the system picks) and prints its first
stdout line "port N". With --password it signs in as a HELO with User
Authentication on: every /config request is answered 404 until it carries
the Cookie "session=<token>" of a sign-in, and POST /authenticator/login with
the form body password_provided=PW answers {"login":"success"} with
"Set-Cookie: session=<token>; Path=/; HttpOnly" (and a second cookie,
"theme=dark", that a client must not send back); another password gets
{"login":"failure"}. Without --password every request is answered.

GET /config?action=get&paramid=eParamID_ReplicatorRecordState (or
...StreamState) answers {"name":..., "value":"V", "value_name":...};
GET /config?action=set&paramid=eParamID_ReplicatorCommand&value=N runs the
command (1 record, 2 stop recording, 3 stream, 4 stop streaming).

Events (stdout, one line each; AT is time.monotonic(), the clock the tests
read as CLOCK_MONOTONIC):

    port N                      listening (also after "back")
    accepted K                  connection K (from 1) accepted
    closed K                    connection K ended
    req K AT METHOD PATH COOKIE what came on connection K; COOKIE is the
                                whole Cookie header, or "-" without one
    login K AT ok|refused PW    a sign-in and the password it offered, percent-encoded

Commands (stdin), each answered "ok <word>" once in effect:

    serve              answer normally (ends the modes below)
    refuse             stop listening and drop every open connection
    back               listen again on the same port and serve
    mute               read each request and never answer it
    late S             answer every request S seconds late
    garbage            answer with bytes that are not HTTP, then close
    truncated          answer 200 with a JSON body cut short (a whole HTTP answer)
    cut                send the headers and half the body, then close
    drip               send the headers, then the body a byte every 0.1 s
    huge N             answer 200 with a HELO answer padded to N bytes
    redirect URL       answer every request 302 with Location URL
    redirectlogin URL  answer only the sign-in 302 with Location URL
    ignore on|off      on: take the password but never honour the session
    status CODE        answer commands (action=set) with this HTTP status; 0: normally
    expire             forget every session
    together N         hold each 404 until N requests wait for one, then answer all
    set ENGINE V       the record or stream engine's state is V
    streamnot on|off   on: the stream state is answered not as a HELO
    password PW|none   the password it takes; none: no sign-in needed
    sync               do nothing; its "ok" tells the reader every line printed
                       before it has been read
    quit               exit
"""
import argparse
import http.server
import json
import secrets
import select
import socket
import sys
import threading
import time
import urllib.parse

LOCK = threading.Lock()

RECORD_NAMES = {0: "eRRSUninitialized", 1: "eRRSIdle", 2: "eRRSRecording", 3: "eRRSFailingInIdle",
                4: "eRRSFailingInRecord", 5: "eRRSShutdown"}
STREAM_NAMES = {0: "eRSSUninitialized", 1: "eRSSIdle", 2: "eRSSStreaming", 3: "eRSSFailingInIdle",
                4: "eRSSFailingInStream", 5: "eRSSShutdown"}


def say(line):
    with LOCK:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class Device:
    def __init__(self, password):
        self.password = password
        self.sessions = set()
        self.record = 1
        self.stream = 1
        self.mode = "serve"
        self.late = 0.0
        self.huge = 0
        self.redirect = ""
        self.redirect_login = ""
        self.ignore = False
        self.command_status = 0
        self.stream_not = False
        self.together = 0
        self.waiting_404 = 0
        self.cond = threading.Condition()
        self.release = threading.Event()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, device):
        super().__init__(address, Handler)
        self.device = device
        self.numbers = {}
        self.count = 0
        self.open = {}

    def get_request(self):
        sock, addr = super().get_request()
        with LOCK:
            self.count += 1
            self.numbers[sock] = self.count
            self.open[self.count] = sock
        say("accepted %d" % self.count)
        return sock, addr

    def shutdown_request(self, request):
        number = self.numbers.get(request)
        super().shutdown_request(request)
        with LOCK:
            self.open.pop(number, None)
        say("closed %d" % number)

    def drop_all(self):
        with LOCK:
            socks = list(self.open.values())
        for s in socks:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def number(self):
        return self.server.numbers.get(self.connection, 0)

    def answer(self, status, body, headers=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def not_found(self):
        dev = self.server.device
        if dev.together > 0:
            with dev.cond:
                dev.waiting_404 += 1
                dev.cond.notify_all()
                dev.cond.wait_for(lambda: dev.waiting_404 >= dev.together, timeout=10)
        self.answer(404, "<html>Not Found</html>")

    def faulty(self):
        """Answers by the fault mode; True when the request is done with."""
        dev = self.server.device
        if dev.mode == "mute":
            # Held until told otherwise, or until the client gives up and
            # closes the connection (seen as the end of its stream).
            while not dev.release.wait(0.02):
                try:
                    ready, _, _ = select.select([self.connection], [], [], 0)
                    if ready and self.connection.recv(1, socket.MSG_PEEK) == b"":
                        break
                except OSError:
                    break
            self.close_connection = True
            return True
        if dev.late > 0:
            time.sleep(dev.late)
        if dev.mode == "garbage":
            self.wfile.write(b"\x00\x17\xfe garbage, not HTTP \xff\r\n\r\n")
            self.close_connection = True
            return True
        if dev.redirect:
            self.send_response(302)
            self.send_header("Location", dev.redirect)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return True
        return False

    def do_POST(self):
        dev = self.server.device
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length).decode(errors="replace")
        cookie = self.headers.get("Cookie", "-")
        say("req %d %.6f POST %s %s" % (self.number(), time.monotonic(), self.path, cookie))
        if self.faulty():
            return
        if self.path != "/authenticator/login" or dev.password is None:
            self.not_found()
            return
        offered = urllib.parse.parse_qs(body, keep_blank_values=True).get("password_provided", [""])[0]
        if dev.redirect_login:
            self.send_response(302)
            self.send_header("Location", dev.redirect_login)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if offered == dev.password:
            token = secrets.token_hex(8)
            dev.sessions.add(token)
            say("login %d %.6f ok %s" % (self.number(), time.monotonic(), urllib.parse.quote(offered, safe="")))
            self.answer(200, json.dumps({"login": "success"}),
                        [("Set-Cookie", "session=%s; Path=/; HttpOnly" % token), ("Set-Cookie", "theme=dark")])
        else:
            say("login %d %.6f refused %s" % (self.number(), time.monotonic(), urllib.parse.quote(offered, safe="")))
            self.answer(200, json.dumps({"login": "failure"}))

    def signed_in(self):
        dev = self.server.device
        if dev.password is None:
            return True
        if dev.ignore:
            return False
        for piece in self.headers.get("Cookie", "").split(";"):
            piece = piece.strip()
            if piece.startswith("session=") and piece[len("session="):] in dev.sessions:
                return True
        return False

    def do_GET(self):
        dev = self.server.device
        cookie = self.headers.get("Cookie", "-")
        say("req %d %.6f GET %s %s" % (self.number(), time.monotonic(), self.path, cookie))
        if self.faulty():
            return
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        if url.path != "/config" or not self.signed_in():
            self.not_found()
            return
        action = query.get("action", [""])[0]
        param = query.get("paramid", [""])[0]
        if action == "set":
            if dev.command_status:
                self.answer(dev.command_status, "{}")
                return
            value = int(query.get("value", ["0"])[0])
            if value in (1, 2):
                dev.record = 2 if value == 1 else 1
            elif value in (3, 4):
                dev.stream = 2 if value == 3 else 1
            self.reply({"name": param, "value": str(value)})
            return
        if param == "eParamID_ReplicatorRecordState":
            self.reply({"name": param, "value": str(dev.record), "value_name": RECORD_NAMES.get(dev.record, "")})
        elif param == "eParamID_ReplicatorStreamState":
            if dev.stream_not:
                self.reply({"error": "unknown parameter"})
            else:
                self.reply({"name": param, "value": str(dev.stream), "value_name": STREAM_NAMES.get(dev.stream, "")})
        else:
            self.reply({"error": "unknown parameter"})

    def reply(self, obj):
        dev = self.server.device
        text = json.dumps(obj)
        if dev.mode == "truncated":
            self.answer(200, text[: len(text) // 2])
        elif dev.mode == "drip":
            data = text.encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.flush()
            for i in range(len(data)):
                if dev.mode != "drip":
                    break
                try:
                    self.wfile.write(data[i:i + 1])
                    self.wfile.flush()
                except OSError:
                    break
                time.sleep(0.1)
            self.close_connection = True
        elif dev.mode == "cut":
            data = text.encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
        elif dev.huge > 0:
            obj = dict(obj)
            obj["pad"] = ""
            pad = dev.huge - len(json.dumps(obj))
            obj["pad"] = "x" * max(0, pad)
            self.answer(200, json.dumps(obj))
        else:
            self.answer(200, text)


def serve(host, port, device):
    server = Server((host, port), device)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    say("port %d" % server.server_address[1])
    return server


def main():
    parser = argparse.ArgumentParser(description="A fake AJA HELO.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--password", default=None)
    args = parser.parse_args()
    device = Device(args.password)
    server = serve(args.host, args.port, device)
    port = server.server_address[1]

    for raw in sys.stdin:
        words = raw.split()
        if not words:
            continue
        word = words[0]
        if word == "quit":
            break
        if word == "sync":  # changes nothing, a muted device's held answers included
            say("ok sync")
            continue
        if device.mode == "mute" and word != "mute":
            device.release.set()
        if word == "serve":
            device.mode, device.late, device.huge, device.redirect = "serve", 0.0, 0, ""
            device.redirect_login = ""
        elif word == "refuse":
            if server is not None:
                server.shutdown()
                server.server_close()
                server.drop_all()
                server = None
        elif word == "back":
            device.mode = "serve"
            if server is None:
                server = serve(args.host, port, device)
        elif word == "mute":
            device.release = threading.Event()
            device.mode = "mute"
        elif word == "late":
            device.late = float(words[1])
        elif word in ("garbage", "truncated", "cut", "drip"):
            device.mode = word
        elif word == "huge":
            device.huge = int(words[1])
        elif word == "redirect":
            device.redirect = words[1]
        elif word == "redirectlogin":
            device.redirect_login = words[1]
        elif word == "ignore":
            device.ignore = words[1] == "on"
        elif word == "status":
            device.command_status = int(words[1])
        elif word == "expire":
            device.sessions.clear()
        elif word == "together":
            with device.cond:
                device.together = int(words[1])
                device.waiting_404 = 0
        elif word == "set":
            setattr(device, words[1], int(words[2]))
        elif word == "streamnot":
            device.stream_not = words[1] == "on"
        elif word == "password":
            device.password = None if words[1] == "none" else words[1]
        say("ok " + word)


if __name__ == "__main__":
    main()
