#!/usr/bin/env python3
"""A fake PTZ camera speaking VISCA over TCP, on the fake base (tcp_fake.py).

    ptz_fake.py [base options] [--standby]

It answers the power inquiry (81 09 04 00 FF) with 90 50 02 FF (power on)
or 90 50 03 FF (standby), and every other frame from the controller with an
acknowledgement (90 41 FF) and a completion (90 51 FF).

Its own commands (stdin, answered "ok <word>" like the base's):

    power on|off      what later power inquiries are answered
"""
import tcp_fake

POWER_INQUIRY = bytes.fromhex("81090400ff")


class PTZFake(tcp_fake.TcpFake):
    def __init__(self, args):
        super().__init__(args.host, args.port)
        self.on = not args.standby

    def on_bytes(self, conn, data):
        conn.inbox += data
        while b"\xff" in conn.inbox:
            frame, conn.inbox = conn.inbox.split(b"\xff", 1)
            frame += b"\xff"
            if frame == POWER_INQUIRY:
                self.write(conn, bytes.fromhex("905002ff" if self.on else "905003ff"))
            else:
                self.write(conn, bytes.fromhex("9041ff9051ff"))

    def on_command(self, words):
        if words[0] == "power":
            self.on = words[1] == "on"
            return True
        return False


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
