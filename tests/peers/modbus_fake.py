#!/usr/bin/env python3
"""A fake Modbus TCP GPIO box on the TCP fake base (tcp_fake.py), for the
faults a real server does not make on demand.

    modbus_fake.py [base options] [--inputs BITS] [--relays N]

It answers read discrete inputs (02) from its inputs, read coils (01) from
its relays and write single coil (05) by switching the relay (0x5500
inverts it) and echoing the request, each with the request's transaction
and unit. It prints one line per request it read:

    req TX UNIT PDUHEX

Its own commands (stdin, answered "ok <word>" like the base's):

    inputs BITS       the inputs become BITS, a string of 0 and 1, input 1 first
    answer MODE       how requests are answered from now on: ok (default),
                      wrong-tx (the transaction number plus one), wrong-unit
                      (the unit plus one), bad-mbap (protocol identifier 1),
                      none (read but never answered), garbage (the first
                      request of a connection is answered by a frame with its
                      transaction and unit that answers another function,
                      every later one by bytes no Modbus header begins with)
    refuse-reads N    answer the next N input reads with exception 02
    refuse-coils on|off  answer every relay read with exception 02, or not
    relays            print "relays BITS", the relay states, relay 1 first
"""
import tcp_fake


class ModbusFake(tcp_fake.TcpFake):
    def __init__(self, args):
        super().__init__(args.host, args.port)
        self.inputs = [c == "1" for c in args.inputs]
        self.relays = [False] * args.relays
        self.answer = "ok"
        self.refuse_reads = 0
        self.refuse_coils = False

    @staticmethod
    def packed(bits):
        out = bytearray((len(bits) + 7) // 8)
        for i, b in enumerate(bits):
            if b:
                out[i // 8] |= 1 << (i % 8)
        return bytes([len(out)]) + bytes(out)

    def reply(self, tx, unit, pdu):
        fn = pdu[0]
        if fn in (1, 2) and len(pdu) >= 5:
            start = int.from_bytes(pdu[1:3], "big")
            count = int.from_bytes(pdu[3:5], "big")
            table = self.inputs if fn == 2 else self.relays
            if fn == 1 and self.refuse_coils:
                return bytes([fn | 0x80, 2])
            if fn == 2 and self.refuse_reads > 0:
                self.refuse_reads -= 1
                return bytes([fn | 0x80, 2])
            if start + count > len(table):
                return bytes([fn | 0x80, 2])
            return bytes([fn]) + self.packed(table[start:start + count])
        if fn == 5 and len(pdu) >= 5:
            address = int.from_bytes(pdu[1:3], "big")
            value = int.from_bytes(pdu[3:5], "big")
            if address >= len(self.relays):
                return bytes([fn | 0x80, 2])
            if value == 0x5500:
                self.relays[address] = not self.relays[address]
            else:
                self.relays[address] = value == 0xFF00
            return bytes(pdu[:5])
        return bytes([fn | 0x80, 1])

    def on_bytes(self, conn, data):
        buf = conn.state.get("buf", b"") + data
        while len(buf) >= 7:
            length = int.from_bytes(buf[4:6], "big")
            if len(buf) < 6 + length:
                break
            frame, buf = buf[:6 + length], buf[6 + length:]
            tx = int.from_bytes(frame[0:2], "big")
            unit = frame[6]
            pdu = frame[7:]
            tcp_fake.say("req %d %d %s" % (tx, unit, pdu.hex()))
            if self.answer == "none":
                continue
            if self.answer == "garbage":
                if conn.state.get("garbled"):
                    self.write(conn, b"\xde\xad\xbe\xef" * 2)
                else:
                    conn.state["garbled"] = True
                    self.write(conn, tx.to_bytes(2, "big") + bytes([0, 0, 0, 3, unit, 0x2B, 0x0E]))
                continue
            body = self.reply(tx, unit, pdu)
            protocol = 1 if self.answer == "bad-mbap" else 0
            if self.answer == "wrong-tx":
                tx = (tx + 1) & 0xFFFF
            if self.answer == "wrong-unit":
                unit = (unit + 1) & 0xFF
            header = tx.to_bytes(2, "big") + protocol.to_bytes(2, "big") + (len(body) + 1).to_bytes(2, "big")
            self.write(conn, header + bytes([unit]) + body)
        conn.state["buf"] = buf

    def on_command(self, words):
        if words[0] == "inputs":
            self.inputs = [c == "1" for c in words[1]]
        elif words[0] == "answer":
            self.answer = words[1]
        elif words[0] == "refuse-reads":
            self.refuse_reads = int(words[1])
        elif words[0] == "refuse-coils":
            self.refuse_coils = words[1] == "on"
        elif words[0] == "relays":
            tcp_fake.say("relays " + "".join("1" if r else "0" for r in self.relays))
        else:
            return False
        return True


def main():
    p = tcp_fake.arguments(__doc__)
    p.add_argument("--inputs", default="00000000")
    p.add_argument("--relays", type=int, default=8)
    ModbusFake(p.parse_args()).run()


if __name__ == "__main__":
    main()
