#!/usr/bin/env python3
"""A stand-in for the ZeroTier service's local HTTP interface, for the tests:
answers GET /network with the JSON in a file (read again for every request)
when the "X-ZT1-Auth" header holds the token, and with 401 and an error
object otherwise, as the service does.

    zerotier_service.py --token TOKEN --reply FILE --log FILE [options]

Options:
    --host ADDR      listen on this loopback address (default 127.0.0.1)
    --delay S        wait S seconds before answering
    --redirect       answer every request with 302 to /elsewhere instead

Prints the port it listens on as its first line. Every request it gets is
appended to the log file as one line: the method, the path, "token-ok",
"token-wrong" or "token-none", and the Host header. Runs until killed.
"""
import argparse
import http.server
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--token", required=True)
    parser.add_argument("--reply", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--redirect", action="store_true")
    args = parser.parse_args()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def answer(self, status, body, headers=()):
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            given = self.headers.get("X-ZT1-Auth")
            auth = "token-none" if given is None else "token-ok" if given == args.token else "token-wrong"
            with open(args.log, "a") as log:
                log.write("GET %s %s %s\n" % (self.path, auth, self.headers.get("Host")))
            if args.delay:
                time.sleep(args.delay)
            try:
                if args.redirect:
                    self.answer(302, b"{}", [("Location", "/elsewhere")])
                elif auth != "token-ok":
                    self.answer(401, b'{"error":"unauthorized"}')
                elif self.path != "/network":
                    self.answer(404, b'{"error":"not found"}')
                else:
                    with open(args.reply, "rb") as f:
                        self.answer(200, f.read())
            except (BrokenPipeError, ConnectionResetError):
                pass  # the asker gave up waiting

    server = http.server.ThreadingHTTPServer((args.host, 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
