#!/usr/bin/env python3
"""A fake PTZ camera speaking VISCA over TCP, on the fake base (tcp_fake.py).

    ptz_fake.py [base options] [--standby]

It answers the power inquiry (81 09 04 00 FF) with 90 50 02 FF (power on)
or 90 50 03 FF (standby), and every other frame from the controller as a
VISCA-over-IP camera does: an acknowledgement (90 41 FF, taken into socket 1)
and, once the command is done, a completion (90 51 FF).

Its own commands (stdin, answered "ok <word>" like the base's):

    power on|off      what later power inquiries are answered
    answers full|ack|none
                      how commands (not inquiries) are answered: acknowledged
                      and completed (default), acknowledged only, or not at
                      all (a camera that lets a command fall)
    hangup            close every new connection as soon as it is accepted,
                      before any answer ("serve" ends it)
    pid               prints "pid N", its process id, so a test can stop it
                      (SIGSTOP) and let it go on (SIGCONT)
"""
import os

import tcp_fake

POWER_INQUIRY = bytes.fromhex("81090400ff")


class PTZFake(tcp_fake.TcpFake):
    def __init__(self, args):
        super().__init__(args.host, args.port)
        self.on = not args.standby
        self.answers = "full"
        self.hangup = False

    def greeting(self, conn):
        if self.hangup:
            self.drop(conn)
        return b""

    def on_bytes(self, conn, data):
        conn.inbox += data
        while b"\xff" in conn.inbox:
            frame, conn.inbox = conn.inbox.split(b"\xff", 1)
            frame += b"\xff"
            if frame == POWER_INQUIRY:
                self.write(conn, bytes.fromhex("905002ff" if self.on else "905003ff"))
            elif self.answers == "full":
                self.write(conn, bytes.fromhex("9041ff9051ff"))
            elif self.answers == "ack":
                self.write(conn, bytes.fromhex("9041ff"))

    def on_command(self, words):
        if words[0] == "power":
            self.on = words[1] == "on"
            return True
        if words[0] == "answers" and len(words) > 1 and words[1] in ("full", "ack", "none"):
            self.answers = words[1]
            return True
        if words[0] == "hangup":
            self.hangup = True
            return True
        if words[0] == "pid":
            tcp_fake.say("pid %d" % os.getpid())
            return True
        return False

    def set_mode(self, mode):
        if mode == "serve":
            self.hangup = False
        super().set_mode(mode)


def main():
    p = tcp_fake.arguments(__doc__)
    p.add_argument("--standby", action="store_true")
    args = p.parse_args()
    if args.full_backlog:
        tcp_fake.full_backlog(args.host, args.port)
        return
    PTZFake(args).run()


if __name__ == "__main__":
    main()
