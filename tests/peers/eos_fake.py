#!/usr/bin/env python3
"""A fake ETC Eos console on the TCP fake base (tcp_fake.py): OSC over TCP,
SLIP-framed (as on port 3037) or with a 4-byte big-endian length before each
packet (as on port 3032).

    eos_fake.py [base options] [--framing slip|length] [--version TEXT]

It prints one line per OSC message it read:

    osc ADDRESS

and answers "/eos/get/version" with "/eos/out/get/version" and the version
as a string argument, and "/eos/ping" with "/eos/out/ping", as a console
does. Its own commands (stdin, answered "ok <word>" like the base's):

    version TEXT|off  the version it answers with, or off: the request goes
                      unanswered
    pongs on|off      answer pings, or leave them unanswered
    packet HEX        frame this OSC packet and write it to every connection
    hangup on|off     close every new connection as soon as it is accepted (a
                      console still starting), or serve it again
    greet HEX|off     write these raw bytes, unframed, on every new connection
                      (a console that babbles), or nothing
"""
import tcp_fake

END, ESC, ESC_END, ESC_ESC = 0xC0, 0xDB, 0xDC, 0xDD


def osc_string(text):
    data = text.encode() + b"\x00"
    return data + b"\x00" * ((4 - len(data) % 4) % 4)


def osc_message(address, *strings):
    return osc_string(address) + osc_string("," + "s" * len(strings)) + b"".join(osc_string(s) for s in strings)


class EosFake(tcp_fake.TcpFake):
    def __init__(self, args):
        super().__init__(args.host, args.port)
        self.framing = args.framing
        self.version = args.version
        self.pongs = True
        self.hangup = False

    def accept(self):
        super().accept()
        conn = self.conns.get(self.count)
        if self.hangup and conn is not None:
            self.drop(conn)

    def frame(self, packet):
        if self.framing == "length":
            return len(packet).to_bytes(4, "big") + packet
        out = bytearray([END])
        for b in packet:
            if b == END:
                out += bytes([ESC, ESC_END])
            elif b == ESC:
                out += bytes([ESC, ESC_ESC])
            else:
                out.append(b)
        out.append(END)
        return bytes(out)

    def packets(self, conn, data):
        buf = conn.state.get("buf", b"") + data
        out = []
        if self.framing == "length":
            while len(buf) >= 4:
                n = int.from_bytes(buf[:4], "big")
                if len(buf) < 4 + n:
                    break
                out.append(buf[4:4 + n])
                buf = buf[4 + n:]
        else:
            while END in buf:
                at = buf.index(END)
                raw, buf = buf[:at], buf[at + 1:]
                if raw:
                    out.append(raw.replace(bytes([ESC, ESC_END]), bytes([END])).replace(bytes([ESC, ESC_ESC]),
                                                                                      bytes([ESC])))
        conn.state["buf"] = buf
        return out

    def on_bytes(self, conn, data):
        for packet in self.packets(conn, data):
            address = packet.split(b"\x00", 1)[0].decode(errors="replace")
            tcp_fake.say("osc " + address)
            if address == "/eos/get/version" and self.version is not None:
                self.write(conn, self.frame(osc_message("/eos/out/get/version", self.version)))
            elif address == "/eos/ping" and self.pongs:
                self.write(conn, self.frame(osc_message("/eos/out/ping")))

    def on_command(self, words):
        if words[0] == "version":
            self.version = None if words[1] == "off" else words[1]
        elif words[0] == "pongs":
            self.pongs = words[1] == "on"
        elif words[0] == "packet":
            self.write_all(self.frame(bytes.fromhex(words[1])))
        elif words[0] == "hangup":
            self.hangup = words[1] == "on"
        elif words[0] == "greet":
            self.greet = b"" if words[1] == "off" else bytes.fromhex(words[1])
        else:
            return False
        return True


def main():
    p = tcp_fake.arguments(__doc__)
    p.add_argument("--framing", choices=["slip", "length"], default="slip")
    p.add_argument("--version", default="3.2.10")
    EosFake(p.parse_args()).run()


if __name__ == "__main__":
    main()
