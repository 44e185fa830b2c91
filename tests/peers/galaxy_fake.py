#!/usr/bin/env python3
"""A fake Meyer Sound GALAXY processor on the TCP fake base (tcp_fake.py).

    galaxy_fake.py [base options]

It keeps a table of controls (path → value; /test/mute starts "false").
A line "path=value" sets a control, a line "path" alone is answered
"path=value" with what the table holds, ":recall_snapshot N [E]" makes
/project/snapshot/active/id N, and ":ping X" is answered ":pong X". Lines
end in a line feed.

Its own commands (stdin, answered "ok <word>" like the base's):

    stuck on|off      on: sets change nothing (read-backs report the old value)
    shout on|off      on: answers as "path = VALUE", the value in capitals
    deaf on|off       on: queries are not answered
    slam on|off       on: every new connection is closed as soon as it is accepted
    babble on|off     on: every new connection is sent a few bytes that answer
                      nothing (no line end) and closed
"""
import tcp_fake


class GalaxyFake(tcp_fake.TcpFake):
    def __init__(self, args):
        super().__init__(args.host, args.port)
        self.controls = {"/test/mute": "false", "/project/snapshot/active/id": "1"}
        self.stuck = False
        self.shout = False
        self.deaf = False
        self.slam = False
        self.babble = False

    def greeting(self, conn):
        if self.babble:
            self.write(conn, b"\x16\x03\x01 hello")
            self.drop(conn)
        elif self.slam:
            self.drop(conn)
        return b""

    def on_bytes(self, conn, data):
        conn.inbox += data
        while b"\n" in conn.inbox:
            raw, conn.inbox = conn.inbox.split(b"\n", 1)
            line = raw.decode(errors="replace").strip()
            if line.startswith(":ping"):
                self.write(conn, (":pong" + line[5:] + "\n").encode())
            elif line.startswith(":recall_snapshot "):
                if not self.stuck:
                    self.controls["/project/snapshot/active/id"] = line.split()[1]
            elif "=" in line:
                path, value = line.split("=", 1)
                if not self.stuck:
                    self.controls[path] = value
            elif line and not self.deaf:
                value = self.controls.get(line, "")
                text = line + " = " + value.upper() if self.shout else line + "=" + value
                self.write(conn, (text + "\n").encode())

    def on_command(self, words):
        if words[0] in ("stuck", "shout", "deaf", "slam", "babble"):
            setattr(self, words[0], words[1] == "on")
            return True
        return False


def main():
    args = tcp_fake.arguments(__doc__).parse_args()
    if args.full_backlog:
        tcp_fake.full_backlog(args.host, args.port)
        return
    GalaxyFake(args).run()


if __name__ == "__main__":
    main()
